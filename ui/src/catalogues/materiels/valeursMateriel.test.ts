import { describe, expect, it } from "vitest";
import type { MaterielCatalogue } from "../types";
import { avecDureeVie, avecNombreUtilisations } from "./valeursMateriel";

const coffrage: MaterielCatalogue = { id: "m1", nom: "Coffrage bois", cout_achat_ht: 1200 };

describe("champs d’un matériel réutilisable", () => {
  it.each([
    [7.6, 8],
    [7.4, 7],
    [0.4, undefined],
    [0, undefined],
  ])("%s utilisations sont stockées comme %s", (saisi, stocke) => {
    expect(avecNombreUtilisations({ ...coffrage, nombre_utilisations: 3 }, saisi).nombre_utilisations).toBe(stocke);
  });

  it("une durée de vie vidée retire le champ, une durée décimale est gardée", () => {
    expect("duree_vie_annees" in avecDureeVie({ ...coffrage, duree_vie_annees: 5 }, 0)).toBe(false);
    expect(avecDureeVie(coffrage, 2.5).duree_vie_annees).toBe(2.5);
  });
});
