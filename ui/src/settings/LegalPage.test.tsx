import { describe, expect, it } from "vitest";
import { lignesIdentite } from "./LegalPage";

describe("lignes d’identité de la page légale", () => {
  it("un enregistrement vide (nouvelle installation) ne donne aucune ligne", () => {
    expect(lignesIdentite({ id: 1, nom_entreprise: "", siret: "", adresse: "" })).toEqual([]);
    expect(lignesIdentite(undefined)).toEqual([]);
  });

  it("ordre, préfixes, et rien pour un champ blanc", () => {
    expect(
      lignesIdentite({
        id: 1,
        adresse: "12 rue des Lilas\n69003 Lyon",
        siret: "   ",
        code_ape: "4399C",
        nom_entreprise: "Bâti Rhône",
        numero_rcs: "Lyon B 123 456 789",
        forme_juridique: "SARL",
        assurance_decennale: "MAAF n° 42",
        email: "contact@bati.fr",
      }),
    ).toEqual([
      "Bâti Rhône",
      "SARL",
      "RCS Lyon B 123 456 789",
      "APE 4399C",
      "12 rue des Lilas\n69003 Lyon",
      "Assurance décennale : MAAF n° 42",
    ]);
  });
});
