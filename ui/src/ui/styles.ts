// Tailwind classes shared by the forms and list pages.

export const CLASSE_CHAMP =
  "w-full rounded-md border border-slate-300 bg-white px-2.5 py-1.5 text-sm text-slate-900 focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500 disabled:bg-slate-50 disabled:text-slate-500";

export const CLASSE_LIBELLE = "mb-1 block text-xs font-medium text-slate-600";

export const CLASSE_BOUTON_PRINCIPAL =
  "inline-flex items-center justify-center gap-2 rounded-lg bg-blue-600 px-3.5 py-2 text-sm font-medium text-white hover:bg-blue-700 disabled:cursor-not-allowed disabled:opacity-50";

export const CLASSE_BOUTON_SECONDAIRE =
  "inline-flex items-center justify-center gap-2 rounded-lg border border-slate-300 bg-white px-3.5 py-2 text-sm font-medium text-slate-700 hover:bg-slate-50 disabled:cursor-not-allowed disabled:opacity-50";

export const CLASSE_BOUTON_ICONE =
  "inline-flex h-8 w-8 items-center justify-center rounded-md text-slate-500 hover:bg-slate-100 hover:text-slate-900";

export const CLASSE_TABLEAU = "w-full text-left text-sm";
export const CLASSE_ENTETE_COLONNE = "px-3 py-2 text-xs font-semibold uppercase tracking-wide text-slate-500";
export const CLASSE_CELLULE = "px-3 py-2 align-middle text-slate-700";
