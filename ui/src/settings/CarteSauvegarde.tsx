// Local backups: export a file, restore from a file or from the latest automatic backup.
import { texteErreur } from "../core/erreurs";
import { useRef } from "react";
import { Download, HardDrive, RotateCcw, Upload } from "lucide-react";
import { estHote } from "../bridge";
import { useTable } from "../core/useTable";
import { CLASSE_BOUTON_SECONDAIRE } from "../ui/styles";
import { Carte } from "./Carte";
import {
  dernierBackupInterne,
  lireFichierTexte,
  restaurerDepuisTurtle,
  restaurerDernierBackupInterne,
  telechargerBackupLocal,
  type ResultatRestauration,
} from "./commandes";

export const CONFIRMATION_RESTAURATION =
  "Restaurer cette sauvegarde remplacera toutes les données locales actuelles (devis, clients, catalogues, paramètres).\n\n" +
  "Exportez d’abord une sauvegarde si vous voulez pouvoir revenir en arrière.\n\nContinuer ?";
export const CONFIRMATION_RESTAURATION_AUTO =
  "Restaurer la dernière sauvegarde automatique remplacera toutes les données locales actuelles. Une sauvegarde de l’état courant est créée avant. Continuer ?";

const messageRestauration = (r: ResultatRestauration) =>
  [
    `Restauration OK : ${r.projets} devis, ${r.clients} clients, ${r.materiaux} matériaux, ${r.ouvrages} ouvrages.`,
    ...(r.warnings ?? []).map((w) => `Avertissement : ${w}`),
  ].join("\n");

/** The French date and time of a backup, in this computer's time zone. */
const dateHeure = (horodatage: number) =>
  new Date(horodatage).toLocaleString("fr-FR", { dateStyle: "short", timeStyle: "short" });

export function CarteSauvegarde({
  occupe,
  setOccupe,
  afficher,
}: {
  occupe: boolean;
  setOccupe: (v: boolean) => void;
  afficher: (texte: string | null, dureeMs?: number) => void;
}) {
  const choixFichier = useRef<HTMLInputElement>(null);
  const { donnees: derniere } = useTable("local_backups", dernierBackupInterne);
  const lieu = estHote() ? "sur cet ordinateur" : "dans ce navigateur";
  const hors = estHote() ? "hors de cet ordinateur" : "hors de ce navigateur";

  const exporter = async () => {
    setOccupe(true);
    afficher(null);
    try {
      await telechargerBackupLocal();
      afficher("Sauvegarde téléchargée.", 3000);
    } catch (e) {
      console.error("[merovak] export de sauvegarde", e);
      afficher("Échec de l’export. Réessayez.");
    }
    setOccupe(false);
  };

  const restaurer = async (executer: () => Promise<ResultatRestauration>, repli: string) => {
    setOccupe(true);
    try {
      const resultat = await executer();
      afficher(messageRestauration(resultat));
      // Warnings need time to be read before the reload.
      setTimeout(() => window.location.reload(), (resultat.warnings ?? []).length > 0 ? 8000 : 1200);
    } catch (e) {
      setOccupe(false);
      const message = e instanceof Error ? texteErreur(e) : "";
      afficher(message ? `Échec de la restauration : ${message}` : repli);
    }
  };

  const fichierChoisi = (fichier: File | undefined) => {
    // Reset at once, so choosing the same file again starts another restore.
    if (choixFichier.current) choixFichier.current.value = "";
    if (!fichier || !window.confirm(CONFIRMATION_RESTAURATION)) return;
    void restaurer(async () => restaurerDepuisTurtle(await lireFichierTexte(fichier)), "Échec de la restauration. Vérifiez le fichier.");
  };

  return (
    <Carte titre="Sauvegarde locale" icone={HardDrive}>
      <p className="text-sm text-slate-600">
        Vos données restent {lieu}. Une sauvegarde automatique est créée au démarrage (max 1/jour, 5 conservées) et avant toute
        restauration. Exportez aussi un fichier <code className="rounded bg-slate-100 px-1">.ttl</code> pour le conserver {hors}.
      </p>
      <p className="mt-2 text-sm text-slate-500" data-testid="derniere-sauvegarde">
        {derniere
          ? `Dernière sauvegarde locale : ${dateHeure(derniere.cree_le)} (${derniere.origine === "pre-restore" ? "avant restauration" : "automatique"})`
          : "Aucune sauvegarde automatique pour le moment."}
      </p>
      <div className="mt-4 flex flex-wrap gap-2">
        <button type="button" className={CLASSE_BOUTON_SECONDAIRE} disabled={occupe} onClick={exporter}>
          <Download size={16} aria-hidden="true" />
          Exporter une sauvegarde
        </button>
        <button type="button" className={CLASSE_BOUTON_SECONDAIRE} disabled={occupe} onClick={() => choixFichier.current?.click()}>
          <Upload size={16} aria-hidden="true" />
          Restaurer une sauvegarde…
        </button>
        <button
          type="button"
          className={CLASSE_BOUTON_SECONDAIRE}
          disabled={occupe || !derniere}
          onClick={() => {
            if (window.confirm(CONFIRMATION_RESTAURATION_AUTO)) void restaurer(restaurerDernierBackupInterne, "Échec de la restauration.");
          }}
        >
          <RotateCcw size={16} aria-hidden="true" />
          Restaurer la dernière auto
        </button>
        <input
          ref={choixFichier}
          type="file"
          accept=".ttl,.nt,.txt,text/turtle,text/plain"
          className="hidden"
          data-testid="fichier-sauvegarde"
          onChange={(e) => fichierChoisi(e.target.files?.[0])}
        />
      </div>
    </Carte>
  );
}
