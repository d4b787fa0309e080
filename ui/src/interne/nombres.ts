// Display of the internal pages' figures. These pages show the web server's aggregates and thousands
// of fictitious figures, so they format in the page (French grouping) instead of asking the host for
// each number.

const euros = new Intl.NumberFormat("fr-FR", { maximumFractionDigits: 0 });
const deuxDecimales = new Intl.NumberFormat("fr-FR", { maximumFractionDigits: 2 });

/** French grouping, no decimals, then " €" (market panel amounts). */
export function eurosEntiers(valeur: unknown): string {
  return `${euros.format(typeof valeur === "number" && Number.isFinite(valeur) ? valeur : 0)} €`;
}

/** French number format with at most two decimals. */
export function nombreFr(valeur: number): string {
  return deuxDecimales.format(valeur);
}
