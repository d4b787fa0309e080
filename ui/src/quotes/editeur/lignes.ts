// Small readings of a quote's line tree used by the editor's header and tabs.
import type { LigneDevis } from "../../core/records";

export const estStructure = (l: LigneDevis) => l.type_ligne === "section" || l.type_ligne === "sous_section";

/** Price lines that make the quote: phases of a grouping line count through their parent. */
export function nombrePrestations(lignes: readonly LigneDevis[]): number {
  const parIds = new Map(lignes.map((l) => [l.id, l]));
  return lignes.filter((l) => {
    if (estStructure(l)) return false;
    const parent = l.ligne_parent_id ? parIds.get(l.ligne_parent_id) : undefined;
    return !parent || estStructure(parent);
  }).length;
}

/** Whether normalisation moved, retyped or renumbered a line. */
export function structureChangee(avant: readonly LigneDevis[], apres: readonly LigneDevis[]): boolean {
  if (avant.length !== apres.length) return true;
  const anciennes = new Map(avant.map((l) => [l.id, l]));
  return apres.some((l) => {
    const a = anciennes.get(l.id);
    return !a || a.ligne_parent_id !== l.ligne_parent_id || a.type_ligne !== l.type_ligne || a.numero !== l.numero;
  });
}

/** The first lot at the root, in `ordre`. */
export function premierLotRacine(lignes: readonly LigneDevis[]): string | null {
  const lots = lignes.filter((l) => l.type_ligne === "section" && !l.ligne_parent_id).sort((a, b) => a.ordre - b.ordre);
  return lots[0]?.id ?? null;
}
