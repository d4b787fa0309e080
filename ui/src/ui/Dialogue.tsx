// The modal frame of the catalogue forms: sticky title bar with a close cross, body, footer.
import { useEffect, useId, useRef, type ReactNode } from "react";
import { X } from "lucide-react";

export function Dialogue({
  titre,
  onFermer,
  pied,
  children,
  largeur = "max-w-2xl",
  erreur,
}: {
  titre: string;
  /** A failed save, shown beside the buttons. */
  erreur?: string | null;
  onFermer: () => void;
  pied: ReactNode;
  children: ReactNode;
  largeur?: string;
}) {
  const idTitre = useId();
  const panneau = useRef<HTMLDivElement>(null);
  const fermer = useRef(onFermer);
  fermer.current = onFermer;

  useEffect(() => {
    panneau.current?.focus();
    const surTouche = (e: KeyboardEvent) => {
      if (e.key === "Escape") fermer.current();
    };
    window.addEventListener("keydown", surTouche);
    return () => window.removeEventListener("keydown", surTouche);
  }, []);

  return (
    <div className="fixed inset-0 z-40 flex items-start justify-center overflow-y-auto bg-slate-900/40 p-4 md:items-center">
      <div
        ref={panneau}
        role="dialog"
        aria-modal="true"
        aria-labelledby={idTitre}
        tabIndex={-1}
        className={`flex max-h-[92vh] w-full ${largeur} flex-col rounded-xl bg-white shadow-xl outline-none`}
      >
        <div className="sticky top-0 flex items-center justify-between gap-3 rounded-t-xl border-b border-slate-200 bg-white px-5 py-3">
          <h2 id={idTitre} className="text-lg font-semibold text-slate-900">
            {titre}
          </h2>
          <button
            type="button"
            onClick={onFermer}
            aria-label="Fermer"
            title="Fermer"
            className="rounded-md p-1 text-slate-500 hover:bg-slate-100 hover:text-slate-900"
          >
            <X size={18} aria-hidden="true" />
          </button>
        </div>
        <div className="flex-1 overflow-y-auto px-5 py-4">{children}</div>
        <div className="flex items-center justify-end gap-2 border-t border-slate-200 px-5 py-3">
          {erreur && (
            <p role="alert" className="mr-auto whitespace-pre-line text-sm text-red-600">
              {erreur}
            </p>
          )}
          {pied}
        </div>
      </div>
    </div>
  );
}
