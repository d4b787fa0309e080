// The machine form: used by the machines page and embedded in the recipe row editor.
import { Champ } from "../../ui/Champ";
import { NumericInput } from "../../ui/NumericInput";
import { CLASSE_CHAMP } from "../../ui/styles";
import { UniteSelect } from "../../ui/UniteSelect";
import type { EnginCatalogue, FamilleEngin, ModeFacturation, Propriete } from "../types";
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
import { avecChamp } from "../types";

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
      <Champ libelle="Nom">
        {(id) => <input id={id} className={CLASSE_CHAMP} value={e.nom} onChange={(ev) => onChange({ ...e, nom: ev.target.value })} />}
      </Champ>
      <Champ libelle="Appartenance">
        {(id) => (
          <select
            id={id}
            className={CLASSE_CHAMP}
            value={e.propriete}
            onChange={(ev) => onChange({ ...e, propriete: ev.target.value as Propriete })}
          >
            {PROPRIETES.map((p) => (
              <option key={p.valeur} value={p.valeur}>
                {p.libelle}
              </option>
            ))}
          </select>
        )}
      </Champ>
      <div className="grid grid-cols-2 gap-3">
        <Champ libelle="Famille">
          {(id) => (
            <select
              id={id}
              className={CLASSE_CHAMP}
              value={e.famille}
              onChange={(ev) => onChange({ ...e, famille: ev.target.value as FamilleEngin })}
            >
              {FAMILLES.map((f) => (
                <option key={f.valeur} value={f.valeur}>
                  {f.libelle}
                </option>
              ))}
            </select>
          )}
        </Champ>
        <Champ libelle="Facturation">
          {(id) => (
            <select
              id={id}
              className={CLASSE_CHAMP}
              value={e.mode_facturation}
              onChange={(ev) => onChange(avecModeFacturation(e, ev.target.value as ModeFacturation))}
            >
              {MODES_FACTURATION.map((m) => (
                <option key={m.valeur} value={m.valeur}>
                  {m.libelle}
                </option>
              ))}
            </select>
          )}
        </Champ>
      </div>
      {location && (
        <Champ libelle="Fournisseur location">
          {(id) => (
            <input
              id={id}
              className={CLASSE_CHAMP}
              placeholder="ex. Loxam, Kiloutou…"
              value={e.fournisseur_label ?? ""}
              onChange={(ev) => onChange(avecTexte(e, "fournisseur_label", ev.target.value))}
            />
          )}
        </Champ>
      )}
      <div className="grid grid-cols-2 gap-3">
        <Champ libelle={location ? "Tarif location HT (€)" : "Coût unitaire HT (€) — ou laisser 0 pour amortissement"}>
          {(id) => (
            <NumericInput id={id} emptyOnZero min={0} value={e.cout_unitaire_ht} onCommit={(n) => onChange({ ...e, cout_unitaire_ht: n })} />
          )}
        </Champ>
        <Champ libelle="Unité">
          {(id) => <UniteSelect id={id} mode="recette" value={e.unite} onChange={(u) => onChange({ ...e, unite: u })} />}
        </Champ>
      </div>
      {!location && (
        <fieldset className="space-y-3 rounded-lg border border-slate-200 p-3">
          <legend className="px-1 text-sm font-semibold text-slate-800">Amortissement</legend>
          <div className="grid grid-cols-2 gap-3">
            <Champ libelle="Amortissement mensuel €">
              {(id) => (
                <NumericInput
                  id={id}
                  min={0}
                  placeholder="ex. 2500"
                  value={e.amortissement_mensuel_ht}
                  onCommit={(n) => onChange(avecChamp(e, "amortissement_mensuel_ht", montantOptionnel(n)))}
                />
              )}
            </Champ>
            <Champ libelle="Jours ouvrables / mois">
              {(id) => (
                <NumericInput
                  id={id}
                  value={e.jours_ouvrables_mois ?? JOURS_OUVRABLES_DEFAUT}
                  onCommit={(n) => onChange({ ...e, jours_ouvrables_mois: auMoinsUn(n, JOURS_OUVRABLES_DEFAUT) })}
                />
              )}
            </Champ>
          </div>
          {e.mode_facturation === "rotation" && (
            <Champ libelle="Rotations / jour (référence décharge proche)">
              {(id) => (
                <NumericInput
                  id={id}
                  value={e.rotations_jour_reference ?? ROTATIONS_JOUR_DEFAUT}
                  onCommit={(n) => onChange({ ...e, rotations_jour_reference: auMoinsUn(n, ROTATIONS_JOUR_DEFAUT) })}
                />
              )}
            </Champ>
          )}
          <p className="text-xs text-slate-500">Si coût unitaire = 0, calcul auto depuis l'amortissement.</p>
        </fieldset>
      )}
      <Champ libelle="Description">
        {(id) => (
          <textarea
            id={id}
            rows={3}
            className={CLASSE_CHAMP}
            value={e.description ?? ""}
            onChange={(ev) => onChange(avecTexte(e, "description", ev.target.value))}
          />
        )}
      </Champ>
    </div>
  );
}
