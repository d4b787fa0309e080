import { describe, expect, it } from "vitest";
import type { Devis, LigneDevis, Materiau } from "../../core/records";
import { corpsContribution } from "./corpus";

const ligne = (p: Partial<LigneDevis>): LigneDevis => ({
  id: "l",
  designation: "Ligne",
  unite: "u",
  quantite: 2,
  prix_unitaire_ht: 10.005,
  tva: 10,
  ordre: 1,
  ...p,
});

describe("corps de la contribution au corpus", () => {
  const matIdx = new Map<string, Materiau>([
    ["m1", { id: "m1", nom: "Ciment", unite: "sac", prix_achat_ht: 7.456, tags: ["liant", "gros"] }],
  ]);
  const devis = {
    id: "d",
    numero: "DEV-2026-0042",
    nom_chantier: "Chez M. Martin",
    statut: "accepte",
    cree_le: Date.UTC(2026, 6, 14, 12),
    modifie_le: 0,
    validite_jours: 30,
    remise_globale_pct: 5,
    client_snapshot: { nom: "M. Martin" },
    notes: "code portail 1234",
    saison: "ete",
    lignes: [
      ligne({ prix_decompose: { "deboursé_sec": 12.345 }, manuel_ds: { cout_matieres_ht: 1, cout_main_oeuvre_ht: 1, cout_materiel_ht: 1 } }),
      ligne({ manuel_ds: { cout_matieres_ht: 1.111, cout_main_oeuvre_ht: 2, cout_materiel_ht: 3 }, manuel_recette: [{ type: "materiau", ref_id: "m1" }] }),
      ligne({ cout_unitaire_ht: 4.444, ouvrage_snapshot: { id: "o", composants: [{ type: "materiau", ref_id: "m1" }, { type: "materiau", ref_id: "inconnu" }] } }),
      ligne({}),
    ],
  } as Devis;

  it("déboursé sec unitaire : décomposition, sinon saisie, sinon coût unitaire ; matériaux distincts et connus", () => {
    const corps = corpsContribution(devis, { id: 1, region: "Bretagne", taux_tva_defaut: 10 }, matIdx, "inst", new Date(0));
    expect(corps.lines.map((l) => l.deboursesec_unitaire)).toEqual([12.35, 6.11, 4.44, null]);
    expect(corps.lines[0]?.prix_unitaire_ht).toBe(10.01);
    expect(corps.materials).toEqual([{ nom: "Ciment", ref: null, unite: "sac", prix_achat_ht: 7.46, categorie: "liant" }]);
    expect(corps.project).toMatchObject({ statut: "accepte", region: "Bretagne", mois: "2026-07", type_client: null, prix_facture_ht: null });
    const texte = JSON.stringify(corps);
    for (const prive of ["DEV-2026-0042", "Martin", "portail"]) expect(texte).not.toContain(prive);
  });
});
