// Figures derived from the working copy by the host — priced lines, totals, bill of materials —
// computed on a deferred copy, one computation at a time, the latest input winning. Typing never
// waits for them.
import { startTransition, useDeferredValue, useEffect, useRef, useState } from "react";
import type { CatalogueDevis } from "../../core/catalogue/DevisCatalogueProvider";
import { journaliserErreur } from "../../core/erreurs";
import type { BesoinMateriau, Devis, LigneDevis, Parametres, TotauxDevis } from "../../core/records";
import { besoinsMateriaux, parametresEffectifs, rechiffrerLignes, totauxDevis } from "../projets";

export interface Derives {
  parametresEffectifs: Parametres;
  lignesChiffrees: LigneDevis[];
  totaux: TotauxDevis;
  besoins: BesoinMateriau[];
}

async function calculer(projet: Devis, c: CatalogueDevis, params: Parametres): Promise<Derives> {
  const effectifs = await parametresEffectifs(params, projet.pricing);
  const lignes = await rechiffrerLignes(projet.lignes, effectifs, {
    materiaux: c.materiaux,
    engins: c.engins,
    materielsReutilisables: c.materielsReutilisables,
  });
  const chiffre = { ...projet, lignes };
  const [totaux, besoins] = await Promise.all([
    totauxDevis(chiffre, c.materiaux, effectifs),
    besoinsMateriaux(chiffre, c.materiaux),
  ]);
  return { parametresEffectifs: effectifs, lignesChiffrees: lignes, totaux, besoins };
}

export function useDerives(projet: Devis | null, catalogue: CatalogueDevis): Derives | null {
  const differe = useDeferredValue(projet);
  const [derives, setDerives] = useState<Derives | null>(null);
  const suivant = useRef<{ projet: Devis; catalogue: CatalogueDevis; params: Parametres } | null>(null);
  const enCours = useRef(false);
  const actif = useRef(true);

  useEffect(() => {
    actif.current = true;
    return () => {
      actif.current = false;
    };
  }, []);

  useEffect(() => {
    const params = catalogue.params;
    if (!differe || !params) return;
    suivant.current = { projet: differe, catalogue, params };
    if (enCours.current) return;
    enCours.current = true;
    void (async () => {
      while (suivant.current) {
        const entree = suivant.current;
        suivant.current = null;
        try {
          const r = await calculer(entree.projet, entree.catalogue, entree.params);
          // A transition: the re-render of the figures yields to keystrokes.
          if (actif.current && suivant.current === null) startTransition(() => setDerives(r));
        } catch (e) {
          journaliserErreur(e);
        }
      }
      enCours.current = false;
    })();
  }, [differe, catalogue]);

  return derives;
}
