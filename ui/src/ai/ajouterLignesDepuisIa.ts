// The editor action that receives the assistant's priced lines: the editing session inserts each as a
// price line at the insertion point (a lot is created when the quote has none), prices and renumbers.
import type { LigneDevis } from "../core/records";
import type { CycleDevis } from "../quotes/editeur/useCycleDevis";

export async function ajouterLignesDepuisIa(cycle: CycleDevis, nouvelles: LigneDevis[]): Promise<void> {
  if (nouvelles.length === 0) return;
  await cycle.envoyer({ op: "insererLignes", lignes: nouvelles });
}
