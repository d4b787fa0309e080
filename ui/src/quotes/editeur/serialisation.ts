// Canonical text of a record: keys sorted at every level, so two copies compare equal whatever
// order the host or the interface wrote their keys in.
export function serialiser(valeur: unknown): string {
  return JSON.stringify(valeur, (_cle, v: unknown) => {
    if (v === null || typeof v !== "object" || Array.isArray(v)) return v;
    const trie: Record<string, unknown> = {};
    for (const cle of Object.keys(v).sort()) trie[cle] = (v as Record<string, unknown>)[cle];
    return trie;
  });
}
