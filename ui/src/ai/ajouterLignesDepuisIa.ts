// The editor action that receives the assistant's priced lines: the editing session inserts each as a
// price line at the insertion point (a lot is created when the quote has none), prices and renumbers;
// the page then unfolds their parents and any lot made for them, so the lines are in view.
import type { LigneDevis } from "../core/records";
import { nouvellesEtParents } from "../quotes/editeur/session";
import type { CycleDevis } from "../quotes/editeur/useCycleDevis";

export async function ajouterLignesDepuisIa(
  cycle: Pick<CycleDevis, "envoyer" | "setOuvertes">,
  nouvelles: LigneDevis[],
): Promise<void> {
  if (nouvelles.length === 0) return;
  const patch = await cycle.envoyer({ op: "insererLignes", lignes: nouvelles });
  if (!patch) return;
  const aOuvrir = nouvellesEtParents(patch);
  cycle.setOuvertes((o) => new Set([...o, ...aOuvrir]));
}
