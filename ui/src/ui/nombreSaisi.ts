// Reading and writing the decimal fields: French users type a comma and group thousands with blanks,
// the records hold numbers.

// The host's rule (`lireNombreFrancais` in app/core/formats.hpp), checked against the same table of
// cases (nombresFrancais.cas.json): blanks around, a sign, digits grouped by thousands with blanks or
// not, a decimal comma or point, an exponent, then "€" or "%" and anything after them.
const NOMBRE_FRANCAIS =
  /^\s*([+\-\u2212]?)(\d{1,3}(?:[ \t\u00a0\u202f]+\d{3})+|\d*)(?:[.,](\d*))?((?:[eE][+-]?\d+)?)\s*(?:[€%].*)?$/su;

/** The number a typed text stands for, read whole; undefined when it cannot be read as written. */
export function lireNombreFrancais(texte: string): number | undefined {
  const m = NOMBRE_FRANCAIS.exec(texte);
  if (!m) return undefined;
  const [, signe = "", entiers = "", decimales = "", exposant = ""] = m;
  const chiffres = entiers.replace(/\D/g, "");
  if (chiffres === "" && decimales === "") return undefined;
  const n = Number(`${signe === "" || signe === "+" ? "" : "-"}${chiffres || "0"}.${decimales || "0"}${exposant}`);
  return Number.isFinite(n) ? n : undefined;
}

/** The message of a field whose text cannot be read, shown where it was typed. */
export function messageNombreIllisible(texte: string): string {
  return `« ${texte.trim()} » n’est pas un nombre lisible : écrivez par exemple 1 200,50.`;
}

/**
 * The number a typed text stands for (`lireNombreFrancais`); an empty or unreadable text gives 0, a
 * value below `minimum` gives `minimum`. Fields that can tell the user check `lireNombreFrancais` first.
 */
export function lireNombreSaisi(texte: string, minimum?: number): number {
  const n = lireNombreFrancais(texte) ?? 0;
  return minimum !== undefined && n < minimum ? minimum : n;
}

/** A field read before a command is sent: empty is "not given", unreadable text is refused, unsent. */
export function lireNombreOuRefuser(texte: string): number | undefined {
  if (texte.trim() === "") return undefined;
  const n = lireNombreFrancais(texte);
  if (n === undefined) throw new Error(messageNombreIllisible(texte));
  return n;
}

/** What a decimal field shows when nobody is typing in it: the number as typed, with a decimal comma. */
export function texteNombre(valeur: number | undefined, videSiZero = false): string {
  if (valeur === undefined || !Number.isFinite(valeur)) return "";
  if (valeur === 0 && videSiZero) return "";
  return String(valeur).replace(".", ",");
}

/** A figure with a fixed number of decimals and a decimal comma ("1,389"; "-0,5"). */
export function texteDecimales(valeur: number, decimales: number): string {
  const texte = valeur.toFixed(decimales);
  return (Number(texte) === 0 ? texte.replace("-", "") : texte).replace(".", ",");
}

/** The settings page's reading: `lireNombreSaisi` without a minimum; an empty field is 0. */
export function lireNombreGroupe(texte: string): number {
  return lireNombreSaisi(texte);
}
