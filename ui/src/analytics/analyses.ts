// Host commands of the dashboard and the trends: every figure is computed by the host.
import { invoke } from "../bridge";

export interface ComptesStatuts {
  brouillon: number;
  envoye: number;
  accepte: number;
  refuse: number;
  facture: number;
}

export interface DevisRecent {
  id: string;
  nom_chantier: string;
  numero: string;
  statut: string;
  total_vente_ht: number;
  marge_pct: number;
}

export interface PremiersPas {
  parametres: boolean;
  materiaux: boolean;
  ouvrages: boolean;
  devis: boolean;
  /** Steps done, 0 to 4. */
  faits: number;
}

export interface TableauDeBord {
  volume_devis: number;
  marge_brute: number;
  nb_ouvrages: number;
  nb_materiaux: number;
  nb_engins: number;
  nb_materiels: number;
  nb_clients: number;
  nb_devis: number;
  statuts: ComptesStatuts;
  derniers_devis: DevisRecent[];
  premiers_pas: PremiersPas;
}

export interface StatistiquesGlobales {
  acceptance_rate: number;
  volume: number;
  marge_moyenne: number;
  ecart_moyen: number;
  statuts: ComptesStatuts;
  total: number;
  gagnes: number;
  decides: number;
}

export interface StatistiquesOuvrage {
  ouvrage_id: string;
  nom: string;
  count_devis: number;
  prix_moyen: number;
  prix_min: number;
  prix_max: number;
  prix_median: number;
  acceptance_rate: number;
  marge_moyenne: number;
  ecart_moyen: number;
  evolution_30j_pct: number;
}

export interface Repartition {
  cle: string;
  count: number;
  prix_moyen: number;
  prix_median: number;
  acceptance_rate: number;
  marge_moyenne: number;
}

export type NiveauInsight = "info" | "attention" | "critique";

export interface Insight {
  niveau: NiveauInsight;
  title: string;
  detail: string;
}

export interface Tendances {
  global: StatistiquesGlobales;
  ouvrages: StatistiquesOuvrage[];
  parRegion: Repartition[];
  parSegment: Repartition[];
  parSaison: Repartition[];
  insights: Insight[];
}

export interface PointMensuel {
  mois: string;
  prix_moyen: number;
  count: number;
}

export interface TranchePrix {
  label: string;
  count: number;
  acceptes: number;
  refuses: number;
  acceptance_rate: number;
}

/** The tables whose changes move the figures. */
export const TABLES_TABLEAU_DE_BORD = [
  "projets",
  "parametres",
  "ouvrages",
  "materiaux",
  "engins",
  "materiels_reutilisables",
  "clients",
] as const;

export const lireTableauDeBord = () => invoke<TableauDeBord>("analyses/tableauDeBord");
export const lireTendances = () => invoke<Tendances>("analyses/tendances");
export const lireSerieMensuelle = (ouvrageId: string) =>
  invoke<PointMensuel[]>("analyses/serieMensuelle", { ouvrageId });
export const lireTranchesPrix = (ouvrageId: string) => invoke<TranchePrix[]>("analyses/tranchesPrix", { ouvrageId });
