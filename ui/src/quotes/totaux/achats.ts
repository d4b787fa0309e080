// Purchases by supplier from the host's bill of materials, for the site dashboard's chart.
import type { BesoinMateriau } from "../../core/records";

export const SANS_FOURNISSEUR = "Non spécifié";
const NOMBRE_BARRES = 6;

export interface AchatFournisseur {
  fournisseur: string;
  montant: number;
}

export function achatsParFournisseur(besoins: readonly BesoinMateriau[]): AchatFournisseur[] {
  const sommes = new Map<string, number>();
  for (const b of besoins) {
    const f = b.fournisseur?.trim() || SANS_FOURNISSEUR;
    sommes.set(f, (sommes.get(f) ?? 0) + b.total_ht);
  }
  return [...sommes]
    .map(([fournisseur, s]) => ({ fournisseur, montant: Math.round(s * 100) / 100 }))
    .sort((a, b) => b.montant - a.montant)
    .slice(0, NOMBRE_BARRES);
}

export type NiveauMarge = "faible" | "moyenne" | "bonne";

/** The margin badge's colour: red below 10 %, amber below 20 %, green otherwise. */
export function niveauMarge(margePct: number): NiveauMarge {
  return margePct < 10 ? "faible" : margePct < 20 ? "moyenne" : "bonne";
}
