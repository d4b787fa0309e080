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

/** Deletes at once; a failure only reaches the console. */
export function supprimerMateriel(m: MaterielCatalogue): void {
  invoke("repo/materiels_reutilisables/delete", { id: m.id }).catch((e: unknown) =>
    console.error("[merovak] Échec suppression matériel", e),
  );
}
