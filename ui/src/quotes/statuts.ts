import { useEffect, useState } from "react";
import { invoke } from "../bridge";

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

export interface ListesDevis {
  regions: string[];
  typesClient: { code: string; libelle: string }[];
}

const VIDES: ListesDevis = { regions: [], typesClient: [] };
let listes: Promise<ListesDevis> | null = null;

/** The regions and client types the host stores, asked once per page. */
export function useListesDevis(): ListesDevis {
  const [l, setL] = useState<ListesDevis>(VIDES);
  useEffect(() => {
    let actif = true;
    if (!listes) {
      listes = invoke<ListesDevis>("sessions/listes");
      listes.catch(() => (listes = null));
    }
    listes.then((x) => actif && setL(x), () => {});
    return () => {
      actif = false;
    };
  }, []);
  return l;
}
