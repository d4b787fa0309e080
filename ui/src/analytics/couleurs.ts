// Colour rules of the trends figures (drawing only: the figures themselves are the host's).

export const VERT = "text-emerald-600";
export const AMBRE = "text-amber-600";
export const ROUGE = "text-red-600";

/** Acceptance in tables: ≥ 60 emerald and bold, ≥ 40 amber, else red. */
export function classeAcceptance(taux: number): string {
  if (taux >= 60) return `${VERT} font-semibold`;
  return taux >= 40 ? AMBRE : ROUGE;
}

/** Margin in tables: ≥ 25 emerald and bold, ≥ 15 amber, else red. */
export function classeMarge(marge: number): string {
  if (marge >= 25) return `${VERT} font-semibold`;
  return marge >= 15 ? AMBRE : ROUGE;
}

/** A gap between quoted and invoiced prices: emerald under 10 % either way, else amber. */
export function classeEcart(ecart: number): string {
  return Math.abs(ecart) < 10 ? VERT : AMBRE;
}

export const COULEUR_NIVEAU: Record<string, string> = {
  info: "border-blue-200 bg-blue-50 text-blue-900",
  attention: "border-amber-200 bg-amber-50 text-amber-900",
  critique: "border-red-200 bg-red-50 text-red-900",
};
