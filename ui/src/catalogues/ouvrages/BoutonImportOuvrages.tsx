// "Importer Excel/CSV" of the work-package page: a hidden file picker and its button. Every outcome
// goes to `onMessage` (the page's message line).
import { useRef, useState } from "react";
import { FileUp } from "lucide-react";
import { journaliserErreur } from "../../core/erreurs";
import { CLASSE_BOUTON_SECONDAIRE } from "../../ui/styles";
import { messageErreurImport } from "../rejets";
import { importerOuvrages, messageImportOuvrages } from "./importOuvrages";

export function BoutonImportOuvrages({ onMessage }: { onMessage: (message: string) => void }) {
  const selecteur = useRef<HTMLInputElement>(null);
  const [enCours, setEnCours] = useState(false);

  const choisi = async (fichier: File | undefined) => {
    if (!fichier) return;
    setEnCours(true);
    onMessage("Lecture du fichier…");
    try {
      onMessage(messageImportOuvrages(await importerOuvrages(fichier)));
    } catch (e) {
      journaliserErreur(e, "import-excel");
      onMessage(messageErreurImport(e));
    } finally {
      setEnCours(false);
      if (selecteur.current) selecteur.current.value = "";
    }
  };

  return (
    <>
      <input
        ref={selecteur}
        type="file"
        accept=".xlsx,.xls,.csv"
        className="hidden"
        data-testid="fichier-import-ouvrages"
        onChange={(e) => void choisi(e.target.files?.[0])}
      />
      <button type="button" className={CLASSE_BOUTON_SECONDAIRE} disabled={enCours} onClick={() => selecteur.current?.click()}>
        <FileUp size={16} aria-hidden="true" />
        Importer Excel/CSV
      </button>
    </>
  );
}
