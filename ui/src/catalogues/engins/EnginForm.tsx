// The machine form: used by the machines page and embedded in the recipe row editor.
import { Champ, ChampChoix, ChampNombre, ChampTexte } from "../../ui/Champ";
import { UniteSelect } from "../../ui/UniteSelect";
import { avecChamp, type EnginCatalogue, type FamilleEngin, type ModeFacturation, type Propriete } from "../types";
import {
  auMoinsUn,
  avecModeFacturation,
  avecTexte,
  FAMILLES,
  JOURS_OUVRABLES_DEFAUT,
  MODES_FACTURATION,
  montantOptionnel,
  PROPRIETES,
  ROTATIONS_JOUR_DEFAUT,
} from "./valeursEngin";

export interface EnginFormProps {
  engin: EnginCatalogue;
  onChange: (engin: EnginCatalogue) => void;
}

export function EnginForm({ engin: e, onChange }: EnginFormProps) {
  const location = e.propriete === "location";

  return (
    <div className="space-y-4">
      <p className="text-sm text-slate-500">
        Matériel propre : amortissement mensuel. Location : tarif catalogue et fournisseur. Les km, rotations et
        accessibilité se renseignent sur chaque ligne de recette.
      </p>
      <ChampTexte libelle="Nom" valeur={e.nom} onChange={(nom) => onChange({ ...e, nom })} />
      <ChampChoix libelle="Appartenance" valeur={e.propriete} options={PROPRIETES} onChange={(propriete: Propriete) => onChange({ ...e, propriete })} />
      <div className="grid grid-cols-2 gap-3">
        <ChampChoix libelle="Famille" valeur={e.famille} options={FAMILLES} onChange={(famille: FamilleEngin) => onChange({ ...e, famille })} />
        <ChampChoix
          libelle="Facturation"
          valeur={e.mode_facturation}
          options={MODES_FACTURATION}
          onChange={(mode: ModeFacturation) => onChange(avecModeFacturation(e, mode))}
        />
      </div>
      {location && (
        <ChampTexte
          libelle="Fournisseur location"
          placeholder="ex. Loxam, Kiloutou…"
          valeur={e.fournisseur_label ?? ""}
          onChange={(t) => onChange(avecTexte(e, "fournisseur_label", t))}
        />
      )}
      <div className="grid grid-cols-2 gap-3">
        <ChampNombre
          libelle={location ? "Tarif location HT (€)" : "Coût unitaire HT (€) — ou laisser 0 pour amortissement"}
          emptyOnZero
          min={0}
          value={e.cout_unitaire_ht}
          onCommit={(n) => onChange({ ...e, cout_unitaire_ht: n })}
        />
        <Champ libelle="Unité">
          {(id) => <UniteSelect id={id} mode="recette" value={e.unite} onChange={(u) => onChange({ ...e, unite: u })} />}
        </Champ>
      </div>
      {!location && (
        <fieldset className="space-y-3 rounded-lg border border-slate-200 p-3">
          <legend className="px-1 text-sm font-semibold text-slate-800">Amortissement</legend>
          <div className="grid grid-cols-2 gap-3">
            <ChampNombre
              libelle="Amortissement mensuel €"
              min={0}
              placeholder="ex. 2500"
              value={e.amortissement_mensuel_ht}
              onCommit={(n) => onChange(avecChamp(e, "amortissement_mensuel_ht", montantOptionnel(n)))}
            />
            <ChampNombre
              libelle="Jours ouvrables / mois"
              value={e.jours_ouvrables_mois ?? JOURS_OUVRABLES_DEFAUT}
              onCommit={(n) => onChange({ ...e, jours_ouvrables_mois: auMoinsUn(n, JOURS_OUVRABLES_DEFAUT) })}
            />
          </div>
          {e.mode_facturation === "rotation" && (
            <ChampNombre
              libelle="Rotations / jour (référence décharge proche)"
              value={e.rotations_jour_reference ?? ROTATIONS_JOUR_DEFAUT}
              onCommit={(n) => onChange({ ...e, rotations_jour_reference: auMoinsUn(n, ROTATIONS_JOUR_DEFAUT) })}
            />
          )}
          <p className="text-xs text-slate-500">Si coût unitaire = 0, calcul auto depuis l'amortissement.</p>
        </fieldset>
      )}
      <ChampTexte libelle="Description" lignes={3} valeur={e.description ?? ""} onChange={(t) => onChange(avecTexte(e, "description", t))} />
    </div>
  );
}
