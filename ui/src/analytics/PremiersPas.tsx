// The getting-started card: four steps, each a link, with the host's record of which are done.
import { ArrowRight, Check, Circle, X } from "lucide-react";
import { useEffect, useState } from "react";
import { Link } from "react-router";
import { chargerPrefs, ecrirePref, lirePref } from "../bridge";
import type { PremiersPas as Etapes } from "./analyses";

export const CLE_PREMIERS_PAS_MASQUES = "merovak-onboarding-dismissed";

const ETAPES: { cle: keyof Omit<Etapes, "faits">; libelle: string; lien: string }[] = [
  { cle: "parametres", libelle: "Paramètres entreprise et taux horaire", lien: "/parametres" },
  { cle: "materiaux", libelle: "Ajouter vos prix matériaux (import ou saisie)", lien: "/materiaux" },
  { cle: "ouvrages", libelle: "Créer vos ouvrages / recettes", lien: "/ouvrages" },
  { cle: "devis", libelle: "Créer un premier devis", lien: "/devis/nouveau" },
];

/** Whether the card was dismissed; null until the settings store answered (an unavailable one: not dismissed). */
function useMasque(): [boolean | null, () => void] {
  const [masque, setMasque] = useState<boolean | null>(null);
  useEffect(() => {
    let actif = true;
    void chargerPrefs().then(() => actif && setMasque(lirePref(CLE_PREMIERS_PAS_MASQUES) === "1"));
    return () => {
      actif = false;
    };
  }, []);
  const masquer = () => {
    setMasque(true);
    // A failed write is ignored: the card stays hidden for this visit.
    ecrirePref(CLE_PREMIERS_PAS_MASQUES, "1").catch(() => {});
  };
  return [masque, masquer];
}

export function CartePremiersPas({ etapes }: { etapes: Etapes }) {
  const [masque, masquer] = useMasque();
  if (masque !== false || etapes.faits >= ETAPES.length) return null;
  return (
    <section
      data-testid="carte-premiers-pas"
      className="rounded-xl border border-blue-200 bg-blue-50/60 p-5 shadow-sm"
      aria-labelledby="titre-premiers-pas"
    >
      <div className="flex items-start justify-between gap-4">
        <div>
          <h2 id="titre-premiers-pas" className="text-base font-semibold text-slate-900">
            Premiers pas
          </h2>
          <p className="mt-1 text-sm text-slate-600">
            D’abord votre <strong>base de prix</strong> (matériaux et ouvrages), puis un devis qui s’en sert : le prix
            client se calcule automatiquement.
          </p>
        </div>
        <button
          type="button"
          onClick={masquer}
          className="inline-flex items-center gap-1 rounded-md px-2 py-1 text-sm text-slate-500 hover:bg-white hover:text-slate-900"
        >
          <X size={14} aria-hidden="true" />
          Masquer
        </button>
      </div>
      <div
        className="mt-4 h-2 overflow-hidden rounded-full bg-blue-100"
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={ETAPES.length}
        aria-valuenow={etapes.faits}
      >
        <div className="h-full rounded-full bg-blue-600" style={{ width: `${(etapes.faits / ETAPES.length) * 100}%` }} />
      </div>
      <ol className="mt-4 grid gap-2 sm:grid-cols-2">
        {ETAPES.map(({ cle, libelle, lien }) => {
          const fait = etapes[cle];
          return (
            <li key={cle}>
              <Link
                to={lien}
                data-fait={fait}
                className="flex items-center gap-2 rounded-lg bg-white px-3 py-2 text-sm shadow-sm hover:bg-slate-50"
              >
                {fait ? (
                  <Check size={16} className="text-emerald-600" aria-label="Fait" />
                ) : (
                  <Circle size={16} className="text-slate-400" aria-label="À faire" />
                )}
                <span className={fait ? "text-slate-500 line-through" : "text-slate-800"}>{libelle}</span>
                {!fait && <ArrowRight size={14} className="ml-auto text-blue-600" aria-hidden="true" />}
              </Link>
            </li>
          );
        })}
      </ol>
    </section>
  );
}
