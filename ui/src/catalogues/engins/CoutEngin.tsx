// A machine's unit cost without site conditions, as the host computes and writes it.
import { useEffect, useState } from "react";
import { invoke } from "../../bridge";
import { formaterMontant } from "../../core/formats";
import { journaliserErreur } from "../../core/erreurs";
import type { EnginCatalogue } from "../types";

export function CoutEngin({ engin }: { engin: EnginCatalogue }) {
  const [texte, setTexte] = useState("");
  const cle = JSON.stringify(engin);

  useEffect(() => {
    let actif = true;
    invoke<number>("pricing/coutUnitaireEngin", { engin })
      .then((cout) => formaterMontant(cout))
      .then(
        (montant) => actif && setTexte(`${montant}/${engin.unite}`),
        (e: unknown) => journaliserErreur(e, "cout-engin"),
      );
    return () => {
      actif = false;
    };
    // `cle` stands for every field of the machine.
  }, [cle]);

  return <>{texte}</>;
}
