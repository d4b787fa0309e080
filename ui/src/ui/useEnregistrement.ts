import { useState } from "react";
import { texteErreur } from "../core/erreurs";

/**
 * Runs a dialog's save: while it runs the button can say so, and a failure shows the host's French
 * message in the dialog, then goes on to the global error capture (the dialog stays open).
 */
export function useEnregistrement(action: () => Promise<void>) {
  const [enCours, setEnCours] = useState(false);
  const [erreur, setErreur] = useState<string | null>(null);

  const enregistrer = () => {
    setEnCours(true);
    setErreur(null);
    const promesse = action().then(
      () => setEnCours(false),
      (e: unknown) => {
        setEnCours(false);
        setErreur(`Enregistrement impossible : ${texteErreur(e)}`);
        throw e;
      },
    );
    void promesse;
  };

  /** Forgets the last failure, for a dialog opened anew. */
  const oublierErreur = () => setErreur(null);

  return { enregistrer, enCours, erreur, oublierErreur };
}
