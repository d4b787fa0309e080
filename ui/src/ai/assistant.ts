// The quote assistant's host commands. The page keeps the proposals; every figure in them (site
// quantity, match, recipe, amounts) and every line comes from the host.
import { invoke } from "../bridge";
import type { Composant, LigneDevis, Ouvrage } from "../core/records";
import type { Patch } from "../quotes/editeur/session";
import type { ReglagesIa } from "./ia";

export interface ComposantSuggere {
  type: string;
  designation: string;
  mots_cles: string[];
  quantite: number;
  unite: string;
}

export interface IntentionChiffrage {
  type_action: string;
  description_libre: string;
  mots_cles: string[];
  quantite?: number;
  unite?: string;
  dimensions?: Record<string, unknown>;
  piece?: string;
  categorie?: string;
  confiance: number;
  composants_suggeres?: ComposantSuggere[];
  /** Points to check the host found in the analysis (a dimension it ignored). */
  avertissements?: string[];
}

export interface Article {
  id: string;
  nom: string;
  unite?: string;
}

export interface ComposantResolu {
  composant: Composant;
  matchCatalogue?: Article;
  score: number;
  candidats: { article: Article; score: number }[];
  nonResolu: boolean;
  /** The catalogue sells the article in a unit the recipe's quantity cannot be turned into. */
  avertissementUnite?: string;
  /** Host figures for display. */
  montant: number;
  prixUnitaire: number;
}

export interface BilanRecette {
  composants: ComposantResolu[];
  ds_estime: number;
  count_non_resolus: number;
  warnings: string[];
}

export interface SaisieManuelle {
  designation: string;
  unite: string;
  prix_vente_unitaire_ht: number;
  heures_mo: number;
  cout_materiaux: number;
  ajouter_au_catalogue: boolean;
}

export type ModeProposition = "recette" | "catalogue" | "manuel";

export interface PropositionIa {
  id: string;
  intention: IntentionChiffrage;
  ouvrage?: Ouvrage;
  candidats: Ouvrage[];
  recette?: BilanRecette;
  composantsEffectifs: ComposantSuggere[];
  sourceRecette: "catalogue" | "referentiel";
  selectionne: boolean;
  mode: ModeProposition;
  manuel: SaisieManuelle;
  recetteOuverte: boolean;
  garder_catalogue: boolean;
}

export const assistant = {
  analyser: (description: string, reglages?: ReglagesIa) =>
    invoke<{ resume: string; propositions: PropositionIa[] }>("assistant/analyser", { description, reglages }),
  choisirArticle: (proposition: PropositionIa, rang: number, id: string) =>
    invoke<PropositionIa>("assistant/choisirArticle", { proposition, rang, id }),
  modifierComposant: (proposition: PropositionIa, rang: number, champs: { quantite?: number; unite?: string }) =>
    invoke<PropositionIa>("assistant/modifierComposant", { proposition, rang, ...champs }),
  modifierUnite: (proposition: PropositionIa, unite: string) =>
    invoke<PropositionIa>("assistant/modifierUnite", { proposition, unite }),
  modifierQuantite: (proposition: PropositionIa, quantite: number) =>
    invoke<PropositionIa>("assistant/modifierQuantite", { proposition, quantite }),
  choisirOuvrage: (proposition: PropositionIa, id: string) =>
    invoke<PropositionIa>("assistant/choisirOuvrage", { proposition, id }),
  /** Inserted into the quote's editing session by the host; the answer carries its patch. */
  ajouterAuDevis: (propositions: PropositionIa[], projetId: string) =>
    invoke<{ lignes: LigneDevis[]; patch: Patch }>("assistant/ajouterAuDevis", { propositions, projetId }),
};
