// The plan editor at /plans/:drawingId: import a PDF site plan, calibrate a page, trace measurements
// and link them to the quote's lines. The host stores everything, computes every quantity and feeds
// the lines; this page keeps only view state (page, tool, trace, zoom, selection).
import { Upload } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { Link, useParams } from "react-router";
import { journaliserErreur } from "../core/erreurs";
import { Montant } from "../core/formats";
import type { Devis, TotauxDevis } from "../core/records";
import { useTable } from "../core/useTable";
import { lireProjet, totauxProjet } from "../quotes/projets";
import { BoutonIcone } from "../ui/BoutonIcone";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_BOUTON_SECONDAIRE } from "../ui/styles";
import { BandeauCalibration } from "./BandeauCalibration";
import { BarreOutilsPlan, BarreTrace, BarreZoom, VignettesPages } from "./BarresPlan";
import { CanevasPlan } from "./CanevasPlan";
import type { Cote, MesurePlan, Plan } from "./depot";
import { ListeMesures } from "./ListeMesures";
import { useBitmapPage, useVignettes } from "./useImagesPlan";
import { useEditeurPlan, type EditeurPlan } from "./useEditeurPlan";

export default function PlanEditorPage() {
  const { drawingId } = useParams();
  if (!drawingId) return null;
  return <EditeurPlan key={drawingId} id={drawingId} />;
}

function EditeurPlan({ id }: { id: string }) {
  const editeur = useEditeurPlan(id);
  const { plan } = editeur;
  const choixFichier = useRef<HTMLInputElement>(null);

  const projetId = plan?.projet_id;
  const lireDevis = useCallback(() => (projetId ? lireProjet(projetId) : Promise.resolve(null)), [projetId]);
  const devis = useTable("projets", lireDevis).donnees ?? null;
  const totaux = useTotaux(devis);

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

  const avecPdf = plan.page_count > 0 && plan.blob_key !== "";
  const choisirPdf = () => choixFichier.current?.click();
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
          <BoutonIcone icone={Upload} onClick={choisirPdf}>
            Remplacer le PDF
          </BoutonIcone>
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
            void editeur.importer(fichier);
          }}
        />
      </header>
      <p role="status" className={`min-h-5 text-sm ${editeur.erreur ? "text-red-600" : "text-slate-600"}`}>
        {editeur.erreur || editeur.statut}
      </p>

      {!avecPdf ? (
        <section className="mx-auto max-w-lg space-y-3 rounded-xl border border-slate-200 bg-white p-6 text-center shadow-sm">
          <h2 className="text-base font-semibold text-slate-900">Importer un plan PDF</h2>
          <p className="text-sm text-slate-500">Multipage accepté — vous choisirez la page à métrer. Maximum 25.0 Mo.</p>
          <button type="button" className={CLASSE_BOUTON_PRINCIPAL} onClick={choisirPdf}>
            Choisir un PDF
          </button>
        </section>
      ) : (
        <EspaceMetre editeur={editeur} plan={plan} devis={devis} />
      )}
    </div>
  );
}

/** Thumbnails, the page being measured with its tools, and its measurements. */
function EspaceMetre({ editeur, plan, devis }: { editeur: EditeurPlan; plan: Plan; devis: Devis | null }) {
  const { page, outil, selection } = editeur;
  const [zoom, setZoom] = useState(1);
  const [largeurVue, setLargeurVue] = useState(800);
  const vue = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const el = vue.current;
    if (!el) return;
    const observateur = new ResizeObserver(() => setLargeurVue(el.clientWidth || 800));
    observateur.observe(el);
    return () => observateur.disconnect();
  }, [plan.blob_key]);

  const version = `${plan.blob_key}:${editeur.versionPdf}`;
  const rendu = useBitmapPage(plan.id, page, version);
  const vignettes = useVignettes(plan.id, plan.page_count, version);

  const pageCourante = plan.pages.find((p) => p.index === page - 1);
  const mesures = pageCourante?.measurements ?? [];
  const texteEchelle = pageCourante?.calibrated ? (pageCourante.scale_text ?? null) : null;
  const bitmap = rendu?.bitmap ?? null;
  const echelleEcran = bitmap ? (largeurVue * zoom) / bitmap.largeur : 1;
  const lignesPrix = (devis?.lignes ?? []).filter((l) => l.type_ligne === undefined || l.type_ligne === "prestation");

  const supprimer = (m: MesurePlan) => {
    if (m.feeds_ligne_id) {
      const ligne = devis?.lignes.find((l) => l.id === m.feeds_ligne_id);
      const nom = ligne?.designation ? ligne.designation : "une ligne de devis";
      if (!window.confirm(`Cette mesure alimente « ${nom} ». Supprimer quand même ?`)) return;
    }
    editeur.supprimerMesure(m);
  };

  return (
    <div className="grid grid-cols-[170px_minmax(0,1fr)_300px] gap-3">
      <VignettesPages plan={plan} vignettes={vignettes} page={page} onChoisir={editeur.choisirPage} />

      <main className="min-w-0 space-y-2">
        <BandeauCalibration
          key={page}
          texteEchelle={texteEchelle}
          enCalibration={editeur.enCalibration}
          pixelsTraces={editeur.pixelsTraces}
          onCommencer={editeur.commencerCalibration}
          onAnnuler={editeur.finirCalibration}
          onValider={editeur.validerCalibration}
        />
        <BarreOutilsPlan
          outil={outil}
          actifs={!!texteEchelle && !editeur.enCalibration}
          ocrPossible={!!bitmap && !editeur.statut}
          exportPossible={!!bitmap}
          onOutil={editeur.choisirOutil}
          onOcr={() => void editeur.lireCotes()}
          onExporter={() => void editeur.exporter()}
        />
        {editeur.cotes !== null && <BoiteCotes cotes={editeur.cotes} />}
        {outil && <BarreTrace outil={outil} onTerminer={editeur.terminer} onEffacer={editeur.effacerTrace} />}
        <BarreZoom texte={bitmap ? `${Math.round(echelleEcran * 100)}%` : ""} setZoom={setZoom} />
        <div ref={vue} data-testid="vue-plan" className="overflow-auto rounded-lg border border-slate-200 bg-slate-100">
          {bitmap ? (
            <CanevasPlan
              bitmap={bitmap}
              echelleEcran={echelleEcran}
              mesures={mesures}
              selection={selection}
              outil={outil}
              trace={editeur.trace}
              onPoint={editeur.ajouterPoint}
              onTerminer={editeur.terminer}
              onSelection={editeur.setSelection}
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
        onChoisir={editeur.setSelection}
        onModifier={editeur.modifierMesure}
        onSupprimer={supprimer}
      />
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

