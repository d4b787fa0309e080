// The plan editor's strips: the page thumbnails, the measuring tools, the trace in progress, the zoom.
import { FileDown, ScanText } from "lucide-react";
import { BoutonIcone } from "../ui/BoutonIcone";
import { CLASSE_BOUTON_SECONDAIRE } from "../ui/styles";
import type { Plan } from "./depot";
import { consigne, SORTES, type Outil } from "./sortes";

export function VignettesPages(props: { plan: Plan; vignettes: (string | null)[] | null; page: number; onChoisir: (n: number) => void }) {
  const { plan, vignettes, page } = props;
  return (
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
            onClick={() => props.onChoisir(i + 1)}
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
  );
}

export function BarreOutilsPlan(props: {
  outil: Outil | null;
  actifs: boolean;
  ocrPossible: boolean;
  exportPossible: boolean;
  onOutil: (o: Outil) => void;
  onOcr: () => void;
  onExporter: () => void;
}) {
  const { outil } = props;
  return (
    <div className="flex flex-wrap items-center gap-2">
      <span className="text-sm font-medium text-slate-700">Outils</span>
      {SORTES.map((s) => (
        <button
          key={s.kind}
          type="button"
          disabled={!props.actifs}
          aria-pressed={outil === s.kind}
          onClick={() => props.onOutil(s.kind)}
          className={`rounded-lg border px-3 py-1 text-sm disabled:opacity-50 ${outil === s.kind ? "border-blue-500 bg-blue-50 text-blue-800" : "border-slate-300 bg-white text-slate-700"}`}
        >
          {s.libelle}
        </button>
      ))}
      <span className="flex-1" />
      <BoutonIcone icone={ScanText} title="Détecter des cotes pour aider la calibration" disabled={!props.ocrPossible} onClick={props.onOcr}>
        OCR cotes
      </BoutonIcone>
      <BoutonIcone icone={FileDown} disabled={!props.exportPossible} onClick={props.onExporter}>
        Plan annoté
      </BoutonIcone>
    </div>
  );
}

export function BarreTrace({ outil, onTerminer, onEffacer }: { outil: Outil; onTerminer: () => void; onEffacer: () => void }) {
  return (
    <div className="flex flex-wrap items-center gap-2 text-sm">
      <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={onTerminer}>
        Terminer
      </button>
      <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={onEffacer}>
        Effacer le tracé
      </button>
      <span className="text-slate-500">{consigne(outil)}</span>
    </div>
  );
}

const ZOOM_MIN = 0.25;
const ZOOM_MAX = 6;
const PAS_ZOOM = 0.25;

export function BarreZoom({ texte, setZoom }: { texte: string; setZoom: (f: (z: number) => number) => void }) {
  return (
    <div className="flex items-center gap-2 text-sm">
      <button type="button" className={CLASSE_BOUTON_SECONDAIRE} aria-label="Zoom arrière" onClick={() => setZoom((z) => Math.max(ZOOM_MIN, z - PAS_ZOOM))}>
        −
      </button>
      <span data-testid="zoom-plan">{texte}</span>
      <button type="button" className={CLASSE_BOUTON_SECONDAIRE} aria-label="Zoom avant" onClick={() => setZoom((z) => Math.min(ZOOM_MAX, z + PAS_ZOOM))}>
        +
      </button>
      <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={() => setZoom(() => 1)}>
        Ajuster
      </button>
    </div>
  );
}
