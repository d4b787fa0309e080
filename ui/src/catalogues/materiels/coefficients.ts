// A tool's annual depreciation and cost per use, as the host computes them.
import { useEffect, useState } from "react";
import { invoke } from "../../bridge";
import { journaliserErreur } from "../../core/erreurs";
import type { MaterielCatalogue } from "../types";

export interface Coefficients {
  annuel: number | null;
  parUtilisation: number | null;
}

/**
 * The last figures the host answered (undefined before its first answer), and whether they are
 * those of the tool as it stands now.
 */
export function useCoefficients(materiel: MaterielCatalogue): { valeurs: Coefficients | undefined; aJour: boolean } {
  // Tagged with the inputs they were computed from.
  const [calcul, setCalcul] = useState<{ cle: string; valeurs: Coefficients } | null>(null);
  const cle = JSON.stringify([materiel.cout_achat_ht, materiel.duree_vie_annees, materiel.nombre_utilisations]);

  useEffect(() => {
    let actif = true;
    const args = { materielReutilisable: materiel };
    Promise.all([
      invoke<number | null>("pricing/amortissementAnnuel", args),
      invoke<number | null>("pricing/coutParUtilisation", args),
    ]).then(
      ([annuel, parUtilisation]) => actif && setCalcul({ cle, valeurs: { annuel, parUtilisation } }),
      (e: unknown) => journaliserErreur(e, "coefficients-materiel"),
    );
    return () => {
      actif = false;
    };
    // Only the price, the lifetime and the uses enter the coefficients.
  }, [cle]);

  return { valeurs: calcul?.valeurs, aJour: calcul?.cle === cle };
}
