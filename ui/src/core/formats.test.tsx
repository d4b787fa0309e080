import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { rendre, type Rendu } from "../test/rendu";
import { formaterMontant, Montant, Nombre, Pourcentage, poserTextesEnvoyes, TEXTES_GARDES } from "./formats";

interface Demande {
  format: string;
  valeur: number;
  decimales?: number;
}

// The host's answer to `pricing/formaterTextes`, shaped enough to tell the formats apart; every call's
// demands are kept.
const appels: Demande[][] = [];
function stubHote() {
  appels.length = 0;
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string, init: RequestInit) => {
      expect(url).toBe("/api/pricing/formaterTextes");
      const { demandes } = JSON.parse(init.body as string) as { demandes: Demande[] };
      appels.push(demandes);
      const textes = demandes.map((d) => `${d.format}:${d.valeur}:${d.decimales ?? "-"}`);
      return new Response(JSON.stringify({ result: textes }), { status: 200 });
    }),
  );
}

let rendu: Rendu | null = null;
afterEach(() => {
  rendu?.demonter();
  rendu = null;
  vi.unstubAllGlobals();
});

describe("textes des nombres", () => {
  it("les textes d’un rendu sont demandés en un seul appel, chaque valeur une fois", async () => {
    stubHote();
    const valeurs = Array.from({ length: 40 }, (_, i) => 1000 + i);
    rendu = await rendre(
      <>
        {valeurs.map((v) => (
          <p key={v}>
            <Montant valeur={v} /> | <Nombre valeur={v} decimales={1} /> | <Pourcentage valeur={v} signe /> | <Montant valeur={v} />
          </p>
        ))}
      </>,
    );
    await act(async () => {
      await new Promise((ok) => setTimeout(ok, 5));
    });
    expect(appels).toHaveLength(1);
    expect(appels[0]).toHaveLength(120);
    expect(rendu.conteneur.querySelector("p")!.textContent).toBe(
      "montant:1000:- | nombre:1000:1 | +pourcentage:1000:1 | montant:1000:-",
    );
  });

  it("les textes gardés sont bornés : le plus ancien est redemandé, un récent non", async () => {
    stubHote();
    await Promise.all(Array.from({ length: TEXTES_GARDES + 10 }, (_, i) => formaterMontant(-1 - i)));
    expect(appels.map((a) => a.length)).toEqual([2000, 10]);
    appels.length = 0;
    expect(await formaterMontant(-1 - TEXTES_GARDES)).toBe(`montant:${-1 - TEXTES_GARDES}:-`);
    expect(appels).toHaveLength(0);
    expect(await formaterMontant(-1)).toBe("montant:-1:-");
    expect(appels).toEqual([[{ format: "montant", valeur: -1 }]]);
  });

  it("les textes envoyés par l’hôte s’affichent sans appel, et ceux qu’ils remplacent sont redemandés", async () => {
    stubHote();
    poserTextesEnvoyes([
      [{ format: "montant", valeur: 7777.5 }, "7 777,50 €"],
      [{ format: "nombre", valeur: 12.25, decimales: 1 }, "12,3"],
    ]);
    rendu = await rendre(
      <p>
        <Montant valeur={7777.5} /> | <Nombre valeur={12.25} decimales={1} />
      </p>,
    );
    await act(async () => {
      await new Promise((ok) => setTimeout(ok, 5));
    });
    expect(appels).toHaveLength(0);
    expect(rendu.conteneur.querySelector("p")!.textContent).toBe("7 777,50 € | 12,3");
    // A new set replaces the old one: a value no longer sent goes back to the host's command.
    poserTextesEnvoyes([[{ format: "montant", valeur: 1 }, "1,00 €"]]);
    expect(await formaterMontant(7777.5)).toBe("montant:7777.5:-");
    expect(appels).toEqual([[{ format: "montant", valeur: 7777.5 }]]);
    poserTextesEnvoyes([]);
  });
});
