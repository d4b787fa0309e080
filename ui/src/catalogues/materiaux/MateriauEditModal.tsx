// The material dialog; the quote editor and the component editor open it too.
import { useRef, useState } from "react";
import { Dialogue } from "../../ui/Dialogue";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_BOUTON_SECONDAIRE } from "../../ui/styles";
import type { MateriauCatalogue } from "../types";
import { MateriauEditorForm } from "./MateriauEditorForm";

export interface MateriauEditModalProps {
  materiau: MateriauCatalogue;
  titre?: string;
  onClose: () => void;
  onSave: (materiau: MateriauCatalogue) => Promise<void>;
}

export function MateriauEditModal({ materiau, titre, onClose, onSave }: MateriauEditModalProps) {
  const [brouillon, setBrouillon] = useState(materiau);
  // Another material opened in the same dialog starts over from that material.
  const [ouvert, setOuvert] = useState(materiau);
  if (ouvert !== materiau) {
    setOuvert(materiau);
    setBrouillon(materiau);
  }
  // Read at save time: a field committed by the click's own blur is already in it.
  const dernier = useRef(brouillon);
  dernier.current = brouillon;
  const changer = (m: MateriauCatalogue) => {
    dernier.current = m;
    setBrouillon(m);
  };
  const [enCours, setEnCours] = useState(false);

  const enregistrer = async () => {
    setEnCours(true);
    try {
      await onSave(dernier.current);
      onClose();
    } finally {
      setEnCours(false);
    }
  };

  return (
    <Dialogue
      titre={titre ?? (materiau.id ? "Modifier le matériau" : "Nouveau matériau")}
      onFermer={onClose}
      pied={
        <>
          <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={onClose}>
            Annuler
          </button>
          <button type="button" className={CLASSE_BOUTON_PRINCIPAL} disabled={enCours} onClick={() => void enregistrer()}>
            Enregistrer
          </button>
        </>
      }
    >
      <MateriauEditorForm materiau={brouillon} onChange={changer} showDescription />
    </Dialogue>
  );
}
