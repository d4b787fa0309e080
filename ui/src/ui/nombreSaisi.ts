// Reading and writing the decimal fields: French users type a comma, the records hold numbers.

/**
 * The number a typed text stands for: the first comma becomes a point, then the leading number is
 * read (blanks skipped, reading stops where the number cannot continue). No number gives 0; a value
 * below `minimum` gives `minimum`.
 */
export function lireNombreSaisi(texte: string, minimum?: number): number {
  const lu = Number.parseFloat(texte.replace(",", "."));
  const n = Number.isFinite(lu) ? lu : 0;
  return minimum !== undefined && n < minimum ? minimum : n;
}

/** What a decimal field shows when nobody is typing in it. */
export function texteNombre(valeur: number | undefined, videSiZero = false): string {
  if (valeur === undefined || !Number.isFinite(valeur)) return "";
  if (valeur === 0 && videSiZero) return "";
  return String(valeur);
}

/**
 * The settings page's reading: as `lireNombreSaisi`, but blanks between digits group thousands
 * ("1 200", with plain or no-break spaces, is 1200) and a unit after the number ("15 %", "45 €/h")
 * is ignored. An empty field is 0.
 */
export function lireNombreGroupe(texte: string): number {
  return lireNombreSaisi(texte.replace(/(\d)[\s\u00a0\u202f]+(?=\d)/g, "$1"));
}
