// The update notice above every page, inside the host only: 4 s after start, an update not dismissed.
import { useEffect, useState } from "react";
import { Download, Loader2, RefreshCw, X } from "lucide-react";
import { VERSION_APPLICATION } from "../core/version";
import { CLASSE_BOUTON_ICONE, CLASSE_BOUTON_PRINCIPAL, CLASSE_BOUTON_SECONDAIRE } from "../ui/styles";
import {
  estIgnoree,
  ignorer,
  installerMiseAJour,
  miseAJourPossible,
  verificationAutomatique,
  pourcentage,
  verifierMiseAJour,
  type MiseAJourDisponible,
  type ProgressionMiseAJour,
} from "./miseAJour";

export const DELAI_VERIFICATION_MS = 4000;

export function BandeauMiseAJour() {
  const [offre, setOffre] = useState<MiseAJourDisponible | null>(null);
  const [installation, setInstallation] = useState(false);
  const [progression, setProgression] = useState<ProgressionMiseAJour | null>(null);
  const [erreur, setErreur] = useState<string | null>(null);

  useEffect(() => {
    if (!miseAJourPossible()) return;
    let actif = true;
    const minuteur = setTimeout(() => {
      verificationAutomatique()
        .then((possible) => (possible && actif ? verifierMiseAJour() : null))
        .then(
        (o) => {
          if (actif && o && !estIgnoree(o.version)) setOffre(o);
        },
        () => {}, // an automatic check that fails says nothing
      );
    }, DELAI_VERIFICATION_MS);
    return () => {
      actif = false;
      clearTimeout(minuteur);
    };
  }, []);

  if (!offre) return null;

  const installer = async () => {
    setInstallation(true);
    setErreur(null);
    try {
      await installerMiseAJour(setProgression);
    } catch (e) {
      setErreur(e instanceof Error && e.message ? e.message : "Échec de la mise à jour.");
      setInstallation(false);
    }
  };
  const plusTard = () => {
    ignorer(offre.version);
    setOffre(null);
  };
  const pct = pourcentage(progression);

  return (
    <div role="status" className="mb-4 flex items-start gap-3 rounded-xl border border-blue-200 bg-blue-50 px-4 py-3 text-sm text-slate-800">
      <RefreshCw size={18} aria-hidden="true" className="mt-0.5 shrink-0 text-blue-600" />
      <div className="min-w-0 flex-1 space-y-2">
        <p className="font-medium">
          Mise à jour {offre.version} disponible
          <span className="font-normal text-slate-500"> (vous êtes en v{VERSION_APPLICATION})</span>
        </p>
        {offre.notes && <p className="whitespace-pre-line text-slate-600">{offre.notes}</p>}
        {installation && (
          <p className="text-slate-600">
            Téléchargement{pct === null ? "…" : ` · ${pct} %`} — l’app redémarrera ensuite.
          </p>
        )}
        {erreur && <p className="text-red-600">{erreur}</p>}
        <div className="flex flex-wrap gap-2">
          <button type="button" className={CLASSE_BOUTON_PRINCIPAL} disabled={installation} onClick={installer}>
            {installation ? <Loader2 size={16} className="animate-spin" aria-hidden="true" /> : <Download size={16} aria-hidden="true" />}
            Installer et redémarrer
          </button>
          <button type="button" className={CLASSE_BOUTON_SECONDAIRE} disabled={installation} onClick={plusTard}>
            Plus tard
          </button>
        </div>
      </div>
      <button type="button" className={CLASSE_BOUTON_ICONE} aria-label="Fermer" title="Fermer" disabled={installation} onClick={plusTard}>
        <X size={16} aria-hidden="true" />
      </button>
    </div>
  );
}
