import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Composant } from "../../core/records";
import { rendre, type Rendu } from "../../test/rendu";
import type { EnginCatalogue } from "../types";

// The host's French number format, as the page receives it.
vi.mock("../../bridge", () => ({
  invoke: (commande: string, args: { demandes?: { format: string; valeur: number; decimales?: number }[] }) => {
    if (commande === "pricing/formaterTextes")
      return Promise.resolve(
        args.demandes!.map((d) => `${d.valeur.toFixed(d.decimales ?? 2).replace(".", ",")}${d.format === "montant" ? " €" : ""}`),
      );
    if (commande === "pricing/coutUnitaireEngin") return Promise.resolve(100);
    if (commande === "pricing/conditionsApplicables") return Promise.resolve(["distance", "rotations"]);
    if (commande === "pricing/unites") return Promise.resolve([]);
    return Promise.resolve(null);
  },
  subscribe: () => () => {},
}));

const { ComposantOuvrageEditor } = await import("./ComposantOuvrageEditor");

let rendu: Rendu | null = null;
afterEach(() => {
  rendu?.demonter();
  rendu = null;
});

const camion: EnginCatalogue = {
  id: "e1", nom: "Camion benne", propriete: "location", famille: "camion", mode_facturation: "jour", unite: "jour", cout_unitaire_ht: 100,
};

async function ligne(composant: Composant, quantiteLigne?: number, uniteLigne?: string) {
  const onChange = vi.fn();
  rendu = await rendre(
    <ComposantOuvrageEditor
      composant={composant}
      materiaux={[]}
      engins={[camion]}
      materielsReutilisables={[]}
      onChange={onChange}
      onRemove={() => {}}
      quantiteLigne={quantiteLigne}
      uniteLigne={uniteLigne}
    />,
  );
  await act(async () => {});
  return { conteneur: rendu.conteneur, onChange };
}

const texte = (el: Element) => (el.textContent ?? "").replace(/\u00a0/g, " ");

function taper(input: HTMLInputElement, valeur: string) {
  act(() => {
    input.focus();
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, valeur);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
  act(() => input.blur());
}

describe("ComposantOuvrageEditor", () => {
  it.each([
    {
      titre: "main-d’œuvre à 3 personnes sur 12,5 m²",
      composant: { type: "main_oeuvre", nom: "Pose", unite: "h", quantite: 2, effectif_travailleurs: 3 },
      attendu: "Lecture : 2,00 h de main-d'œuvre pour 1 m2 × 3 personne(s) → sur la ligne (12,50 m2) : 2,00 × 12,50 × 3 = 75,00 h au total.",
      astuce: false,
    },
    {
      titre: "un pot par m² : l’astuce s’affiche",
      composant: { type: "materiau", nom: "Pot", unite: "u", quantite: 1 },
      attendu: "Lecture : 1,00 u de ce composant pour 1 m2 → sur la ligne (12,50 m2) : 1,00 × 12,50 = 12,50 u consommés au total.",
      astuce: true,
    },
    {
      titre: "0,1 pot par m² : pas d’astuce",
      composant: { type: "materiau", nom: "Pot", unite: "u", quantite: 0.1 },
      attendu: "Lecture : 0,10 u de ce composant pour 1 m2 → sur la ligne (12,50 m2) : 0,10 × 12,50 = 1,25 u consommés au total.",
      astuce: false,
    },
  ])("aide de lecture : $titre", async ({ composant, attendu, astuce }) => {
    const { conteneur } = await ligne(composant, 12.5, "m2");
    const aide = conteneur.querySelector("[data-testid=aide-lecture]")!;
    const phrases = [...aide.querySelectorAll("p")].map(texte);
    expect(phrases[0]).toBe(attendu);
    expect(phrases.some((p) => p.startsWith("Astuce :"))).toBe(astuce);
  });

  it("au catalogue, le libellé dit « unité » et aucune aide de lecture", async () => {
    const { conteneur } = await ligne({ type: "main_oeuvre", quantite: 1 });
    expect(texte(conteneur)).toContain("Heures / 1 unité");
    expect(conteneur.querySelector("[aria-label='Heures pour 1 unité']")).not.toBeNull();
    expect(conteneur.querySelector("[data-testid=aide-lecture]")).toBeNull();
  });

  // A text that is no number is refused where it was typed: nothing is sent.
  it.each([
    ["2,6", 3],
    ["0", 1],
    ["abc", null],
  ])("effectif « %s » validé à %s", async (saisie, attendu) => {
    const { conteneur, onChange } = await ligne({ type: "main_oeuvre", quantite: 1, effectif_travailleurs: 2 });
    taper(conteneur.querySelector<HTMLInputElement>("[aria-label='Nombre de travailleurs']")!, saisie);
    if (attendu === null) expect(onChange).not.toHaveBeenCalled();
    else expect(onChange).toHaveBeenLastCalledWith(expect.objectContaining({ effectif_travailleurs: attendu }));
  });

  it("choisir un engin efface le prix saisi, le retirer le garde", async () => {
    const { conteneur, onChange } = await ligne({ type: "engin", nom: "Engin / véhicule", unite: "rotation", quantite: 1, prix_unitaire_override: 80 });
    const liste = conteneur.querySelector<HTMLSelectElement>("[aria-label='Engin / véhicule']")!;
    act(() => {
      liste.value = "e1";
      liste.dispatchEvent(new Event("change", { bubbles: true }));
    });
    const choisi = onChange.mock.lastCall![0] as Composant;
    expect(choisi).toMatchObject({ type: "engin", engin_id: "e1", nom: "Camion benne", unite: "jour", materiel_role: "location" });
    expect("prix_unitaire_override" in choisi).toBe(false);
    rendu?.demonter();

    const vide = await ligne({ type: "engin", engin_id: "e1", nom: "Camion benne", unite: "jour", quantite: 1, prix_unitaire_override: 80 });
    const liste2 = vide.conteneur.querySelector<HTMLSelectElement>("[aria-label='Engin / véhicule']")!;
    act(() => {
      liste2.value = "";
      liste2.dispatchEvent(new Event("change", { bubbles: true }));
    });
    const retire = vide.onChange.mock.lastCall![0] as Composant;
    expect("engin_id" in retire).toBe(false);
    expect(retire.prix_unitaire_override).toBe(80);
  });
});
