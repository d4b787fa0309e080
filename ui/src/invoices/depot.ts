// The invoice commands, typed once. Every figure comes from the host.
import { invoke, telecharger, type Telechargement } from "../bridge";

export type TypeFacture = "acompte" | "situation" | "solde" | "avoir";
export type StatutFacture = "brouillon" | "emise" | "payee" | "annulee_par_avoir";

export interface LigneFacture {
  id: string;
  designation: string;
  montant_ht: number;
  avancement_pct?: number;
  avancement_precedent_pct?: number;
}

export interface Facture {
  id: string;
  numero?: string;
  type: TypeFacture;
  statut: StatutFacture;
  projet_id: string;
  numero_devis?: string;
  nom_chantier?: string;
  client_snapshot?: { nom: string };
  date_emission?: number;
  date_echeance?: number;
  total_ht: number;
  total_tva: number;
  total_ttc: number;
  retenue_garantie: number;
  net_a_payer: number;
  lignes: LigneFacture[];
  /** What was paid and what remains to pay, credit notes deducted (the host's figures). */
  montant_paye: number;
  reste_a_payer: number;
  etat_paiement?: EtatPaiement;
  /** The host's rules: a payment, a credit note may be recorded on it. */
  payable: boolean;
  creditable: boolean;
  en_retard?: boolean;
  /** A draft whose quote changed since: the host refuses to issue it. */
  perime?: boolean;
}

export interface AvancementLigne {
  ligneId: string;
  designation: string;
  montant_ht: number;
  precedent_pct: number;
}

export interface TableauFactures {
  factures: Facture[];
  total_facture_ttc: number;
  reste_a_encaisser: number;
}

export interface DemandeFacture {
  projetId: string;
  type: Exclude<TypeFacture, "avoir">;
  pourcentage?: number;
  montantTtc?: number;
  avancements?: Record<string, number>;
  retenueGarantiePct?: number;
  autoliquidation?: boolean;
  deductionAcomptes?: "prorata" | "totale";
}

export const LIBELLES_TYPE: Record<TypeFacture, string> = {
  acompte: "Acompte",
  situation: "Situation",
  solde: "Solde",
  avoir: "Avoir",
};
export const LIBELLES_STATUT: Record<StatutFacture, string> = {
  brouillon: "Brouillon",
  emise: "Émise",
  payee: "Payée",
  annulee_par_avoir: "Annulée par avoir",
};

export const creerFacture = (d: DemandeFacture) => invoke<Facture>("factures/creerDepuisDevis", { ...d });
export const emettreFacture = (id: string) => invoke<Facture>("factures/emettre", { id });
export const supprimerBrouillon = (id: string) => invoke<null>("factures/supprimerBrouillon", { id });
export const listerFactures = (projetId: string) => invoke<Facture[]>("factures/list", { projetId });
export const avancementsDevis = (projetId: string) => invoke<AvancementLigne[]>("factures/avancements", { projetId });
export const tableauFactures = (filtres: { statut?: StatutFacture; enRetard?: boolean }) =>
  invoke<TableauFactures>("factures/tableau", filtres);
export const enregistrerPaiement = (id: string, date: number, montant: number) =>
  invoke<Facture>("factures/enregistrerPaiement", { id, date, montant });
export const creerAvoir = (factureId: string, motif: string, lignes?: { ligneId: string; montantHt: number }[]) =>
  invoke<Facture>("factures/creerAvoir", { factureId, motif, ...(lignes ? { lignes } : {}) });
export const telechargerFacture = (id: string): Promise<Telechargement> => telecharger("documents/facturePdf", { id });

export type EtatPaiement = "payee" | "partielle" | "a_encaisser";
export const LIBELLES_PAIEMENT: Record<EtatPaiement, string> = {
  payee: "Payée",
  partielle: "Partiellement payée",
  a_encaisser: "À encaisser",
};

export const dateFr = (ms: number | undefined) => (ms === undefined ? "—" : new Date(ms).toLocaleDateString("fr-FR"));
