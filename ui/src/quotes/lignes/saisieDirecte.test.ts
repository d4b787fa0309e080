import { describe, expect, it } from "vitest";
import type { LigneDevis } from "../../core/records";
import { heuresParUnite, postesLigne, saisirHeures, saisirMontant } from "./saisieDirecte";

const ligne = (champs: Partial<LigneDevis> = {}): LigneDevis => ({
  id: "l",
  designation: "",
  unite: "u",
  quantite: 1,
  prix_unitaire_ht: 0,
  tva: 10,
  ordre: 1,
  ...champs,
});

const decompose = { cout_matieres_ht: 1, cout_main_oeuvre_ht: 70, cout_materiel_ht: 3, cout_sous_traitance_ht: 4 };

describe("direct entry", () => {
  it("replaces one amount and keeps the others from the typed amounts, else the decomposition, else 0", () => {
    expect(saisirMontant(ligne(), "cout_matieres_ht", 10).manuel_ds).toEqual({
      cout_matieres_ht: 10, cout_main_oeuvre_ht: 0, cout_materiel_ht: 0, cout_sous_traitance_ht: 0,
    });
    const deuxieme = saisirMontant(ligne({ manuel_ds: { cout_matieres_ht: 10, cout_main_oeuvre_ht: 0, cout_materiel_ht: 0 } }), "cout_sous_traitance_ht", 5);
    expect(deuxieme).toEqual({
      ds_saisie_directe: true,
      manuel_ds: { cout_matieres_ht: 10, cout_main_oeuvre_ht: 0, cout_materiel_ht: 0, cout_sous_traitance_ht: 5 },
    });
    expect(saisirMontant(ligne({ prix_decompose: decompose }), "cout_materiel_ht", 9).manuel_ds).toEqual({ ...decompose, cout_materiel_ht: 9 });
  });

  it.each([
    [35, 2, 70],
    [33.333, 1, 33.33],
    [0, 2, 0],
  ])("at %s €/h, %s h per unit give a labour amount of %s", (taux, heures, mainOeuvre) => {
    const r = saisirHeures(ligne({ manuel_ds: { cout_matieres_ht: 10, cout_main_oeuvre_ht: 1, cout_materiel_ht: 0 } }), heures, taux);
    expect(r.heures_unitaires).toBe(heures);
    expect(r.ds_saisie_directe).toBe(true);
    expect(r.manuel_ds).toEqual({ cout_matieres_ht: 10, cout_main_oeuvre_ht: mainOeuvre, cout_materiel_ht: 0, cout_sous_traitance_ht: 0 });
  });
});

describe("reading a line's costs", () => {
  it("takes the decomposition before the typed amounts", () => {
    expect(postesLigne(ligne({ prix_decompose: decompose, manuel_ds: { cout_matieres_ht: 99, cout_main_oeuvre_ht: 0, cout_materiel_ht: 0 } }))).toEqual(decompose);
  });

  it("reads hours as typed, else labour at the company rate, else 0", () => {
    expect(heuresParUnite(ligne({ heures_unitaires: 1.5, prix_decompose: decompose }), 35)).toBe(1.5);
    expect(heuresParUnite(ligne({ prix_decompose: { ...decompose, cout_main_oeuvre_ht: 100 } }), 30)).toBe(3.33);
    expect(heuresParUnite(ligne({ prix_decompose: decompose }), 0)).toBe(0);
  });
});
