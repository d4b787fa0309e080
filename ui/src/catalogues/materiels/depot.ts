// Reusable tools through the host's repository.
import { invoke } from "../../bridge";
import { nouvelIdentifiant, type MaterielCatalogue } from "../types";

export function listerMateriels(): Promise<MaterielCatalogue[]> {
  return invoke<MaterielCatalogue[]>("repo/materiels_reutilisables/list");
}

/** A blank tool with its identifier and creation time given now. */
export function nouveauMateriel(): MaterielCatalogue {
  return { id: nouvelIdentifiant(), nom: "", cout_achat_ht: 0, cree_le: Date.now() };
}

export function enregistrerMateriel(materiel: MaterielCatalogue): Promise<MaterielCatalogue> {
  return invoke<MaterielCatalogue>("repo/materiels_reutilisables/upsert", { materiel });
}

/** Deletes at once; a refusal of the host rejects, for the row to show it. */
export function supprimerMateriel(m: MaterielCatalogue): Promise<void> {
  return invoke("repo/materiels_reutilisables/delete", { id: m.id }).then(() => undefined);
}
