import { useEffect, useState } from "react";
import { AlertTriangle, X } from "lucide-react";
import { ecouterErreurDemarrage, effacerErreurDemarrage, lireErreurDemarrage, relancerDemarrage } from "./demarrage";

/** Amber banner with the start-up failure message, until the user hides it or a new run succeeds. */
export function BandeauErreurDemarrage() {
  const [message, setMessage] = useState<string | null>(lireErreurDemarrage);

  useEffect(() => {
    // A failure may have been stored between the first render and this effect.
    setMessage(lireErreurDemarrage());
    return ecouterErreurDemarrage(() => setMessage(lireErreurDemarrage()));
  }, []);

  if (!message) return null;
  return (
    <div
      role="alert"
      className="mb-4 flex items-start gap-3 rounded-lg border border-amber-300 bg-amber-50 p-3 text-sm text-amber-900"
    >
      <AlertTriangle className="mt-0.5 shrink-0 text-amber-500" size={18} aria-hidden="true" />
      <p className="flex-1">{message}</p>
      <button
        type="button"
        className="rounded border border-amber-400 px-2 py-0.5 font-medium text-amber-900 hover:bg-amber-100"
        onClick={() => void relancerDemarrage()}
      >
        Réessayer
      </button>
      <button
        type="button"
        aria-label="Masquer"
        className="rounded p-1 text-amber-700 hover:bg-amber-100"
        onClick={effacerErreurDemarrage}
      >
        <X size={16} aria-hidden="true" />
      </button>
    </div>
  );
}
