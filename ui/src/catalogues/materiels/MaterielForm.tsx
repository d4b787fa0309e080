// The reusable tool form, with the coefficients the host derives from it.
import { Montant } from "../../core/formats";
import { Champ } from "../../ui/Champ";
import { NumericInput } from "../../ui/NumericInput";
import { CLASSE_CHAMP } from "../../ui/styles";
import type { MaterielCatalogue } from "../types";
import { useCoefficients } from "./coefficients";
import { avecDureeVie, avecNombreUtilisations, avecTexteOptionnel } from "./valeursMateriel";

export function MaterielForm({ materiel: m, onChange }: { materiel: MaterielCatalogue; onChange: (m: MaterielCatalogue) => void }) {
  // While typing, the box keeps the previous figures until the host answers, instead of flickering.
  const coefficients = useCoefficients(m).valeurs;
  const annuel = coefficients?.annuel ?? null;
  const parUtilisation = coefficients?.parUtilisation ?? null;

  return (
    <div className="space-y-4">
      <p className="text-sm text-slate-500">
        Renseignez la durée de vie en années (amortissement annuel) et/ou le nombre d'utilisations prévues (coût par
        chantier). Au moins l'un des deux est requis.
      </p>
      <Champ libelle="Nom">
        {(id) => (
          <input
            id={id}
            className={CLASSE_CHAMP}
            placeholder="Ex. Coffrage bois, Échafaudage"
            value={m.nom}
            onChange={(e) => onChange({ ...m, nom: e.target.value })}
          />
        )}
      </Champ>
      <Champ libelle="Description (optionnel)">
        {(id) => (
          <input
            id={id}
            className={CLASSE_CHAMP}
            value={m.description ?? ""}
            onChange={(e) => onChange(avecTexteOptionnel(m, "description", e.target.value))}
          />
        )}
      </Champ>
      <div className="grid grid-cols-2 gap-3">
        <Champ libelle="Coût d'achat HT (€)">
          {(id) => <NumericInput id={id} emptyOnZero min={0} value={m.cout_achat_ht} onCommit={(n) => onChange({ ...m, cout_achat_ht: n })} />}
        </Champ>
        <Champ libelle="Fournisseur (optionnel)">
          {(id) => (
            <input
              id={id}
              className={CLASSE_CHAMP}
              value={m.fournisseur ?? ""}
              onChange={(e) => onChange(avecTexteOptionnel(m, "fournisseur", e.target.value))}
            />
          )}
        </Champ>
      </div>
      <div className="grid grid-cols-2 gap-3">
        <Champ libelle="Durée de vie (années)">
          {(id) => (
            <NumericInput id={id} min={0} placeholder="Ex. 5" value={m.duree_vie_annees} onCommit={(n) => onChange(avecDureeVie(m, n))} />
          )}
        </Champ>
        <Champ libelle="Nombre d'utilisations">
          {(id) => (
            <NumericInput
              id={id}
              min={0}
              placeholder="Ex. 10 chantiers"
              value={m.nombre_utilisations}
              onCommit={(n) => onChange(avecNombreUtilisations(m, n))}
            />
          )}
        </Champ>
      </div>
      {(annuel !== null || parUtilisation !== null) && (
        <section aria-label="Coefficients calculés" className="rounded-lg border border-blue-100 bg-blue-50 p-3 text-sm text-slate-700">
          <h3 className="mb-1 font-semibold text-slate-900">Coefficients calculés</h3>
          {annuel !== null && (
            <p>
              Amortissement annuel : <Montant valeur={annuel} />
              /an
            </p>
          )}
          {parUtilisation !== null && (
            <p>
              Coût par utilisation : <Montant valeur={parUtilisation} />
              /utilisation
            </p>
          )}
        </section>
      )}
    </div>
  );
}
