// Reading a line's cost components for the table, and the fields a direct entry writes.
import type { LigneDevis, ManuelDs } from "../../core/records";

export type Poste = "cout_matieres_ht" | "cout_main_oeuvre_ht" | "cout_materiel_ht" | "cout_sous_traitance_ht";

const arrondiCentimes = (n: number) => Math.round(n * 100) / 100;

/** The four amounts per unit: the decomposition, else the typed amounts, else 0. */
export function postesLigne(ligne: LigneDevis): Record<Poste, number> {
  return quatrePostes(ligne.prix_decompose ?? ligne.manuel_ds);
}

const nombre = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);

function quatrePostes(source: object | undefined): Record<Poste, number> {
  const s = (source ?? {}) as Record<string, unknown>;
  return {
    cout_matieres_ht: nombre(s.cout_matieres_ht),
    cout_main_oeuvre_ht: nombre(s.cout_main_oeuvre_ht),
    cout_materiel_ht: nombre(s.cout_materiel_ht),
    cout_sous_traitance_ht: nombre(s.cout_sous_traitance_ht),
  };
}

/** Hours per unit: the typed hours, else labour at the company rate. */
export function heuresParUnite(ligne: LigneDevis, tauxHoraire: number): number {
  const h = ligne.heures_unitaires;
  if (typeof h === "number") return h;
  return tauxHoraire > 0 ? arrondiCentimes(postesLigne(ligne).cout_main_oeuvre_ht / tauxHoraire) : 0;
}

/** The typed amounts a direct entry starts from: the line's own, else its decomposition's. */
function baseSaisie(ligne: LigneDevis): Required<ManuelDs> {
  return quatrePostes(ligne.manuel_ds ?? ligne.prix_decompose);
}

export function saisirMontant(ligne: LigneDevis, poste: Poste, valeur: number): Partial<LigneDevis> {
  return { ds_saisie_directe: true, manuel_ds: { ...baseSaisie(ligne), [poste]: valeur } };
}

export function saisirHeures(ligne: LigneDevis, heures: number, tauxHoraire: number): Partial<LigneDevis> {
  const mainOeuvre = tauxHoraire > 0 ? arrondiCentimes(heures * tauxHoraire) : 0;
  return {
    ds_saisie_directe: true,
    heures_unitaires: heures,
    manuel_ds: { ...baseSaisie(ligne), cout_main_oeuvre_ht: mainOeuvre },
  };
}
