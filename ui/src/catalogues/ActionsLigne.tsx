import { useState } from "react";
import { Pencil, Trash2 } from "lucide-react";
import { journaliserErreur, texteErreur } from "../core/erreurs";
import { CLASSE_BOUTON_ICONE } from "../ui/styles";

/** The edit and delete buttons closing a catalogue row; a refused deletion says why in the row. */
export function ActionsLigne({ onModifier, onSupprimer }: { onModifier: () => void; onSupprimer: () => Promise<unknown> | void }) {
  const [erreur, setErreur] = useState<string | null>(null);
  const supprimer = () => {
    setErreur(null);
    Promise.resolve(onSupprimer()).catch((e: unknown) => {
      journaliserErreur(e, "suppression");
      setErreur(`Suppression impossible : ${texteErreur(e)}`);
    });
  };
  return (
    <div className="flex flex-col items-end gap-1">
      <div className="flex justify-end gap-1">
        <button type="button" title="Modifier" aria-label="Modifier" onClick={onModifier} className={CLASSE_BOUTON_ICONE}>
          <Pencil size={16} aria-hidden="true" />
        </button>
        <button
          type="button"
          title="Supprimer"
          aria-label="Supprimer"
          onClick={supprimer}
          className={`${CLASSE_BOUTON_ICONE} hover:text-red-600`}
        >
          <Trash2 size={16} aria-hidden="true" />
        </button>
      </div>
      {erreur && (
        <span role="alert" className="max-w-xs whitespace-normal text-right text-xs text-red-600">
          {erreur}
        </span>
      )}
    </div>
  );
}
