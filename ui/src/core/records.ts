// JSON forms of the domain records as the host answers them. Optional fields are absent, never
// null; fields this interface does not read yet pass through untouched.

export type Horodatage = number;

export interface ParametresMarge {
  frais_chantier_pct?: number;
  frais_operation_pct?: number;
  frais_generaux_pct?: number;
  benefice_aleas_pct?: number;
}

export interface Parametres {
  id: number;
  region?: string;
  taux_horaire_moyen?: number;
  taux_tva_defaut?: number;
  frais_chantier_pct_defaut?: number;
  frais_operation_pct_defaut?: number;
  frais_generaux_pct_defaut?: number;
  benefice_aleas_pct_defaut?: number;
  [champ: string]: unknown;
}

export interface Client {
  id: string;
  nom: string;
  type_client?: string;
  region?: string;
  cree_le?: Horodatage;
  [champ: string]: unknown;
}

export interface ClientSnapshot {
  id?: string;
  nom: string;
  type_client?: string;
  region?: string;
  [champ: string]: unknown;
}

export interface Materiau {
  id: string;
  nom?: string;
  ref?: string;
  unite?: string;
  prix_achat_ht?: number;
  tags?: string[];
  [champ: string]: unknown;
}

export interface Engin {
  id: string;
  nom?: string;
  [champ: string]: unknown;
}

export interface MaterielReutilisable {
  id: string;
  nom?: string;
  [champ: string]: unknown;
}

export interface Composant {
  type?: string;
  nom?: string;
  unite?: string;
  quantite?: number;
  /** The catalogue material of a `materiau` component. */
  ref_id?: string;
  [champ: string]: unknown;
}

export interface Ouvrage {
  id: string;
  nom?: string;
  composants?: Composant[];
  [champ: string]: unknown;
}

export interface ManuelDs {
  cout_matieres_ht: number;
  cout_main_oeuvre_ht: number;
  cout_materiel_ht: number;
  cout_sous_traitance_ht?: number;
}

export interface PrixDecompose {
  "deboursé_sec"?: number;
  prix_vente_ht?: number;
  coefficient_k?: number;
  [champ: string]: unknown;
}

export interface LigneDevis {
  id: string;
  designation: string;
  unite: string;
  quantite: number;
  prix_unitaire_ht: number;
  tva: number;
  ordre: number;
  type_ligne?: string;
  numero?: string;
  ligne_parent_id?: string;
  ouvrage_id?: string;
  ouvrage_snapshot?: Ouvrage;
  manuel_recette?: Composant[];
  manuel_ds?: ManuelDs;
  prix_decompose?: PrixDecompose;
  cout_unitaire_ht?: number;
  [champ: string]: unknown;
}

/** An accessibility point attached to a quote; its identity is (`accat`, `numero`). */
export interface PointConformite {
  accat: string;
  numero: string;
  description: string;
  article: string;
  type: "Article" | "Commentaire";
  evaluation: string;
  triggered_by_ligne_id?: string;
  score: number;
}

export interface Devis {
  id: string;
  numero: string;
  nom_chantier: string;
  statut: string;
  cree_le: Horodatage;
  modifie_le: Horodatage;
  validite_jours: number;
  remise_globale_pct: number;
  lignes: LigneDevis[];
  client_id?: string;
  /** A copy of the client frozen on the quote; stored without its `id`. */
  client_snapshot?: ClientSnapshot;
  region?: string;
  type_client?: string;
  saison?: string;
  tva_pct?: number;
  pricing?: ParametresMarge;
  prix_facture_ht?: number;
  heures_reelles?: number;
  cout_materiaux_reel_ht?: number;
  ecart_prix_pct?: number;
  ecart_heures_pct?: number;
  date_envoi?: Horodatage;
  date_acceptation?: Horodatage;
  date_facturation?: Horodatage;
  notes?: string;
  conformite_points?: PointConformite[];
  [champ: string]: unknown;
}

export interface TotauxDevis {
  total_cout_ht: number;
  total_frais_chantier: number;
  total_overhead: number;
  total_benefice_aleas: number;
  total_pv_ht: number;
  total_vente_ht: number;
  total_vente_tva: number;
  total_vente_ttc: number;
  marge_brute_ht: number;
  marge_pct: number;
  heures_main_oeuvre: number;
  cout_materiaux_ht: number;
}

export interface BesoinMateriau {
  materiau_id?: string;
  nom: string;
  unite: string;
  quantite: number;
  prix_unitaire_ht: number;
  total_ht: number;
  fournisseur?: string;
}
