// Company settings: identity, pricing defaults, benchmark consent, updates, backups and the reset.
import { useEffect, useRef, useState } from "react";
import { Save } from "lucide-react";
import { ErreurHote, estHote } from "../bridge";
import type { Parametres } from "../core/records";
import { useTable } from "../core/useTable";
import { CLASSE_BOUTON_PRINCIPAL } from "../ui/styles";
import { CarteChiffrage } from "./CarteChiffrage";
import { CarteEntreprise } from "./CarteEntreprise";
import { CarteFacturation } from "./CarteFacturation";
import { CarteIaLocale } from "./CarteIaLocale";
import { CarteMiseAJour } from "./CarteMiseAJour";
import { CarteSauvegarde } from "./CarteSauvegarde";
import { enregistrerParametres, lireParametres } from "./commandes";
import { miseAJourPossible } from "./miseAJour";
import { ZoneDanger } from "./ZoneDanger";

export const MESSAGE_ENREGISTRE = "Paramètres enregistrés.";
export const MESSAGE_ECHEC = "Échec de l’enregistrement des paramètres. Réessayez.";

function useStatut() {
  const [statut, setStatut] = useState<string | null>(null);
  const minuteur = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (minuteur.current) clearTimeout(minuteur.current);
  }, []);
  const afficher = (texte: string | null, dureeMs?: number) => {
    if (minuteur.current) clearTimeout(minuteur.current);
    minuteur.current = null;
    setStatut(texte);
    if (texte && dureeMs) minuteur.current = setTimeout(() => setStatut(null), dureeMs);
  };
  return [statut, afficher] as const;
}

export default function ParametresPage() {
  const { donnees: stocke } = useTable("parametres", lireParametres);
  const [copie, setCopie] = useState<Parametres | null>(null);
  const [statut, afficher] = useStatut();
  const [occupe, setOccupe] = useState(false);
  const affiche = copie ?? stocke;

  if (!affiche) return null;

  const modifier = (champ: string, valeur: unknown) => setCopie((c) => ({ ...(c ?? affiche), [champ]: valeur }));

  const enregistrer = async () => {
    try {
      await enregistrerParametres(affiche);
      setCopie(null);
      afficher(MESSAGE_ENREGISTRE, 2500);
    } catch (e) {
      console.error("[merovak] enregistrement des paramètres", e);
      // A value the host refuses says which field; anything else keeps the general text.
      const refus = e instanceof ErreurHote && e.statut >= 400 && e.statut < 500 && e.statut !== 401 && e.statut !== 403;
      afficher(refus ? `${MESSAGE_ECHEC} ${e.message}` : MESSAGE_ECHEC, 4000);
    }
  };

  return (
    <div className="space-y-6">
      <header className="flex flex-col gap-3 md:flex-row md:items-start md:justify-between">
        <div>
          <h1 className="text-2xl font-semibold text-slate-900">Paramètres</h1>
          <p className="mt-1 text-sm text-slate-500">Configurez votre entreprise, votre IA et vos préférences de chiffrage</p>
        </div>
        <div className="flex items-center gap-3">
          {statut && (
            <span role="status" className={`whitespace-pre-line text-sm ${statut.startsWith("Échec") ? "text-red-600" : "text-green-700"}`}>
              {statut}
            </span>
          )}
          <button type="button" className={CLASSE_BOUTON_PRINCIPAL} onClick={enregistrer}>
            <Save size={16} aria-hidden="true" />
            Enregistrer
          </button>
        </div>
      </header>
      <div className="grid gap-6 lg:grid-cols-2">
        <CarteEntreprise parametres={affiche} modifier={modifier} />
        <CarteChiffrage parametres={affiche} modifier={modifier} />
        <CarteFacturation parametres={affiche} modifier={modifier} />
      </div>
      {estHote() && <CarteIaLocale />}
      {estHote() && miseAJourPossible() && <CarteMiseAJour />}
      <CarteSauvegarde occupe={occupe} setOccupe={setOccupe} afficher={afficher} />
      <ZoneDanger occupe={occupe} afficher={afficher} />
    </div>
  );
}
