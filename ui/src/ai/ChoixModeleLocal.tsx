// The assistant's "Modèle local" selector: a model missing from this host's runtime is pulled first,
// with its progress, then stored as the local back-end's model.
import { useEffect, useState } from "react";
import { journaliserErreur } from "../core/erreurs";
import { BarreProgressionModele } from "./BarreProgressionModele";
import {
  enregistrerReglagesIa,
  MODELE_DEFAUT,
  modeleInstalle,
  modelesLocaux,
  telechargerModele,
  type ModeleLocal,
  type ProgressionModele,
  type ReglagesIa,
} from "./ia";

interface Props {
  reglages: ReglagesIa;
  telechargement: string | null;
  onTelechargement: (modele: string | null) => void;
  onReglages: (r: ReglagesIa) => void;
  onErreur: (message: string) => void;
}

export function ChoixModeleLocal({ reglages, telechargement, onTelechargement, onReglages, onErreur }: Props) {
  const [modeles, setModeles] = useState<ModeleLocal[]>([]);
  const [progression, setProgression] = useState<ProgressionModele | null>(null);
  useEffect(() => {
    modelesLocaux().then(setModeles, journaliserErreur);
  }, []);

  const choisir = async (choix: string) => {
    const modele = choix.trim() || MODELE_DEFAUT;
    onErreur("");
    try {
      if (!(await modeleInstalle(modele))) {
        onTelechargement(modele);
        setProgression(null);
        await telechargerModele(modele, setProgression);
      }
    } catch (e) {
      onErreur(e instanceof Error ? e.message : String(e));
      onTelechargement(null);
      return;
    }
    onTelechargement(null);
    enregistrerReglagesIa({ ollamaModel: modele }).then(onReglages, (e: unknown) => onErreur(e instanceof Error ? e.message : String(e)));
  };

  const offert = modeles.some((m) => m.id === reglages.ollamaModel);
  return (
    <span className="flex flex-col gap-1">
      <label className="flex items-center gap-2">
        Modèle local
        <select
          className="rounded border border-slate-300 px-2 py-1"
          disabled={!!telechargement}
          value={offert ? reglages.ollamaModel : MODELE_DEFAUT}
          onChange={(e) => void choisir(e.target.value)}
        >
          {modeles.map((m) => (
            <option key={m.id} value={m.id}>
              {m.label} ({m.tailleApprox})
            </option>
          ))}
        </select>
      </label>
      {telechargement && (
        <span className="w-64 space-y-1">
          <BarreProgressionModele progression={progression} />
        </span>
      )}
    </span>
  );
}
