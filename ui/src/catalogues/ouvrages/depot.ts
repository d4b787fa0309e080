// Work packages through the host: the repository, the starter catalogue, usage counts, prices and
// markup overrides computed on the host's own catalogue.
import { invoke } from "../../bridge";
import type { Composant, Ouvrage, PrixDecompose } from "../../core/records";

export interface OuvrageCatalogue extends Ouvrage {
  nom: string;
  unite: string;
  composants: Composant[];
  code?: string;
  description?: string;
  tags?: string[];
  pricing?: Record<string, number>;
  tva?: number;
  cree_le?: number;
}

export type CleMarge = "frais_chantier_pct" | "frais_operation_pct" | "frais_generaux_pct" | "benefice_aleas_pct";

export interface EtapeCalcul {
  id: string;
  label: string;
  relation?: string;
  formule: string;
  montant: number;
}

export interface Decomposition {
  prixDecompose: PrixDecompose & Record<string, number>;
  etapes: EtapeCalcul[];
  heures?: number;
}

export const listerOuvrages = () => invoke<OuvrageCatalogue[]>("repo/ouvrages/list");

/** A new package goes without `id` and `cree_le`: the repository gives both. */
export function enregistrerOuvrage(o: OuvrageCatalogue): Promise<OuvrageCatalogue> {
  const ouvrage: Partial<OuvrageCatalogue> = { ...o };
  if (!ouvrage.id) {
    delete ouvrage.id;
    delete ouvrage.cree_le;
  }
  return invoke<OuvrageCatalogue>("repo/ouvrages/upsert", { ouvrage });
}

/** Deletes at once; a refusal of the host rejects, for the row to show it. */
export function supprimerOuvrage(o: OuvrageCatalogue): Promise<void> {
  return invoke("repo/ouvrages/delete", { id: o.id }).then(() => undefined);
}

export const chargerCatalogueDemarrage = () =>
  invoke<{ ouvrages: number; materiaux: number }>("catalogues/chargerCatalogueDemarrage");
export const utilisationsOuvrage = (id: string) => invoke<number>("catalogues/utilisationsOuvrage", { id });
export const prixOuvrages = () => invoke<{ id: string; prixDecompose: PrixDecompose }[]>("catalogues/prixOuvrages");
export const decomposerOuvrage = (ouvrage: OuvrageCatalogue) => invoke<Decomposition>("catalogues/decomposerOuvrage", { ouvrage });
export const fixerSurchargeOuvrage = (ouvrage: OuvrageCatalogue, cle: CleMarge, valeur: number | null) =>
  invoke<OuvrageCatalogue>("catalogues/fixerSurchargeOuvrage", { ouvrage, cle, valeur });
// The catalogue page's filter (every field of the rule, accents kept); the pickers use the search index.
export const filtrerOuvrages = (texte: string) => invoke<OuvrageCatalogue[]>("catalogues/filtrerOuvrages", { texte });
export const ouvragesRecents = () => invoke<OuvrageCatalogue[]>("catalogues/ouvragesRecents");

export function ouvrageVide(): OuvrageCatalogue {
  return { id: "", nom: "", unite: "m2", composants: [], cree_le: 0 };
}

export const nouveauComposant = (type: string) => invoke<Composant>("pricing/nouveauComposant", { type });

/** The pickers' search: the host's catalogue index, best match first. */
export const rechercherOuvrages = (texte: string, limite = 50) =>
  invoke<OuvrageCatalogue[]>("recherche/rechercherOuvrages", { texte, limite });
