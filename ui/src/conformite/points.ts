// Edits of a quote's attached points. A point is identified by its annex and its number, so the
// same number in two annexes are two points.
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

/** The attached list with the new suggestions added, each "à vérifier"; no point twice. */
export function attacher(attaches: PointConformite[], suggestions: PointConformite[]): PointConformite[] {
  const nouveaux = nonAttaches(suggestions, attaches).map((s) => ({ ...s, evaluation: "a_verifier" }));
  return [...attaches, ...nouveaux];
}

export function retirer(attaches: PointConformite[], point: PointConformite): PointConformite[] {
  return attaches.filter((a) => !memePoint(a, point));
}

export function changerVerdict(attaches: PointConformite[], point: PointConformite, evaluation: string): PointConformite[] {
  return attaches.map((a) => (memePoint(a, point) ? { ...a, evaluation } : a));
}
