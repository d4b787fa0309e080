// Clients through the host's repository.
import { invoke } from "../../bridge";
import type { ClientCatalogue } from "../types";

/** A new client as the dialog opens it; the store gives it its identifier and time. */
export const NOUVEAU_CLIENT: ClientCatalogue = { id: "", nom: "", cree_le: 0 };

export function listerClients(): Promise<ClientCatalogue[]> {
  return invoke<ClientCatalogue[]>("repo/clients/list");
}

/** A new client goes without `id` and `cree_le`, which the store assigns. */
export function enregistrerClient(c: ClientCatalogue): Promise<ClientCatalogue> {
  const { id, cree_le, ...reste } = c;
  return invoke<ClientCatalogue>("repo/clients/upsert", { client: id ? { ...reste, id, cree_le } : reste });
}

/** Deletes at once; a refusal of the host rejects, for the row to show it. */
export function supprimerClient(c: ClientCatalogue): Promise<void> {
  return invoke("repo/clients/delete", { id: c.id }).then(() => undefined);
}
