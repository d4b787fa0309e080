// How the tool form writes into the record, and when a tool may be saved.
import { avecChamp, type MaterielCatalogue } from "../types";

/** Lifetime in years: empty or 0 removes it. */
export function avecDureeVie(m: MaterielCatalogue, n: number): MaterielCatalogue {
  return avecChamp(m, "duree_vie_annees", n > 0 ? n : undefined);
}

/** Planned uses are a whole number: 7.6 becomes 8; empty or 0 removes it. */
export function avecNombreUtilisations(m: MaterielCatalogue, n: number): MaterielCatalogue {
  const entier = Math.round(n);
  return avecChamp(m, "nombre_utilisations", entier > 0 ? entier : undefined);
}

export function avecTexteOptionnel(m: MaterielCatalogue, champ: "description" | "fournisseur", texte: string): MaterielCatalogue {
  return avecChamp(m, champ, texte === "" ? undefined : texte);
}
