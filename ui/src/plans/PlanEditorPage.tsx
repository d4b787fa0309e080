// The plan editor at /plans/:drawingId: import a PDF site plan, calibrate a page, trace measurements
// and link them to the quote's lines. The host stores everything, computes every quantity and feeds
// the lines; this page keeps only view state (page, tool, trace, zoom, selection).
import { FileDown, ScanText, Upload } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { Link, useParams } from "react-router";
import { messageTelechargement } from "../bridge";
import { journaliserErreur } from "../core/erreurs";
import { Montant } from "../core/formats";
import type { Devis, TotauxDevis } from "../core/records";
import { useTable } from "../core/useTable";
import { lireProjet, totauxProjet } from "../quotes/projets";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_BOUTON_SECONDAIRE } from "../ui/styles";
import { BandeauCalibration } from "./BandeauCalibration";
import { CanevasPlan } from "./CanevasPlan";
import * as depot from "./depot";
import type { Cote, MesurePlan, Plan, Point } from "./depot";
import { ListeMesures } from "./ListeMesures";
import { consigne, pointsRequis, SORTES, type Outil } from "./sortes";
import { useBitmapPage, useVignettes } from "./useImagesPlan";

const ZOOM_MIN = 0.25;
const ZOOM_MAX = 6;
const PAS_ZOOM = 0.25;

