// Machines through the host's repository.
import { invoke } from "../../bridge";
import { nouvelIdentifiant, type EnginCatalogue } from "../types";

export function listerEngins(): Promise<EnginCatalogue[]> {
  return invoke<EnginCatalogue[]>("repo/engins/list");
}

/** The host's blank machine, with its identifier and creation time given now. */
export async function nouvelEngin(): Promise<EnginCatalogue> {
  const vide = await invoke<EnginCatalogue>("pricing/enginVide");
  return { ...vide, id: nouvelIdentifiant(), cree_le: Date.now() };
}

export function enregistrerEngin(engin: EnginCatalogue): Promise<EnginCatalogue> {
  return invoke<EnginCatalogue>("repo/engins/upsert", { engin });
}

/** Deletes at once; a refusal of the host rejects, for the row to show it. */
export function supprimerEngin(e: EnginCatalogue): Promise<void> {
  return invoke("repo/engins/delete", { id: e.id }).then(() => undefined);
}
