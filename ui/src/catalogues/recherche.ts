// Catalogue search: the trimmed, lower-cased text as a substring of some fields.

const SEPARATEUR = "\u0000"; // never typed, so a match cannot straddle two fields

/** One lower-cased text per record, built once per list so each keystroke only scans. */
export function indexerRecherche<T>(liste: readonly T[], champs: (e: T) => readonly (string | undefined)[]): string[] {
  return liste.map((e) =>
    champs(e)
      .map((c) => (c ?? "").toLowerCase())
      .join(SEPARATEUR),
  );
}

/** The records whose fields hold the text; all of them for a blank text. */
export function filtrerIndexe<T>(liste: readonly T[], index: readonly string[], texte: string): readonly T[] {
  const cherche = texte.trim().toLowerCase();
  if (!cherche) return liste;
  return liste.filter((_, i) => index[i]!.includes(cherche));
}
