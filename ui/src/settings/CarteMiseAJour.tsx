// The settings page's update card, inside the host only: check by hand, install, restart.
import { useState } from "react";
import { Download, Loader2, RefreshCw } from "lucide-react";
import { VERSION_APPLICATION } from "../core/version";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_BOUTON_SECONDAIRE } from "../ui/styles";
import { installerMiseAJour, pourcentage, verifierMiseAJour, type MiseAJourDisponible, type ProgressionMiseAJour } from "./miseAJour";
import { Carte } from "./Carte";

/** The maker's update server, named in the card's text. */
export const DOMAINE_MISES_A_JOUR = "www.merovak.fr";

export function CarteMiseAJour() {
  const [occupe, setOccupe] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [offre, setOffre] = useState<MiseAJourDisponible | null>(null);
  const [progression, setProgression] = useState<ProgressionMiseAJour | null>(null);

  const verifier = async () => {
    setOccupe(true);
    setMessage(null);
    setOffre(null);
    setProgression(null);
    try {
      const o = await verifierMiseAJour();
      setOffre(o);
      setMessage(o ? `Version ${o.version} disponible.` : `Vous êtes à jour (v${VERSION_APPLICATION}).`);
    } catch (e) {
      setMessage(e instanceof Error && e.message ? e.message : "Impossible de vérifier les mises à jour.");
    }
    setOccupe(false);
  };

  const installer = async () => {
    setOccupe(true);
    setMessage("Téléchargement de la mise à jour…");
    try {
      await installerMiseAJour(setProgression);
    } catch (e) {
      setMessage(e instanceof Error && e.message ? e.message : "Échec de l’installation.");
      setOccupe(false);
    }
  };

  const pct = pourcentage(progression);
  return (
    <Carte titre="Mise à jour de l’application" icone={RefreshCw}>
      <p className="text-sm text-slate-600">
        Version installée : <strong>v{VERSION_APPLICATION}</strong>. Les mises à jour sont signées et téléchargées depuis{" "}
        {DOMAINE_MISES_A_JOUR} (pas de données chantier envoyées).
      </p>
      {message && (
        <p role="status" className="mt-3 text-sm text-slate-700">
          {message}
        </p>
      )}
      {offre?.notes && <p className="mt-3 whitespace-pre-line border-t border-slate-200 pt-2 text-xs text-slate-500">{offre.notes}</p>}
      {occupe && pct !== null && (
        <div className="mt-3 h-1.5 w-full overflow-hidden rounded bg-slate-100" role="progressbar" aria-valuenow={pct} aria-valuemin={0} aria-valuemax={100}>
          <div className="h-full bg-blue-600" style={{ width: `${pct}%` }} />
        </div>
      )}
      <div className="mt-4 flex flex-wrap gap-2">
        <button type="button" className={CLASSE_BOUTON_SECONDAIRE} disabled={occupe} onClick={verifier}>
          {occupe && !offre ? <Loader2 size={16} className="animate-spin" aria-hidden="true" /> : <RefreshCw size={16} aria-hidden="true" />}
          Vérifier
        </button>
        {offre && (
          <button type="button" className={CLASSE_BOUTON_PRINCIPAL} disabled={occupe} onClick={installer}>
            <Download size={16} aria-hidden="true" />
            Installer v{offre.version}
          </button>
        )}
      </div>
    </Carte>
  );
}
