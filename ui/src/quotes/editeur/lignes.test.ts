import { describe, expect, it } from "vitest";
import type { LigneDevis } from "../../core/records";
import { nombrePrestations, structureChangee } from "./lignes";

const l = (id: string, type_ligne: string, parent?: string, numero?: string): LigneDevis => ({
  id,
  type_ligne,
  designation: id,
  unite: "u",
  quantite: 1,
  prix_unitaire_ht: 0,
  tva: 10,
  ordre: 0,
  ...(parent ? { ligne_parent_id: parent } : {}),
  ...(numero ? { numero } : {}),
});

describe("lecture de l’arbre des lignes", () => {
  it("compte les prestations sans les lots, sous-parties ni phases d’une ligne à phases", () => {
    const lignes = [
      l("lot", "section"),
      l("sp", "sous_section", "lot"),
      l("a", "prestation", "sp"),
      l("groupe", "prestation", "lot"),
      l("phase1", "prestation", "groupe"),
      l("phase2", "prestation", "groupe"),
      l("orpheline", "prestation"),
    ];
    expect(nombrePrestations(lignes)).toBe(3);
  });

  it.each([
    ["rien", [l("a", "prestation", "lot", "1.1")], false],
    ["parent", [l("a", "prestation", "autre", "1.1")], true],
    ["numéro", [l("a", "prestation", "lot", "2.1")], true],
    ["genre", [l("a", "sous_section", "lot", "1.1")], true],
    ["ligne ajoutée", [l("a", "prestation", "lot", "1.1"), l("lot", "section")], true],
  ])("structure changée (%s) : %s", (_cas, apres, attendu) => {
    expect(structureChangee([l("a", "prestation", "lot", "1.1")], apres)).toBe(attendu);
  });
});
