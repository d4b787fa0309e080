import { describe, expect, it } from "vitest";
import cas from "./nombresFrancais.cas.json";
import { lireNombreFrancais, lireNombreGroupe, lireNombreSaisi, texteDecimales, texteNombre } from "./nombreSaisi";

// The host reads the same table (tests/app/core/formats_test.cpp): one rule on both sides.
describe("lireNombreFrancais", () => {
  it.each(cas)("« $texte » : $pourquoi", ({ texte, valeur }) => {
    expect(lireNombreFrancais(texte)).toBe(valeur ?? undefined);
  });
});

describe("lireNombreSaisi", () => {
  it.each([
    ["0,5", undefined, 0.5],
    ["7,6", undefined, 7.6],
    ["  12.25", undefined, 12.25],
    ["1 200", undefined, 1200],
    ["1,234,5", undefined, 0], // unreadable: fields that can say so refuse it first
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

describe("texteDecimales", () => {
  it.each([
    [1.3888, 3, "1,389"],
    [24.2, 1, "24,2"],
    [12, 2, "12,00"],
    [-0.004, 2, "0,00"],
    [-2.5, 1, "-2,5"],
  ] as const)("%s à %s décimales s’affiche « %s »", (valeur, decimales, attendu) => {
    expect(texteDecimales(valeur, decimales)).toBe(attendu);
  });
});

describe("texteNombre", () => {
  it.each([
    // A typed 0,15 comes back as French readers wrote it.
    [0.15, false, "0,15"],
    [-6.5, false, "-6,5"],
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

describe("lireNombreGroupe", () => {
  it.each([
    ["15 %", 15],
    ["15%", 15],
    ["1 200", 1200],
    ["1\u00a0200,5", 1200.5], // no-break space, as a copied French amount carries
    ["1\u202f234\u202f567", 1234567], // narrow no-break space of the host's own formats
    ["12,5 %", 12.5],
    ["45 €/h", 45],
    ["", 0],
    ["  8 ", 8],
    ["abc", 0],
    ["-2,5", -2.5], // the host refuses it on save; the field still reads what was typed
  ] as const)("« %s » donne %s", (texte, attendu) => {
    expect(lireNombreGroupe(texte)).toBe(attendu);
  });
});
