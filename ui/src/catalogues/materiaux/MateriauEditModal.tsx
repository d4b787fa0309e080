// The material dialog; the quote editor and the component editor open it too.
import { useState } from "react";
import { useEnregistrement } from "../../ui/useEnregistrement";
import { DialogueEdition, useBrouillon } from "../edition";
import type { MateriauCatalogue } from "../types";
import { MateriauEditorForm } from "./MateriauEditorForm";

export interface MateriauEditModalProps {
  materiau: MateriauCatalogue;
  titre?: string;
  onClose: () => void;
  onSave: (materiau: MateriauCatalogue) => Promise<unknown>;
}

export function MateriauEditModal({ materiau, titre, onClose, onSave }: MateriauEditModalProps) {
  const { valeur: brouillon, dernier, changer } = useBrouillon(materiau);
  // Another material opened in the same dialog starts over from that material.
  const [ouvert, setOuvert] = useState(materiau);
  if (ouvert !== materiau) {
    setOuvert(materiau);
    changer(materiau);
  }
  const { enregistrer, enCours, erreur } = useEnregistrement(async () => {
    await onSave(dernier.current);
    onClose();
  });

  return (
    <DialogueEdition
      titre={titre ?? (materiau.id ? "Modifier le matériau" : "Nouveau matériau")}
      onFermer={onClose}
      onEnregistrer={enregistrer}
      erreur={erreur}
      enCours={enCours}
    >
      <MateriauEditorForm materiau={brouillon} onChange={changer} showDescription />
    </DialogueEdition>
  );
}
