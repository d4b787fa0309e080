// The progress bar of a model pull: bytes received over the total, and the percentage.
import { formaterOctets } from "./formaterOctets";
import type { ProgressionModele } from "./ia";

export function BarreProgressionModele({ progression: p }: { progression: ProgressionModele | null }) {
  const pourcent = p?.percent ?? 0;
  const gauche =
    p && p.total > 0 ? `${formaterOctets(p.completed)} / ${formaterOctets(p.total)}` : (p?.status ?? "connexion…");
  return (
    <>
      <div
        role="progressbar"
        aria-label="Téléchargement du modèle"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={pourcent}
        className="h-2 overflow-hidden rounded-full bg-slate-200"
      >
        <div className="h-full rounded-full bg-blue-600 transition-all" style={{ width: `${pourcent === 0 ? 5 : pourcent}%` }} />
      </div>
      <div className="flex justify-between text-xs text-slate-500">
        <span>{gauche}</span>
        <span>{pourcent}%</span>
      </div>
    </>
  );
}
