// Quote statuses in display order, with their labels and colours.
export interface StatutDevis {
  code: string;
  libelle: string;
  /** Badge colours. */
  badge: string;
  /** Ring of the chosen chip. */
  anneau: string;
}

export const STATUTS_DEVIS: readonly StatutDevis[] = [
  { code: "brouillon", libelle: "Brouillon", badge: "bg-slate-100 text-slate-700", anneau: "ring-slate-400" },
  { code: "envoye", libelle: "Envoyé", badge: "bg-blue-100 text-blue-700", anneau: "ring-blue-500" },
  { code: "accepte", libelle: "Accepté", badge: "bg-emerald-100 text-emerald-700", anneau: "ring-emerald-500" },
  { code: "refuse", libelle: "Refusé", badge: "bg-red-100 text-red-700", anneau: "ring-red-500" },
  { code: "facture", libelle: "Facturé", badge: "bg-indigo-100 text-indigo-700", anneau: "ring-indigo-500" },
];

export const REGIONS: readonly string[] = [
  "Île-de-France",
  "Auvergne-Rhône-Alpes",
  "Hauts-de-France",
  "Provence-Alpes-Côte d'Azur",
  "Occitanie",
  "Nouvelle-Aquitaine",
  "Grand Est",
  "Pays de la Loire",
  "Bretagne",
  "Normandie",
  "Bourgogne-Franche-Comté",
  "Centre-Val de Loire",
  "Corse",
  "DOM-TOM",
  "Autre",
];

export const TYPES_CLIENT: readonly { code: string; libelle: string }[] = [
  { code: "particulier", libelle: "Particulier" },
  { code: "entreprise", libelle: "Entreprise" },
  { code: "collectivite", libelle: "Collectivité" },
  { code: "syndic", libelle: "Syndic" },
];
