import type { Ref } from "react";
import type { LigneDevis } from "../../core/records";
import type { Arbre } from "./arbre";
import type { CategorieDevis } from "./commandes";
import type { ActionsLignes, Animation } from "./useActionsLignes";

export type Vue = "simple" | "complet";

export interface Glisser {
  debut: (id: string) => void;
  deposer: (cible: string) => void;
}

/** What every row of the table receives; all of it stable between keystrokes elsewhere. */
export interface ProprietesRangee {
  ligne: LigneDevis;
  /** The same line as priced on the deferred copy. */
  chiffree: LigneDevis | undefined;
  profondeur: number;
  nbEnfants: number;
  parentId: string | null;
  ouverte: boolean;
  recetteOuverte: boolean;
  animation: Animation | undefined;
  arbre: Arbre;
  arbreChiffre: Arbre | null;
  categories: CategorieDevis[];
  vue: Vue;
  tauxHoraire: number;
  actions: ActionsLignes;
  glisser: Glisser;
  /** Measured by the virtualiser. */
  ref?: Ref<HTMLTableRowElement>;
  "data-index"?: number;
}
