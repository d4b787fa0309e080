import { describe, expect, it } from "vitest";
import { filtrerIndexe, indexerRecherche } from "./recherche";

const materiaux = [
  { nom: "Ciment CPJ 45 sac 35 kg", ref: "C45" },
  { nom: "Sable 0/4", ref: "CIM-35" },
  { nom: "Placo BA13", ref: undefined, fournisseur: "Négoce Cimentier" },
  { nom: "Gravier", ref: "GR" },
];
const index = indexerRecherche(materiaux, (m) => [m.nom, m.ref, m.fournisseur]);
const noms = (texte: string) => filtrerIndexe(materiaux, index, texte).map((m) => m.nom);

describe("recherche dans un catalogue", () => {
  it.each([
    ["cim", ["Ciment CPJ 45 sac 35 kg", "Sable 0/4", "Placo BA13"]],
    ["  CIM-35 ", ["Sable 0/4"]],
    ["négoce", ["Placo BA13"]],
    ["", ["Ciment CPJ 45 sac 35 kg", "Sable 0/4", "Placo BA13", "Gravier"]],
    ["   ", ["Ciment CPJ 45 sac 35 kg", "Sable 0/4", "Placo BA13", "Gravier"]],
    ["béton", []],
  ])("« %s »", (texte, attendus) => {
    expect(noms(texte)).toEqual(attendus);
  });

  it("ne trouve pas un texte à cheval sur deux champs", () => {
    // "gravier" + "gr" joined would read "graviergr"
    expect(noms("viergr")).toEqual([]);
  });
});
