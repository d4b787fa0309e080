// The corpus lab's data: one host command per seed, the candidate indicators, and their locally
// stored selection.
import { chargerPrefs, ecrirePref, invoke, lirePref } from "../bridge";

export interface GroupeTravaux {
  designation: string;
  occurrences: number;
  sumQuantite: number;
  minPuHt: number;
  maxPuHt: number;
  avgPuHt: number;
  sumVenteHt: number;
  avecRecette: number;
}

export interface EcartPvDs {
  devisId: string;
  numero: string;
  ligneId: string;
  designation: string;
  unite: string;
  quantite: number;
  dsUnitaire: number;
  puVenteHt: number;
  ecartPuVsDs: number;
  ratioPvSurDs?: number;
}

export interface Indicateurs {
  prixAchatMoyen: number;
  puLigneMoyen: number;
  lignesAvecRecette: number;
  ratioMoyen?: number;
  venteTotale: number;
  nbLignes: number;
}

export interface SelectionCorpus {
  indicateurs: Indicateurs;
  catalogueTravaux: GroupeTravaux[];
  ecartsPvDs: EcartPvDs[];
}

export interface ResumeInstance {
  instance: number;
  entreprise: string;
  fc_pct?: number;
  devis: number;
  lignes: number;
  materiaux: number;
  clients: number;
  avecRecette: number;
  vente_ht: number;
}

export interface MateriauCorpus {
  instance: number;
  id: string;
  ref?: string;
  nom: string;
  unite: string;
  prix_achat_ht: number;
  fournisseur?: string;
}

export interface Laboratoire {
  seed: number;
  statistiques: { tripleCount: number; companySettingsSubjectCount: number; issuedByCompanyCount: number };
  instances: ResumeInstance[];
  totaux: { devis: number; lignes: number; materiaux: number; libellesUniques: number };
  avertissements: string[];
  materiaux: MateriauCorpus[];
  global: SelectionCorpus;
  parInstance: SelectionCorpus[];
}

export function genererCorpus(seed: number): Promise<Laboratoire> {
  return invoke<Laboratoire>("interne/genererCorpus", { seed });
}

export interface InsightCandidat {
  id: string;
  libelle: string;
  description: string;
  indice: string;
}

export const INSIGHTS_CANDIDATS: readonly InsightCandidat[] = [
  {
    id: "top_travaux_volume",
    libelle: "Travaux les plus fréquents",
    description: "Les libellés de travaux qui reviennent le plus dans les devis, avec leurs volumes.",
    indice: "« Ce que chiffrent le plus les entreprises comme la vôtre ce mois-ci. »",
  },
  {
    id: "dispersion_pu_travaux",
    libelle: "Dispersion des prix unitaires",
    description: "L’écart entre prix unitaires minimum, moyen et maximum pour un même travail.",
    indice: "« Votre prix est dans la fourchette basse / haute du marché. »",
  },
  {
    id: "panier_materiau_region",
    libelle: "Panier matériaux & régions",
    description: "Le prix d’achat moyen des matériaux courants, par région.",
    indice: "« Vos achats de matériaux sont plus chers que la moyenne régionale. »",
  },
  {
    id: "ecart_pv_ds",
    libelle: "Marge structurelle (P.V. vs D.S.)",
    description: "Le rapport entre prix de vente et déboursé sec sur les lignes chiffrées par recette.",
    indice: "« Votre coefficient sur la plomberie est inférieur à celui de vos pairs. »",
  },
  {
    id: "coef_k_segment",
    libelle: "Coefficient K par segment",
    description: "Le coefficient de vente moyen selon le type de client (particulier, entreprise, collectivité, syndic).",
    indice: "« Les collectivités acceptent en moyenne un K plus bas. »",
  },
  {
    id: "benchmark_fc_regional",
    libelle: "Benchmark frais de chantier (F.C.)",
    description: "Le taux de frais de chantier appliqué par les entreprises, comparé par région.",
    indice: "« Vos frais de chantier sont au-dessus de la médiane de votre région. »",
  },
  {
    id: "tendance_saisonniere",
    libelle: "Saisonnalité des devis",
    description: "Le volume et l’acceptation des devis selon la saison.",
    indice: "« Le printemps est votre meilleure période : préparez vos relances. »",
  },
  {
    id: "mix_client_pro",
    libelle: "Mix clients (particulier / pro / collectivité)",
    description: "La part de chaque type de client dans le chiffre d’affaires des devis.",
    indice: "« Votre activité dépend à 80 % des particuliers. »",
  },
];

export const CLE_PREFS_INSIGHTS = "merovak_interne_insight_prefs";
export type PrefsInsights = Record<string, boolean>;

/** The stored selection; missing or unreadable content counts as none ticked. */
export async function lirePrefsInsights(): Promise<PrefsInsights> {
  await chargerPrefs();
  try {
    const valeur: unknown = JSON.parse(lirePref(CLE_PREFS_INSIGHTS) ?? "{}");
    if (!valeur || typeof valeur !== "object" || Array.isArray(valeur)) return {};
    return Object.fromEntries(Object.entries(valeur).filter(([, v]) => typeof v === "boolean")) as PrefsInsights;
  } catch {
    return {};
  }
}

export function ecrirePrefsInsights(prefs: PrefsInsights): Promise<void> {
  return ecrirePref(CLE_PREFS_INSIGHTS, JSON.stringify(prefs));
}
