// Materials through the host's repository.
import { invoke } from "../../bridge";
import type { MateriauCatalogue } from "../types";

/** A new material as the dialog opens it; the store gives it its identifier and time. */
export const NOUVEAU_MATERIAU: MateriauCatalogue = { id: "", nom: "", unite: "u", prix_achat_ht: 0, cree_le: 0 };

const collation = new Intl.Collator("fr");

/** Every material, by name in French order. */
export function listerMateriaux(): Promise<MateriauCatalogue[]> {
  return invoke<MateriauCatalogue[]>("repo/materiaux/list").then((l) => l.sort((a, b) => collation.compare(a.nom, b.nom)));
}

/** Writes a material: a new one goes without `id` and `cree_le`, which the store assigns. */
export function enregistrerMateriau(m: MateriauCatalogue): Promise<MateriauCatalogue> {
  const { id, cree_le, ...reste } = m;
  return invoke<MateriauCatalogue>("repo/materiaux/upsert", { materiau: id ? { ...reste, id, cree_le } : reste });
}

/** Deletes at once; a refusal of the host rejects, for the row to show it. */
export function supprimerMateriau(m: MateriauCatalogue): Promise<void> {
  return invoke("repo/materiaux/delete", { id: m.id }).then(() => undefined);
}
