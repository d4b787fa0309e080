// The quote's VAT rate as the host reads it (its own rate, else the company's default).
import { useEffect, useRef, useState } from "react";
import { journaliserErreur } from "../../core/erreurs";
import type { Devis, Parametres } from "../../core/records";
import { tauxTvaDevis } from "../projets";

export function useTauxTva(projet: Devis, params: Parametres): number {
  const projetRef = useRef(projet);
  projetRef.current = projet;
  const [taux, setTaux] = useState(projet.tva_pct ?? params.taux_tva_defaut ?? 0);
  useEffect(() => {
    let actif = true;
    tauxTvaDevis({ ...projetRef.current, lignes: [] }, params).then(
      (t) => actif && setTaux(t),
      (e: unknown) => journaliserErreur(e),
    );
    return () => {
      actif = false;
    };
  }, [projet.tva_pct, params]);
  return taux;
}
