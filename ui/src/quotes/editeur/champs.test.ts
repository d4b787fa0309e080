import { describe, expect, it } from "vitest";
import { lireNombre } from "./champs";

describe("lecture d’un champ chiffré de l’en-tête", () => {
  it.each([
    ["15 %", 15],
    ["1 200", 1200],
    ["1\u202f200,5", 1200.5],
    ["12,5", 12.5],
    [" 20 ", 20],
    ["-5", -5],
    ["", undefined],
    ["   ", undefined],
    ["remise", undefined],
    ["1.200,50", undefined], // not 1.2
    ["1 20", undefined], // not 1 nor 120
  ])("« %s » se lit %s", (texte, attendu) => {
    expect(lireNombre(texte)).toBe(attendu);
  });
});
