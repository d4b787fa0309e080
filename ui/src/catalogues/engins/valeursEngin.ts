// The value sets of a machine and how the form's fields write into the record.
import { avecChamp, type EnginCatalogue, type FamilleEngin, type ModeFacturation, type Propriete } from "../types";

export const PROPRIETES: readonly { valeur: Propriete; libelle: string }[] = [
  { valeur: "entreprise", libelle: "Matériel entreprise (amortissement)" },
  { valeur: "location", libelle: "Location (fournisseur)" },
];

export const FAMILLES: readonly { valeur: FamilleEngin; libelle: string }[] = [
  { valeur: "camion", libelle: "Camion / transport" },
  { valeur: "engin_chantier", libelle: "Engin de chantier" },
  { valeur: "levage", libelle: "Levage (grue, nacelle…)" },
  { valeur: "autre", libelle: "Autre" },
];

export const MODES_FACTURATION: readonly { valeur: ModeFacturation; libelle: string; unite: string }[] = [
  { valeur: "jour", libelle: "Par jour", unite: "j" },
  { valeur: "heure", libelle: "Par heure", unite: "h" },
  { valeur: "rotation", libelle: "Par rotation", unite: "rotation" },
];

export const JOURS_OUVRABLES_DEFAUT = 22;
export const ROTATIONS_JOUR_DEFAUT = 8;

/** A billing mode brings its own unit, whatever unit was typed before. */
export function avecModeFacturation(e: EnginCatalogue, mode: ModeFacturation): EnginCatalogue {
  const unite = MODES_FACTURATION.find((m) => m.valeur === mode)?.unite ?? e.unite;
  return { ...e, mode_facturation: mode, unite };
}

/** An emptied optional text removes its field. */
export function texteOptionnel(texte: string): string | undefined {
  return texte === "" ? undefined : texte;
}

/** An emptied (0) optional amount removes its field. */
export function montantOptionnel(n: number): number | undefined {
  return n === 0 ? undefined : n;
}

/** Working days and reference rotations never go below 1: 0 falls back to the default. */
export function auMoinsUn(n: number, defaut: number): number {
  return n > 0 ? Math.max(1, n) : defaut;
}

export function avecTexte(e: EnginCatalogue, champ: "fournisseur_label" | "description", texte: string): EnginCatalogue {
  return avecChamp(e, champ, texteOptionnel(texte));
}
