import { describe, expect, it } from "vitest";
import { lireNombreSaisi, texteNombre } from "./nombreSaisi";

describe("lireNombreSaisi", () => {
  it.each([
    ["0,5", undefined, 0.5],
    ["7,6", undefined, 7.6],
    ["  12.25", undefined, 12.25],
    ["1 200", undefined, 1],
    ["1,234,5", undefined, 1.234],
    ["12 €", undefined, 12],
    ["abc", undefined, 0],
    ["", undefined, 0],
    ["abc", 1, 1],
    ["0", 1, 1],
    ["-3", 0, 0],
    ["Infinity", undefined, 0],
  ] as const)("« %s » (minimum %s) donne %s", (texte, minimum, attendu) => {
    expect(lireNombreSaisi(texte, minimum)).toBe(attendu);
  });
});

describe("texteNombre", () => {
  it.each([
    [0.15, false, "0.15"],
    [12, false, "12"],
    [1000, false, "1000"],
    [0, false, "0"],
    [0, true, ""],
    [undefined, false, ""],
    [Number.NaN, false, ""],
  ] as const)("%s (vide sur zéro : %s) s’affiche « %s »", (valeur, videSiZero, attendu) => {
    expect(texteNombre(valeur, videSiZero)).toBe(attendu);
  });
});
