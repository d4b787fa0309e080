// Host commands on quotes: the repository and the pricing operations the quote pages need.
import { invoke } from "../bridge";
import type {
  BesoinMateriau,
  Client,
  Devis,
  Engin,
  LigneDevis,
  Materiau,
  MaterielReutilisable,
  Parametres,
  ParametresMarge,
  TotauxDevis,
} from "../core/records";

export const CANAL_TOMBSTONES = "merovak:projet-tombstones";

export const listerProjets = () => invoke<Devis[]>("repo/projets/list");
export const lireProjet = (id: string) => invoke<Devis | null>("repo/projets/get", { id });
/** Merges field by field with the stored quote: a key given as null clears that field. */
export const upsertProjet = (devis: Partial<Devis> | Record<string, unknown>) => invoke<Devis>("repo/projets/upsert", { devis });
export const supprimerProjet = (id: string) => invoke<null>("repo/projets/delete", { id });
export const lireParametres = () => invoke<Parametres>("repo/parametres/get");
export const upsertClient = (client: Partial<Client>) => invoke<Client>("repo/clients/upsert", { client });

export const totauxDevis = (devis: Devis, materiaux: Materiau[], parametres: Parametres) =>
  invoke<TotauxDevis>("pricing/totauxDevis", { devis, materiaux, parametres });

export const parametresEffectifs = (parametres: Parametres, surcharges: ParametresMarge | undefined) =>
  invoke<Parametres>("pricing/parametresEffectifs", surcharges ? { parametres, surcharges } : { parametres });

export interface ContexteChiffrage {
  materiaux: Materiau[];
  engins: Engin[];
  materielsReutilisables: MaterielReutilisable[];
}

export const rechiffrerLignes = (lignes: LigneDevis[], parametres: Parametres, ctx: ContexteChiffrage) =>
  invoke<LigneDevis[]>("pricing/rechiffrerLignes", {
    lignes,
    parametres,
    materiaux: ctx.materiaux,
    engins: ctx.engins,
    materielsReutilisables: ctx.materielsReutilisables,
  });

export const besoinsMateriaux = (devis: Devis, materiaux: Materiau[]) =>
  invoke<BesoinMateriau[]>("pricing/besoinsMateriaux", { devis, materiaux });

export const tauxTvaDevis = (devis: Devis, parametres: Parametres) =>
  invoke<number>("pricing/tauxTvaDevis", { devis, parametres });

export const normaliserLots = (lignes: LigneDevis[], tva: number) =>
  invoke<LigneDevis[]>("quotes/normaliserLots", { lignes, tva });

/** Re-prices every line under the quote's effective settings. */
export async function rechiffrerDevis(devis: Devis, parametres: Parametres, ctx: ContexteChiffrage): Promise<LigneDevis[]> {
  const effectifs = await parametresEffectifs(parametres, devis.pricing);
  return rechiffrerLignes(devis.lignes, effectifs, ctx);
}