function messageDe(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/** The first calibrated page (lowest position in the list), else page 1. */
function pageInitiale(plan: Plan): number {
  const calibree = plan.pages.find((p) => p.calibrated);
  return calibree ? calibree.index + 1 : 1;
}

export default function PlanEditorPage() {
  const { drawingId } = useParams();
  if (!drawingId) return null;
  return <EditeurPlan key={drawingId} id={drawingId} />;
}

function EditeurPlan({ id }: { id: string }) {
  const [plan, setPlan] = useState<Plan | null | undefined>(undefined);
  const [versionPdf, setVersionPdf] = useState(0);
  const [page, setPage] = useState(1);
  const [outil, setOutil] = useState<Outil | null>(null);
  const [trace, setTrace] = useState<Point[]>([]);
  const [enCalibration, setEnCalibration] = useState(false);
  const [pixelsTraces, setPixelsTraces] = useState<number | null>(null);
  const [selection, setSelection] = useState<string | null>(null);
  const [cotes, setCotes] = useState<Cote[] | "echec" | null>(null);
  const [zoom, setZoom] = useState(1);
  const [erreur, setErreur] = useState("");
  const [statut, setStatut] = useState("");
  const [largeurVue, setLargeurVue] = useState(800);
  const choixFichier = useRef<HTMLInputElement>(null);
  const vue = useRef<HTMLDivElement>(null);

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

  const projetId = plan?.projet_id;
  const lireDevis = useCallback(() => (projetId ? lireProjet(projetId) : Promise.resolve(null)), [projetId]);
  const devis = useTable("projets", lireDevis).donnees ?? null;
  const totaux = useTotaux(devis);

  useEffect(() => {
    const el = vue.current;
    if (!el) return;
    const observateur = new ResizeObserver(() => setLargeurVue(el.clientWidth || 800));
    observateur.observe(el);
    return () => observateur.disconnect();
  }, [plan?.blob_key]);

  const avecPdf = !!plan && plan.page_count > 0 && plan.blob_key !== "";
  const version = avecPdf ? `${plan.blob_key}:${versionPdf}` : null;
  const rendu = useBitmapPage(id, page, version);
  const vignettes = useVignettes(id, plan?.page_count ?? 0, version);

  if (plan === undefined) return <p className="p-6 text-sm text-slate-500">Chargement du plan…</p>;
  if (plan === null) {
    return (
      <section className="mx-auto mt-10 max-w-md space-y-4 text-center">
        <p className="text-slate-700">Plan introuvable.</p>
        <Link to="/devis" className={CLASSE_BOUTON_PRINCIPAL}>
          Retour aux devis
        </Link>
      </section>
    );
  }

  const pageCourante = plan.pages.find((p) => p.index === page - 1);
  const mesures = pageCourante?.measurements ?? [];
  const texteEchelle = pageCourante?.calibrated ? (pageCourante.scale_text ?? null) : null;
  const bitmap = rendu?.bitmap ?? null;
  const echelleEcran = bitmap ? (largeurVue * zoom) / bitmap.largeur : 1;
  const lignesPrix = (devis?.lignes ?? []).filter((l) => l.type_ligne === undefined || l.type_ligne === "prestation");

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
    const suivant = await executer(() => depot.attacherPdf(plan.id, fichier));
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
    void executer(() => depot.ajouterMesure(plan.id, page, kind, points)).then((suivant) => {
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

  const supprimer = (m: MesurePlan) => {
    if (m.feeds_ligne_id) {
      const ligne = devis?.lignes.find((l) => l.id === m.feeds_ligne_id);
      const nom = ligne?.designation ? ligne.designation : "une ligne de devis";
      if (!window.confirm(`Cette mesure alimente « ${nom} ». Supprimer quand même ?`)) return;
    }
    if (selection === m.id) setSelection(null);
    void executer(() => depot.supprimerMesure(plan.id, page, m.id));
  };

  const lireCotes = async () => {
    setStatut("Analyse OCR…");
    try {
      setCotes(await depot.lireCotes(plan.id, page));
    } catch (e) {
      journaliserErreur(e);
      setCotes("echec");
    }
    setStatut("");
  };

  const exporter = async () => {
    setStatut("Génération du PDF annoté…");
    try {
      const t = await depot.exporterPageAnnotee(plan.id, page);
      setStatut(messageTelechargement(t) ?? "");
      return;
    } catch (e) {
      journaliserErreur(e, "plan-annote");
      setErreur(messageDe(e));
    }
    setStatut("");
  };

  const outilsActifs = !!texteEchelle && !enCalibration;
  return (
    <div className="space-y-3">
      <header className="flex flex-wrap items-start gap-3">
        <div className="min-w-0 flex-1">
          <h1 className="text-2xl font-semibold text-slate-900">Métré — {plan.file_name || "Plan"}</h1>
          {devis && (
            <p className="text-sm text-slate-500">
              {devis.numero} · {devis.nom_chantier}
            </p>
          )}
        </div>
        <Link to={devis ? `/devis/${devis.id}` : "/devis"} className={CLASSE_BOUTON_SECONDAIRE}>
          Retour au devis
        </Link>
        {totaux && (
          <span className="rounded-full bg-slate-100 px-3 py-1.5 text-sm text-slate-700" data-testid="totaux-plan">
            Total HT <Montant valeur={totaux.total_vente_ht} /> · TTC <Montant valeur={totaux.total_vente_ttc} />
          </span>
        )}
        {avecPdf && (
          <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={() => choixFichier.current?.click()}>
            <Upload size={16} aria-hidden="true" />
            Remplacer le PDF
          </button>
        )}
        <input
          ref={choixFichier}
          type="file"
          hidden
          accept="application/pdf,.pdf"
          data-testid="choix-pdf"
          onChange={(e) => {
            const fichier = e.target.files?.[0];
            e.target.value = "";
            void importer(fichier);
          }}
        />
      </header>
      <p role="status" className={`min-h-5 text-sm ${erreur ? "text-red-600" : "text-slate-600"}`}>
        {erreur || statut}
      </p>

      {!avecPdf ? (
        <section className="mx-auto max-w-lg space-y-3 rounded-xl border border-slate-200 bg-white p-6 text-center shadow-sm">
          <h2 className="text-base font-semibold text-slate-900">Importer un plan PDF</h2>
          <p className="text-sm text-slate-500">Multipage accepté — vous choisirez la page à métrer. Maximum 25.0 Mo.</p>
          <button type="button" className={CLASSE_BOUTON_PRINCIPAL} onClick={() => choixFichier.current?.click()}>
            Choisir un PDF
          </button>
        </section>
      ) : (
        <div className="grid grid-cols-[170px_minmax(0,1fr)_300px] gap-3">
          <nav className="space-y-2">
            <h2 className="text-sm font-semibold text-slate-800">Pages ({plan.page_count})</h2>
            {!vignettes ? (
              <p className="text-xs text-slate-500">Génération des miniatures…</p>
            ) : (
              vignettes.map((url, i) => (
                <button
                  key={i}
                  type="button"
                  aria-label={`Page ${i + 1}`}
                  onClick={() => choisirPage(i + 1)}
                  className={`relative block w-full rounded border bg-white p-1 text-left ${page === i + 1 ? "border-blue-500 ring-2 ring-blue-300" : "border-slate-200"}`}
                >
                  {url && <img src={url} alt="" width={150} />}
                  <span className="text-xs text-slate-600">{i + 1}</span>
                  {plan.pages.some((p) => p.index === i && p.calibrated) && (
                    <span className="ml-2 rounded bg-emerald-100 px-1 text-xs text-emerald-800">calibré</span>
                  )}
                </button>
              ))
            )}
          </nav>

          <main className="min-w-0 space-y-2">
            <BandeauCalibration
              key={page}
              texteEchelle={texteEchelle}
              enCalibration={enCalibration}
              pixelsTraces={pixelsTraces}
              onCommencer={commencerCalibration}
              onAnnuler={finirCalibration}
              onValider={(valeur, unite) => {
                const px = pixelsTraces;
                if (px === null) return;
                void executer(() => depot.calibrer(plan.id, page, px, valeur, unite)).then((p) => p && finirCalibration());
              }}
            />
            <div className="flex flex-wrap items-center gap-2">
              <span className="text-sm font-medium text-slate-700">Outils</span>
              {SORTES.map((s) => (
                <button
                  key={s.kind}
                  type="button"
                  disabled={!outilsActifs}
                  aria-pressed={outil === s.kind}
                  onClick={() => choisirOutil(s.kind)}
                  className={`rounded-lg border px-3 py-1 text-sm disabled:opacity-50 ${outil === s.kind ? "border-blue-500 bg-blue-50 text-blue-800" : "border-slate-300 bg-white text-slate-700"}`}
                >
                  {s.libelle}
                </button>
              ))}
              <span className="flex-1" />
              <button
                type="button"
                className={CLASSE_BOUTON_SECONDAIRE}
                title="Détecter des cotes pour aider la calibration"
                disabled={!bitmap || !!statut}
                onClick={() => void lireCotes()}
              >
                <ScanText size={16} aria-hidden="true" />
                OCR cotes
              </button>
              <button type="button" className={CLASSE_BOUTON_SECONDAIRE} disabled={!bitmap} onClick={() => void exporter()}>
                <FileDown size={16} aria-hidden="true" />
                Plan annoté
              </button>
            </div>
            {cotes !== null && <BoiteCotes cotes={cotes} />}
            {outil && (
              <div className="flex flex-wrap items-center gap-2 text-sm">
                <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={terminer}>
                  Terminer
                </button>
                <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={() => setTrace([])}>
                  Effacer le tracé
                </button>
                <span className="text-slate-500">{consigne(outil)}</span>
              </div>
            )}
            <div className="flex items-center gap-2 text-sm">
              <button type="button" className={CLASSE_BOUTON_SECONDAIRE} aria-label="Zoom arrière" onClick={() => setZoom((z) => Math.max(ZOOM_MIN, z - PAS_ZOOM))}>
                −
              </button>
              <span data-testid="zoom-plan">{bitmap ? `${Math.round(echelleEcran * 100)}%` : ""}</span>
              <button type="button" className={CLASSE_BOUTON_SECONDAIRE} aria-label="Zoom avant" onClick={() => setZoom((z) => Math.min(ZOOM_MAX, z + PAS_ZOOM))}>
                +
              </button>
              <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={() => setZoom(1)}>
                Ajuster
              </button>
            </div>
            <div ref={vue} data-testid="vue-plan" className="overflow-auto rounded-lg border border-slate-200 bg-slate-100">
              {bitmap ? (
                <CanevasPlan
                  bitmap={bitmap}
                  echelleEcran={echelleEcran}
                  mesures={mesures}
                  selection={selection}
                  outil={outil}
                  trace={trace}
                  onPoint={ajouterPoint}
                  onTerminer={terminer}
                  onSelection={setSelection}
                />
              ) : (
                <p className={`p-6 text-sm ${rendu?.erreur ? "text-red-600" : "text-slate-500"}`}>{rendu?.erreur ?? "Rendu de la page…"}</p>
              )}
            </div>
          </main>

          <ListeMesures
            page={page}
            mesures={mesures}
            selection={selection}
            lignes={lignesPrix}
            onChoisir={setSelection}
            onModifier={(mesureId, c) => void executer(() => depot.modifierMesure(plan.id, page, mesureId, c))}
            onSupprimer={supprimer}
          />
        </div>
      )}
    </div>
  );
}

function BoiteCotes({ cotes }: { cotes: Cote[] | "echec" }) {
  if (cotes === "echec") return <p className="text-sm text-red-600">OCR indisponible.</p>;
  if (cotes.length === 0) return <p className="text-sm text-slate-500">Aucune cote détectée automatiquement.</p>;
  return (
    <div className="rounded-lg border border-sky-200 bg-sky-50 p-2 text-sm text-sky-900" data-testid="cotes-ocr">
      <p>Cotes détectées (indicatif) — tracez la cote correspondante puis saisissez :</p>
      <div className="mt-1 flex flex-wrap gap-1">
        {cotes.map((c) => (
          <span key={`${c.texte}-${c.valeur}`} className="rounded-full bg-white px-2 py-0.5">
            {c.texte} ({c.valeur} m)
          </span>
        ))}
      </div>
    </div>
  );
}

/** The quote's totals as the host computes them, asked again whenever the quote is read again. */
function useTotaux(devis: Devis | null): TotauxDevis | null {
  const [totaux, setTotaux] = useState<TotauxDevis | null>(null);
  useEffect(() => {
    if (!devis) return;
    let actif = true;
    totauxProjet(devis.id).then(
      (t) => actif && setTotaux(t),
      (e: unknown) => journaliserErreur(e),
    );
    return () => {
      actif = false;
    };
  }, [devis]);
  return totaux;
}

