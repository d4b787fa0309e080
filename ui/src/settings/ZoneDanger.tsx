// Wiping every local record, behind a confirmation.
import { useState } from "react";
import { Loader2, Trash2, TriangleAlert } from "lucide-react";
import { estHote } from "../bridge";
import { Carte } from "./Carte";
import { reinitialiserToutesLesDonnees } from "./commandes";

export const CONFIRMATION_REINITIALISATION =
  "Cette action supprime définitivement :\n" +
  "• tous les devis et leurs lignes\n" +
  "• tous les clients\n" +
  "• le catalogue ouvrages, matériaux et engins\n" +
  "• les paramètres entreprise (remis aux valeurs par défaut)\n\n" +
  "Conseil : exportez une sauvegarde avant.\n\n" +
  "Cette action est irréversible. Continuer ?";

export function ZoneDanger({ occupe, afficher }: { occupe: boolean; afficher: (texte: string | null, dureeMs?: number) => void }) {
  const [enCours, setEnCours] = useState(false);
  const lieu = estHote() ? "sur cet ordinateur" : "dans ce navigateur";

  const reinitialiser = async () => {
    if (!window.confirm(CONFIRMATION_REINITIALISATION)) return;
    setEnCours(true);
    try {
      await reinitialiserToutesLesDonnees();
    } catch (e) {
      console.error("[merovak] réinitialisation", e);
      setEnCours(false);
      afficher("Échec de la réinitialisation. Réessayez.");
      return;
    }
    window.location.hash = "#/";
    window.location.reload();
  };

  return (
    <Carte titre="Zone de danger" icone={TriangleAlert} danger>
      <p className="text-sm text-slate-600">
        Supprime toutes les données stockées localement {lieu} (devis, clients, catalogues) et réinitialise les paramètres
        entreprise. Cette action ne peut pas être annulée — exportez une sauvegarde avant.
      </p>
      <button
        type="button"
        disabled={enCours || occupe}
        onClick={reinitialiser}
        className="mt-4 inline-flex items-center gap-2 rounded-lg bg-red-600 px-3.5 py-2 text-sm font-medium text-white hover:bg-red-700 disabled:cursor-not-allowed disabled:opacity-50"
      >
        {enCours ? <Loader2 size={16} className="animate-spin" aria-hidden="true" /> : <Trash2 size={16} aria-hidden="true" />}
        {enCours ? "Réinitialisation…" : "Réinitialiser toutes les données"}
      </button>
    </Carte>
  );
}
