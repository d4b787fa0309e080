import { useEffect, useRef } from "react";
import { BrainCircuit, Download, LoaderCircle, TriangleAlert } from "lucide-react";
import { BarreProgressionModele } from "./BarreProgressionModele";
import type { EtatPreparation } from "./usePreparationIaLocale";

interface Props {
  etat: EtatPreparation;
  onReessayer: () => void;
  onChoisir: (id: string) => void;
  onContinuerSansIa: () => void;
}

/** The modal panel over the frame while the local model is being made ready. */
export function DialoguePreparationIa({ etat, onReessayer, onChoisir, onContinuerSansIa }: Props) {
  const panneau = useRef<HTMLDivElement>(null);
  useEffect(() => panneau.current?.focus(), []);
  const erreur = etat.phase === "error";

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-slate-900/40 p-4 backdrop-blur-sm">
      <div
        ref={panneau}
        role="dialog"
        aria-modal="true"
        aria-labelledby="preparation-ia-titre"
        tabIndex={-1}
        className="w-full max-w-md rounded-xl bg-white p-6 shadow-xl outline-none"
      >
        <div className="mb-4 flex items-start gap-3">
          {erreur ? (
            <TriangleAlert className="mt-0.5 shrink-0 text-amber-500" size={24} aria-hidden="true" />
          ) : (
            <BrainCircuit className="mt-0.5 shrink-0 text-blue-600" size={24} aria-hidden="true" />
          )}
          <div>
            <h2 id="preparation-ia-titre" className="text-lg font-semibold text-slate-900">
              Préparation de l’IA locale
            </h2>
            <p className="text-sm text-slate-500">Aucune donnée ne quitte votre machine</p>
          </div>
        </div>

        {erreur && (
          <div className="space-y-3">
            <p className="text-sm text-red-600">{etat.erreur}</p>
            <button
              type="button"
              onClick={onReessayer}
              className="w-full rounded-lg bg-blue-600 px-4 py-2 text-sm font-medium text-white hover:bg-blue-700"
            >
              Réessayer
            </button>
            <button
              type="button"
              onClick={onContinuerSansIa}
              className="w-full rounded-lg border border-slate-300 px-4 py-2 text-sm font-medium text-slate-700 hover:bg-slate-50"
            >
              Continuer sans l’IA locale
            </button>
          </div>
        )}

        {etat.phase === "choose" && (
          <div className="space-y-3">
            <p className="text-sm text-slate-700">
              Choisissez le modèle à télécharger. Vous pourrez en changer plus tard dans l’assistant.
            </p>
            {etat.modeles.map((m) => (
              <button
                key={m.id}
                type="button"
                onClick={() => onChoisir(m.id)}
                className="w-full rounded-lg border border-slate-200 px-4 py-3 text-left hover:border-blue-400 hover:bg-blue-50"
              >
                <span className="flex items-baseline justify-between gap-2">
                  <span className="font-medium text-slate-900">{m.label}</span>
                  <span className="text-xs text-slate-500">{m.tailleApprox}</span>
                </span>
                <span className="block text-xs text-slate-500">{m.detail}</span>
              </button>
            ))}
          </div>
        )}

        {(etat.phase === "runtime" || etat.phase === "check-model" || etat.phase === "download") && (
          <div className="space-y-3">
            <p className="flex items-center gap-2 text-sm text-slate-700">
              {etat.phase === "download" ? (
                <Download className="shrink-0 text-blue-600" size={18} aria-hidden="true" />
              ) : (
                <LoaderCircle className="shrink-0 animate-spin text-blue-600" size={18} aria-hidden="true" />
              )}
              <span>{etat.message}</span>
            </p>
            {etat.phase === "download" && <ProgressionTelechargement etat={etat} />}
          </div>
        )}
      </div>
    </div>
  );
}

function ProgressionTelechargement({ etat }: { etat: EtatPreparation }) {
  const taille = etat.modeles.find((m) => m.id === etat.modeleChoisi)?.tailleApprox ?? "Plusieurs Go";
  return (
    <div className="space-y-1">
      <BarreProgressionModele progression={etat.progression} />
      <p className="text-xs text-slate-500">{taille} — une seule fois par modèle.</p>
    </div>
  );
}
