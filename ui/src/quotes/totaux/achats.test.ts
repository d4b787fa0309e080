import { describe, expect, it } from "vitest";
import type { BesoinMateriau } from "../../core/records";
import { achatsParFournisseur, niveauMarge } from "./achats";

const besoin = (total_ht: number, fournisseur?: string): BesoinMateriau => ({
  nom: "m",
  unite: "u",
  quantite: 1,
  prix_unitaire_ht: total_ht,
  total_ht,
  ...(fournisseur === undefined ? {} : { fournisseur }),
});

describe("achatsParFournisseur", () => {
  it("groups materials without supplier under Non spécifié and rounds each sum to cents", () => {
    expect(achatsParFournisseur([besoin(10.004), besoin(0.003, ""), besoin(5, "Point P")])).toEqual([
      { fournisseur: "Non spécifié", montant: 10.01 },
      { fournisseur: "Point P", montant: 5 },
    ]);
  });

  it("keeps the six largest suppliers, largest first", () => {
    const besoins = ["A", "B", "C", "D", "E", "F", "G"].map((f, i) => besoin((i + 1) * 100, f));
    expect(achatsParFournisseur(besoins).map((a) => a.fournisseur)).toEqual(["G", "F", "E", "D", "C", "B"]);
  });

  it("answers nothing without material", () => {
    expect(achatsParFournisseur([])).toEqual([]);
  });
});

describe("niveauMarge", () => {
  it.each([
    [9.99, "faible"],
    [10, "moyenne"],
    [15.04, "moyenne"],
    [20, "bonne"],
    [-5, "faible"],
  ] as const)("%s %% is %s", (pct, niveau) => {
    expect(niveauMarge(pct)).toBe(niveau);
  });
});
