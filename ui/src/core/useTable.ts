import { useEffect, useRef, useState } from "react";
import { subscribe } from "../bridge";
import { journaliserErreur } from "./erreurs";

export interface EtatTable<T> {
  donnees: T | undefined;
  erreur: unknown;
  chargement: boolean;
}

export interface OptionsTable {
  /**
   * Quiet period before a re-read: changes arriving within it restart the wait, so a burst of
   * commits (an import) costs one read. The first read is always immediate.
   */
  attenteMs?: number;
}

/** Runs `load` now and again whenever a `tables` event names one of `table`. */
export function useTable<T>(
  table: string | readonly string[],
  load: () => Promise<T>,
  options: OptionsTable = {},
): EtatTable<T> {
  const [etat, setEtat] = useState<EtatTable<T>>({ donnees: undefined, erreur: null, chargement: true });
  const chargeur = useRef(load);
  chargeur.current = load;
  const cle = typeof table === "string" ? table : table.join("\n");
  const attenteMs = options.attenteMs ?? 0;

  useEffect(() => {
    const noms = cle.split("\n");
    let actif = true;
    let dernier = 0;
    let minuteur: ReturnType<typeof setTimeout> | null = null;

    const relire = () => {
      // Only the latest read may land: an older one can answer after a newer one.
      const numero = ++dernier;
      setEtat((e) => (e.chargement ? e : { ...e, chargement: true }));
      chargeur.current().then(
        (donnees) => {
          if (actif && numero === dernier) setEtat({ donnees, erreur: null, chargement: false });
        },
        (erreur: unknown) => {
          journaliserErreur(erreur);
          if (actif && numero === dernier) setEtat((e) => ({ ...e, erreur, chargement: false }));
        },
      );
    };

    relire();
    const desabonner = subscribe("tables", (tables) => {
      if (!Array.isArray(tables) || !tables.some((t) => noms.includes(t as string))) return;
      if (attenteMs <= 0) return relire();
      if (minuteur !== null) clearTimeout(minuteur);
      minuteur = setTimeout(() => {
        minuteur = null;
        relire();
      }, attenteMs);
    });
    return () => {
      actif = false;
      if (minuteur !== null) clearTimeout(minuteur);
      desabonner();
    };
  }, [cle, attenteMs]);

  return etat;
}
