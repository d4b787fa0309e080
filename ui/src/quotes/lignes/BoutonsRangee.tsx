// "Haut", "Bas", "Suppr.": the move and delete buttons every row ends with.
import { memo } from "react";
import { ChevronDown, ChevronUp, Trash2 } from "lucide-react";
import type { Rangee } from "../editeur/session";
import type { ActionsLignes } from "./useActionsLignes";
import { BOUTON_ICONE_PETIT } from "./cellules";

export const BoutonsRangee = memo(function BoutonsRangee({ id, rangee, actions }: { id: string; rangee: Rangee; actions: ActionsLignes }) {
  return (
    <span className="inline-flex items-center gap-0.5" role="group">
      <button type="button" aria-label="Monter la ligne" title="Haut" disabled={!rangee.peutMonter} onClick={() => actions.monterLigne(id)} className={BOUTON_ICONE_PETIT}>
        <ChevronUp size={16} aria-hidden="true" />
      </button>
      <button type="button" aria-label="Descendre la ligne" title="Bas" disabled={!rangee.peutDescendre} onClick={() => actions.descendreLigne(id)} className={BOUTON_ICONE_PETIT}>
        <ChevronDown size={16} aria-hidden="true" />
      </button>
      <button type="button" aria-label="Supprimer la ligne" title="Suppr." onClick={() => actions.supprimerLigne(id)} className={`${BOUTON_ICONE_PETIT} hover:text-red-600`}>
        <Trash2 size={16} aria-hidden="true" />
      </button>
    </span>
  );
});
