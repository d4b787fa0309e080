// The editor action that receives the assistant's priced lines: each goes into the lot the host
// picks (created when the quote has none), as a price line with the next order; one renumbering.
import type { LigneDevis } from "../core/records";
import { tauxTvaDevis } from "../quotes/projets";
import { quotes } from "../quotes/lignes/commandes";
import type { CycleDevis } from "../quotes/editeur/useCycleDevis";

export async function ajouterLignesDepuisIa(cycle: CycleDevis, nouvelles: LigneDevis[]): Promise<void> {
  const courant = cycle.projetRef.current;
  const params = cycle.catalogue.params;
  if (!courant || !params || nouvelles.length === 0) return;
  const tva = await tauxTvaDevis(courant, params);
  let lignes = courant.lignes;
  const ouvrir = new Set<string>();
  for (const nouvelle of nouvelles) {
    const r = await quotes.assurerLot(lignes, tva);
    lignes = r.lignes;
    if (!r.parentInsertion) continue;
    ouvrir.add(r.parentInsertion);
    if (r.lotCree) ouvrir.add(r.lotCree);
    const ordre = await quotes.ordreSuivant(lignes);
    lignes = [...lignes, { ...nouvelle, type_ligne: "prestation", ligne_parent_id: r.parentInsertion, ordre }];
  }
  const renumerotees = await quotes.renumeroter(lignes);
  cycle.setProjet((p) => ({ ...p, lignes: renumerotees }));
  cycle.setOuvertes((o) => new Set([...o, ...ouvrir]));
}
