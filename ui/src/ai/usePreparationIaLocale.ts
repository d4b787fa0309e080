// The first-run gate's state: have the host start (and if need be install) the runtime, find a usable
// model, or let the user choose one and pull it. Runs once per page inside the host; outside it the gate is ready at once.
import { useCallback, useEffect, useRef, useState } from "react";
import { estHote } from "../bridge";
import { journaliserErreur } from "../core/erreurs";
import {
  assurerRuntimeLance,
  enregistrerReglagesIa,
  lireReglagesIa,
  MODELE_DEFAUT,
  modeleInstalle,
  modelesLocaux,
  telechargerModele,
  type ModeleLocal,
  type ProgressionModele,
} from "./ia";

export type PhasePreparation = "runtime" | "check-model" | "choose" | "download" | "ready" | "error";

export interface EtatPreparation {
  phase: PhasePreparation;
  message: string;
  progression: ProgressionModele | null;
  erreur: string | null;
  modeleChoisi: string;
  modeles: ModeleLocal[];
  /** The user chose to go on without the local AI (remembered by the host). */
  ignoree: boolean;
}

function messageDe(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

export function usePreparationIaLocale() {
  const [etat, setEtat] = useState<EtatPreparation>(() => ({
    phase: estHote() ? "runtime" : "ready",
    message: "Préparation du moteur IA local…",
    progression: null,
    erreur: null,
    modeleChoisi: MODELE_DEFAUT,
    modeles: [],
    ignoree: false,
  }));
  const occupe = useRef(false);
  const maj = (partiel: Partial<EtatPreparation>) => setEtat((e) => ({ ...e, ...partiel }));

  const preparer = useCallback(async () => {
    if (occupe.current) return;
    occupe.current = true;
    maj({ erreur: null, progression: null });
    try {
      // The host looks for a runtime that already answers or is installed before it downloads one,
      // and says in plain words what to do when it finds none.
      maj({ phase: "runtime", message: "Démarrage du moteur IA local…" });
      await assurerRuntimeLance();
      const voulu = (await lireReglagesIa()).ollamaModel.trim() || MODELE_DEFAUT;
      maj({ phase: "check-model", message: "Vérification des modèles locaux…", modeleChoisi: voulu });
      if (await modeleInstalle(voulu)) {
        maj({ phase: "ready" });
        return;
      }
      const modeles = await modelesLocaux();
      maj({ modeles });
      for (const m of modeles) {
        if (await modeleInstalle(m.id)) {
          await enregistrerReglagesIa({ kind: "ollama", ollamaModel: m.id });
          maj({ phase: "ready", modeleChoisi: m.id });
          return;
        }
      }
      maj({ phase: "choose" });
    } catch (e) {
      maj({ phase: "error", erreur: messageDe(e) });
    } finally {
      occupe.current = false;
    }
  }, []);

  const choisir = useCallback(async (id: string) => {
    if (occupe.current) return;
    occupe.current = true;
    maj({ erreur: null, modeleChoisi: id });
    try {
      await enregistrerReglagesIa({ kind: "ollama", ollamaModel: id });
      maj({ phase: "download", message: `Téléchargement de ${id} (une seule fois)…`, progression: null });
      await telechargerModele(id, (progression) => maj({ progression }));
      maj({ phase: "ready" });
    } catch (e) {
      maj({ phase: "error", erreur: messageDe(e) });
    } finally {
      occupe.current = false;
    }
  }, []);

  // The choice is the host's to keep, so the dialog does not come back at the next start.
  const continuerSansIa = useCallback(() => {
    maj({ ignoree: true });
    enregistrerReglagesIa({ sansIaLocale: true }).catch((e: unknown) => journaliserErreur(e, "ia-locale"));
  }, []);

  /** The settings page offers the preparation again. */
  const rouvrir = useCallback(async () => {
    await enregistrerReglagesIa({ sansIaLocale: false });
    maj({ ignoree: false, phase: "runtime" });
    await preparer();
  }, [preparer]);

  const lance = useRef(false);
  useEffect(() => {
    if (lance.current || !estHote()) return;
    lance.current = true;
    void (async () => {
      // A stored "without the local AI" keeps the dialog closed; an unreadable store asks again.
      const sans = await lireReglagesIa().then((r) => r.sansIaLocale === true, () => false);
      if (sans) maj({ ignoree: true, phase: "ready" });
      else await preparer();
    })();
  }, [preparer]);

  return { etat, preparer, choisir, continuerSansIa, rouvrir };
}
