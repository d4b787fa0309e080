// The verdict choices of a quote's attached points, and which suggestions are not attached yet. A point
// is identified by its annex and its number, so the same number in two annexes are two points; the
// host attaches, detaches and judges them (session operations `attacherPoints`, `retirerPoint`,
// `verdictPoint`).
import type { PointConformite } from "../core/records";

export const VERDICTS: readonly { code: string; libelle: string }[] = [
  { code: "a_verifier", libelle: "À vérifier" },
  { code: "OUI", libelle: "Conforme (OUI)" },
  { code: "NON", libelle: "Non conforme (NON)" },
  { code: "SANS_OBJET", libelle: "Sans objet" },
  { code: "REGLEMENTAIRE", libelle: "Réglementaire" },
  { code: "NON_REGLEMENTAIRE", libelle: "Non réglementaire" },
];

const memePoint = (a: PointConformite, b: PointConformite) => a.accat === b.accat && a.numero === b.numero;

/** Suggestions that are not attached yet. */
export function nonAttaches(suggestions: PointConformite[], attaches: PointConformite[]): PointConformite[] {
  return suggestions.filter((s) => !attaches.some((a) => memePoint(a, s)));
}
