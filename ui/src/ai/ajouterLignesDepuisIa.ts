// "Ajouter au devis" of the assistant: the host prices the selected proposals and inserts the lines
// into the quote's editing session itself (at the insertion point, a lot created when the quote has
// none); the page takes the patch at once, then unfolds the new lines' parents so they are in view.
// The edits this page sent before reach the host first; a refusal reaches the caller.
import { nouvellesEtParents } from "../quotes/editeur/session";
import type { CycleDevis } from "../quotes/editeur/useCycleDevis";
import { assistant, type PropositionIa } from "./assistant";

export type CibleAssistant = Pick<CycleDevis, "synchroniser" | "setOuvertes"> & {
  projetId: string;
  source: { prendrePatch: (p: Parameters<typeof nouvellesEtParents>[0]) => void } | null;
};

export async function ajouterPropositionsAuDevis(cible: CibleAssistant, propositions: PropositionIa[]): Promise<void> {
  await cible.synchroniser();
  const { patch } = await assistant.ajouterAuDevis(propositions, cible.projetId);
  cible.source?.prendrePatch(patch);
  const aOuvrir = nouvellesEtParents(patch);
  cible.setOuvertes((o) => new Set([...o, ...aOuvrir]));
}
