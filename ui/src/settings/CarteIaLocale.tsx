// The settings page's local AI card, inside the host only: offers again the preparation the user
// set aside at start-up ("Continuer sans l’IA locale").
import { useState } from "react";
import { BrainCircuit } from "lucide-react";
import { useRouvrirPreparationIa } from "../ai/PreparationIaLocale";
import { texteErreur } from "../core/erreurs";
import { CLASSE_BOUTON_SECONDAIRE } from "../ui/styles";
import { Carte } from "./Carte";

export function CarteIaLocale() {
  const rouvrir = useRouvrirPreparationIa();
  const [erreur, setErreur] = useState<string | null>(null);
  if (!rouvrir) return null;
  return (
    <Carte titre="IA locale" icone={BrainCircuit}>
      <p className="text-sm text-slate-600">
        L’assistant de chiffrage fonctionne avec un modèle installé sur cet ordinateur : les descriptions de chantier ne quittent
        pas votre poste.
      </p>
      {erreur && (
        <p role="alert" className="mt-3 text-sm text-red-600">
          {erreur}
        </p>
      )}
      <button
        type="button"
        className={`${CLASSE_BOUTON_SECONDAIRE} mt-3`}
        onClick={() => {
          setErreur(null);
          rouvrir().catch((e: unknown) => setErreur(texteErreur(e)));
        }}
      >
        Préparer l’IA locale
      </button>
    </Carte>
  );
}
