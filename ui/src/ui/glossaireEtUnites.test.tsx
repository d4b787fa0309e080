import { act, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { rendre, type Rendu } from "../test/rendu";
import { TermeBtp } from "./TermeBtp";
import { UniteSelect } from "./UniteSelect";

// The host's answers, trimmed to what the cases read.
const REPONSES: Record<string, unknown> = {
  "/api/catalogues/glossaire": [
    { cle: "ds", libelle: "Coût direct", abreviation: "D.S", aide: "Matériaux + main-d’œuvre + matériel, sans marge ni frais de chantier." },
    { cle: "structure", libelle: "Frais d’opération + généraux", aide: "Siège, gestion, bureau de contrôle — frais d’opération + frais généraux." },
  ],
  "/api/pricing/unites": [
    { valeur: "m2", libelle: "m²" },
    { valeur: "rotation", libelle: "rotation" },
  ],
};

let rendu: Rendu | null = null;
afterEach(() => {
  rendu?.demonter();
  rendu = null;
  vi.unstubAllGlobals();
});

async function monter(element: ReactNode): Promise<HTMLElement> {
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string) => new Response(JSON.stringify({ result: REPONSES[url] }), { status: 200 })),
  );
  rendu = await rendre(element);
  await act(async () => {});
  return rendu.conteneur;
}

describe("TermeBtp", () => {
  it.each([
    ["ds", false, "Coût direct"],
    ["ds", true, "D.S"],
    ["structure", true, "Frais d’opération + généraux"],
  ] as const)("%s (abrégé : %s) s’écrit « %s », l’aide en info-bulle", async (cle, abrege, texte) => {
    const c = await monter(<TermeBtp cle={cle} abrege={abrege} />);
    const span = c.querySelector("span")!;
    expect(span.textContent).toBe(texte);
    expect(span.title).toBe((REPONSES["/api/catalogues/glossaire"] as { cle: string; aide: string }[]).find((e) => e.cle === cle)!.aide);
  });

  it("avec l’icône d’aide, l’aide est le nom accessible d’une image", async () => {
    const c = await monter(<TermeBtp cle="ds" aide />);
    const icone = c.querySelector('[role="img"]')!;
    expect(icone.getAttribute("aria-label")).toBe("Matériaux + main-d’œuvre + matériel, sans marge ni frais de chantier.");
    expect(icone.className).toContain("cursor-help");
  });
});

describe("UniteSelect", () => {
  it("deux champs ont chacun leur liste, chaque suggestion montre son libellé et insère sa valeur", async () => {
    const c = await monter(
      <>
        <UniteSelect value="m3 foisonné" onChange={() => {}} mode="materiau" />
        <UniteSelect value="" onChange={() => {}} mode="recette" />
      </>,
    );
    const champs = [...c.querySelectorAll("input")];
    expect(champs[0]!.value).toBe("m3 foisonné");
    const listes = champs.map((i) => i.getAttribute("list"));
    expect(new Set(listes).size).toBe(2);
    const options = [...c.querySelectorAll(`datalist[id="${listes[0]}"] option`)] as HTMLOptionElement[];
    expect(options.map((o) => [o.value, o.label])).toEqual([
      ["m2", "m²"],
      ["rotation", "rotation"],
    ]);
  });
});
