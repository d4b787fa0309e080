// Follow-up figures of a quote: the gaps between what was invoiced or spent and the estimate.
import type { Devis, TotauxDevis } from "../../core/records";

/** (actual − forecast) / forecast × 100, or null without an actual value or a forecast above 0. */
export function ecartPct(reel: number | undefined, prevu: number): number | null {
  if (reel === undefined || !(prevu > 0)) return null;
  return ((reel - prevu) / prevu) * 100;
}

const deuxDecimales = (x: number) => Math.round(x * 100) / 100;

/**
 * The gaps stored at save: the price gap only for an invoiced quote, the hours gap whatever the
 * status. A gap whose condition no longer holds keeps its stored value.
 */
export function ecartsStockes(projet: Devis, totaux: TotauxDevis | null): Pick<Devis, "ecart_prix_pct" | "ecart_heures_pct"> {
  const resultat: Pick<Devis, "ecart_prix_pct" | "ecart_heures_pct"> = {};
  if (projet.ecart_prix_pct !== undefined) resultat.ecart_prix_pct = projet.ecart_prix_pct;
  if (projet.ecart_heures_pct !== undefined) resultat.ecart_heures_pct = projet.ecart_heures_pct;
  if (!totaux) return resultat;
  const prix = projet.statut === "facture" ? ecartPct(projet.prix_facture_ht, totaux.total_vente_ht) : null;
  if (prix !== null) resultat.ecart_prix_pct = deuxDecimales(prix);
  const heures = ecartPct(projet.heures_reelles, totaux.heures_main_oeuvre);
  if (heures !== null) resultat.ecart_heures_pct = deuxDecimales(heures);
  return resultat;
}

export type Saison = "printemps" | "ete" | "automne" | "hiver";

export function saisonDepuisDate(horodatage: number): Saison {
  const mois = new Date(horodatage).getMonth() + 1;
  if (mois >= 3 && mois <= 5) return "printemps";
  if (mois >= 6 && mois <= 8) return "ete";
  if (mois >= 9 && mois <= 11) return "automne";
  return "hiver";
}

/** A follow-up gap as "+5.0 %". */
export function texteEcart(valeur: number): string {
  return `${valeur >= 0 ? "+" : ""}${valeur.toFixed(1)} %`;
}

/** Colour class of a follow-up gap: green below 5, amber below 15, red otherwise. */
export function couleurEcartSuivi(valeur: number): string {
  const a = Math.abs(valeur);
  return a < 5 ? "text-emerald-600" : a < 15 ? "text-amber-600" : "text-red-600";
}
