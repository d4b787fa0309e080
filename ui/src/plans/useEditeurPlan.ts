// The plan editor's state: the stored plan (the host's answers replace it whole) and the view state
// around it (page, tool, trace, calibration, selection, detected dimensions, messages).
import { useEffect, useState } from "react";
import { messageTelechargement } from "../bridge";
import { journaliserErreur } from "../core/erreurs";
import * as depot from "./depot";
import type { ChangementMesure, Cote, MesurePlan, Plan, Point, UniteCalibration } from "./depot";
import { pointsRequis, type Outil } from "./sortes";

function messageDe(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/** The first calibrated page (lowest position in the list), else page 1. */
function pageInitiale(plan: Plan): number {
  const calibree = plan.pages.find((p) => p.calibrated);
  return calibree ? calibree.index + 1 : 1;
}

/** The stored plan: undefined while read, null when the host has none. */
function usePlanLu(id: string) {
  const [plan, setPlan] = useState<Plan | null | undefined>(undefined);
  const [page, setPage] = useState(1);
  useEffect(() => {
    let actif = true;
    depot.lirePlan(id).then(
      (p) => {
        if (!actif) return;
        setPlan(p);
        if (p) setPage(pageInitiale(p));
      },
      (e: unknown) => {
        journaliserErreur(e);
        if (actif) setPlan(null);
      },
    );
    return () => {
      actif = false;
    };
  }, [id]);
  return { plan, setPlan, page, setPage };
}

export function useEditeurPlan(id: string) {
  const { plan, setPlan, page, setPage } = usePlanLu(id);
  const [versionPdf, setVersionPdf] = useState(0);
  const [outil, setOutil] = useState<Outil | null>(null);
  const [trace, setTrace] = useState<Point[]>([]);
  const [enCalibration, setEnCalibration] = useState(false);
  const [pixelsTraces, setPixelsTraces] = useState<number | null>(null);
  const [selection, setSelection] = useState<string | null>(null);
  const [cotes, setCotes] = useState<Cote[] | "echec" | null>(null);
  const [erreur, setErreur] = useState("");
  const [statut, setStatut] = useState("");
  const idPlan = plan?.id ?? id;

  const effacerOutil = () => {
    setOutil(null);
    setTrace([]);
  };
  // Runs a host command; its answer (the stored document) replaces ours.
  const executer = async (action: () => Promise<Plan>): Promise<Plan | null> => {
    setErreur("");
    try {
      const suivant = await action();
      setPlan(suivant);
      return suivant;
    } catch (e) {
      journaliserErreur(e);
      setErreur(messageDe(e));
      return null;
    }
  };

  const choisirPage = (n: number) => {
    setPage(n);
    effacerOutil();
    setSelection(null);
    setEnCalibration(false);
    setPixelsTraces(null);
    setCotes(null);
  };

  const importer = async (fichier: File | undefined) => {
    if (!fichier) return;
    setErreur("");
    setStatut("Import du PDF…");
    const suivant = await executer(() => depot.attacherPdf(idPlan, fichier));
    if (suivant) {
      setVersionPdf((v) => v + 1);
      choisirPage(1);
    }
    setStatut("");
  };

  const choisirOutil = (o: Outil) => {
    setTrace([]);
    setOutil((courant) => (courant === o ? null : o));
  };

  const ajouterPoint = (p: Point) => {
    if (!outil) return;
    const suivante = [...trace, p];
    if (outil === "calibration" && suivante.length === 2) {
      const [[x1, y1], [x2, y2]] = suivante as [Point, Point];
      setPixelsTraces(Math.hypot(x2 - x1, y2 - y1));
      effacerOutil();
      return;
    }
    setTrace(suivante);
  };

  const terminer = () => {
    if (!outil || outil === "calibration") return;
    // A double click also lands as two clicks on one spot: the repeat is not a point.
    const points = trace.filter((p, i) => i === 0 || Math.hypot(p[0] - trace[i - 1]![0], p[1] - trace[i - 1]![1]) > 2);
    const kind = outil;
    setTrace([]);
    if (points.length < pointsRequis(kind)) return;
    void executer(() => depot.ajouterMesure(idPlan, page, kind, points)).then((suivant) => {
      const liste = suivant?.pages.find((p) => p.index === page - 1)?.measurements;
      if (liste?.length) setSelection(liste[liste.length - 1]!.id);
      if (suivant) setOutil(null);
    });
  };

  const commencerCalibration = () => {
    setEnCalibration(true);
    setPixelsTraces(null);
    setTrace([]);
    setOutil("calibration");
  };
  const finirCalibration = () => {
    setEnCalibration(false);
    setPixelsTraces(null);
    effacerOutil();
  };
  const validerCalibration = (valeur: number, unite: UniteCalibration) => {
    const px = pixelsTraces;
    if (px === null) return;
    void executer(() => depot.calibrer(idPlan, page, px, valeur, unite)).then((p) => p && finirCalibration());
  };

  const supprimerMesure = (m: MesurePlan) => {
    if (selection === m.id) setSelection(null);
    void executer(() => depot.supprimerMesure(idPlan, page, m.id));
  };
  const modifierMesure = (mesureId: string, c: ChangementMesure) => void executer(() => depot.modifierMesure(idPlan, page, mesureId, c));

  const lireCotes = async () => {
    setStatut("Analyse OCR…");
    try {
      setCotes(await depot.lireCotes(idPlan, page));
    } catch (e) {
      journaliserErreur(e);
      setCotes("echec");
    }
    setStatut("");
  };

  const exporter = async () => {
    setStatut("Génération du PDF annoté…");
    try {
      const t = await depot.exporterPageAnnotee(idPlan, page);
      setStatut(messageTelechargement(t) ?? "");
      return;
    } catch (e) {
      journaliserErreur(e, "plan-annote");
      setErreur(messageDe(e));
    }
    setStatut("");
  };

  return {
    plan, versionPdf, page, outil, trace, enCalibration, pixelsTraces, selection, cotes, erreur, statut,
    setSelection, effacerTrace: () => setTrace([]),
    choisirPage, importer, choisirOutil, ajouterPoint, terminer,
    commencerCalibration, finirCalibration, validerCalibration,
    supprimerMesure, modifierMesure, lireCotes, exporter,
  };
}

export type EditeurPlan = ReturnType<typeof useEditeurPlan>;
