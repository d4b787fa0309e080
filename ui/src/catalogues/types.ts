// The catalogue records with the fields their pages edit.
import type { Client, Engin, Materiau, MaterielReutilisable } from "../core/records";

export interface MateriauCatalogue extends Materiau {
  nom: string;
  unite: string;
  prix_achat_ht: number;
  description?: string;
  fournisseur?: string;
  frais_transport_pct?: number;
  frais_manutention_pct?: number;
  pertes_pct?: number;
  cree_le?: number;
}

export type Propriete = "entreprise" | "location";
export type FamilleEngin = "camion" | "engin_chantier" | "levage" | "autre";
export type ModeFacturation = "jour" | "heure" | "rotation";

export interface EnginCatalogue extends Engin {
  nom: string;
  propriete: Propriete;
  famille: FamilleEngin;
  mode_facturation: ModeFacturation;
  unite: string;
  cout_unitaire_ht: number;
  fournisseur_label?: string;
  amortissement_mensuel_ht?: number;
  jours_ouvrables_mois?: number;
  rotations_jour_reference?: number;
  description?: string;
  cree_le?: number;
}

export interface MaterielCatalogue extends MaterielReutilisable {
  nom: string;
  cout_achat_ht: number;
  description?: string;
  fournisseur?: string;
  duree_vie_annees?: number;
  nombre_utilisations?: number;
  cree_le?: number;
}

export interface ClientCatalogue extends Client {
  telephone?: string;
  email?: string;
  adresse?: string;
  notes?: string;
  siret?: string;
}

/** A copy of `record` with `champ` set, or without it when `valeur` is undefined. */
export function avecChamp<T extends object, K extends keyof T>(record: T, champ: K, valeur: T[K] | undefined): T {
  const copie = { ...record };
  if (valeur === undefined) delete copie[champ];
  else copie[champ] = valeur;
  return copie;
}

/** A fresh random record identifier. */
export function nouvelIdentifiant(): string {
  return crypto.randomUUID();
}
