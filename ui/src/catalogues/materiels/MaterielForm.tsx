// The reusable tool form, with the coefficients the host derives from it.
import { Montant } from "../../core/formats";
import { ChampNombre, ChampTexte } from "../../ui/Champ";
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
      <ChampTexte libelle="Nom" placeholder="Ex. Coffrage bois, Échafaudage" valeur={m.nom} onChange={(nom) => onChange({ ...m, nom })} />
      <ChampTexte libelle="Description (optionnel)" valeur={m.description ?? ""} onChange={(t) => onChange(avecTexteOptionnel(m, "description", t))} />
      <div className="grid grid-cols-2 gap-3">
        <ChampNombre libelle="Coût d'achat HT (€)" emptyOnZero min={0} value={m.cout_achat_ht} onCommit={(n) => onChange({ ...m, cout_achat_ht: n })} />
        <ChampTexte libelle="Fournisseur (optionnel)" valeur={m.fournisseur ?? ""} onChange={(t) => onChange(avecTexteOptionnel(m, "fournisseur", t))} />
      </div>
      <div className="grid grid-cols-2 gap-3">
        <ChampNombre libelle="Durée de vie (années)" min={0} placeholder="Ex. 5" value={m.duree_vie_annees} onCommit={(n) => onChange(avecDureeVie(m, n))} />
        <ChampNombre
          libelle="Nombre d'utilisations"
          min={0}
          placeholder="Ex. 10 chantiers"
          value={m.nombre_utilisations}
          onCommit={(n) => onChange(avecNombreUtilisations(m, n))}
        />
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
