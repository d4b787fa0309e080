import { describe, expect, it } from "vitest";
import type { EnginCatalogue } from "../types";
import { auMoinsUn, avecModeFacturation, avecTexte } from "./valeursEngin";

const camion: EnginCatalogue = {
  id: "e1",
  nom: "Benne 19 t",
  propriete: "entreprise",
  famille: "camion",
  mode_facturation: "rotation",
  unite: "voyage",
  cout_unitaire_ht: 0,
  fournisseur_label: "Loxam",
};

describe("champs d’un engin", () => {
  it.each([
    ["jour", "j"],
    ["heure", "h"],
    ["rotation", "rotation"],
  ] as const)("la facturation %s impose l’unité %s, même après une unité saisie", (mode, unite) => {
    expect(avecModeFacturation(camion, mode)).toMatchObject({ mode_facturation: mode, unite });
  });

  it("un texte vidé retire le champ, un texte saisi le garde tel quel", () => {
    expect("fournisseur_label" in avecTexte(camion, "fournisseur_label", "")).toBe(false);
    expect(avecTexte(camion, "description", " pelle ").description).toBe(" pelle ");
  });

  it.each([
    [0, 22],
    [-2, 22],
    [0.4, 1],
    [20, 20],
  ])("jours ouvrables %s → %s", (n, attendu) => {
    expect(auMoinsUn(n, 22)).toBe(attendu);
  });
});
