import type { Ref } from "react";
import type { LigneDevis } from "../../core/records";
import type { FiguresLigne, Rangee } from "../editeur/session";
import type { CategorieDevis } from "./commandes";
import type { ActionsLignes, Animation } from "./useActionsLignes";

export type Vue = "simple" | "complet";

export interface Glisser {
  debut: (id: string) => void;
  deposer: (cible: string) => void;
}

/** What every row of the table receives; all of it stable between keystrokes elsewhere. */
export interface ProprietesRangee {
  /** The line as the host priced it (with the text typed since, not yet acknowledged). */
  ligne: LigneDevis;
  /** Its figures from the host: per-unit amounts, hours, branch subtotals, catalogue link. */
  figures: FiguresLigne;
  /** Its place in the tree: depth, colour, indentation, move buttons. */
  rangee: Rangee;
  ouverte: boolean;
  recetteOuverte: boolean;
  animation: Animation | undefined;
  categories: CategorieDevis[];
  vue: Vue;
  actions: ActionsLignes;
  glisser: Glisser;
  /** Measured by the virtualiser. */
  ref?: Ref<HTMLTableRowElement>;
  "data-index"?: number;
}
