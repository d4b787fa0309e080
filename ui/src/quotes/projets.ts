// Host commands on quotes: the repository and the totals the quote list shows.
import { invoke } from "../bridge";
import type { Client, Devis, Engin, Materiau, MaterielReutilisable, Parametres, TotauxDevis } from "../core/records";

export const CANAL_TOMBSTONES = "merovak:projet-tombstones";

export const listerProjets = () => invoke<Devis[]>("repo/projets/list");
export const lireProjet = (id: string) => invoke<Devis | null>("repo/projets/get", { id });
/** Merges field by field with the stored quote: a key given as null clears that field. */
export const upsertProjet = (devis: Partial<Devis> | Record<string, unknown>) => invoke<Devis>("repo/projets/upsert", { devis });
export const supprimerProjet = (id: string) => invoke<null>("repo/projets/delete", { id });
export const lireParametres = () => invoke<Parametres>("repo/parametres/get");
export const upsertClient = (client: Partial<Client>) => invoke<Client>("repo/clients/upsert", { client });

/** Totals the host computes for a quote it holds (the open editor's working copy, else the stored one). */
export const totauxProjet = (projetId: string) => invoke<TotauxDevis>("pricing/totauxDevis", { projetId });

export interface ContexteChiffrage {
  materiaux: Materiau[];
  engins: Engin[];
  materielsReutilisables: MaterielReutilisable[];
}
