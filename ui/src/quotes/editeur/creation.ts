// Creating a new quote is one shared task: the page may mount twice (strict mode, a quick second
// visit), and every request made while it runs or shortly after it settled gets the same quote.
import type { Devis } from "../../core/records";

export const FENETRE_PARTAGE_MS = 500;

let tache: { promesse: Promise<Devis>; finLe: number | null } | null = null;

export function creationPartagee(creer: () => Promise<Devis>): Promise<Devis> {
  if (tache && (tache.finLe === null || Date.now() - tache.finLe < FENETRE_PARTAGE_MS)) return tache.promesse;
  const t: { promesse: Promise<Devis>; finLe: number | null } = { promesse: creer(), finLe: null };
  const fin = () => {
    t.finLe = Date.now();
  };
  t.promesse.then(fin, fin);
  tache = t;
  return t.promesse;
}
