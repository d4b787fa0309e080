import { Pencil, Trash2 } from "lucide-react";
import { CLASSE_BOUTON_ICONE } from "../ui/styles";

/** The edit and delete buttons closing a catalogue row. */
export function ActionsLigne({ onModifier, onSupprimer }: { onModifier: () => void; onSupprimer: () => void }) {
  return (
    <div className="flex justify-end gap-1">
      <button type="button" title="Modifier" aria-label="Modifier" onClick={onModifier} className={CLASSE_BOUTON_ICONE}>
        <Pencil size={16} aria-hidden="true" />
      </button>
      <button
        type="button"
        title="Supprimer"
        aria-label="Supprimer"
        onClick={onSupprimer}
        className={`${CLASSE_BOUTON_ICONE} hover:text-red-600`}
      >
        <Trash2 size={16} aria-hidden="true" />
      </button>
    </div>
  );
}
