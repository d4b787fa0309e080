// The material form, shared by the materials dialog and the recipe row's inline creation.
import { Champ } from "../../ui/Champ";
import { NumericInput } from "../../ui/NumericInput";
import { CLASSE_CHAMP } from "../../ui/styles";
import { UniteSelect } from "../../ui/UniteSelect";
import type { MateriauCatalogue } from "../types";

export interface MateriauEditorFormProps {
  materiau: MateriauCatalogue;
  onChange: (materiau: MateriauCatalogue) => void;
  showDescription?: boolean;
}

export function MateriauEditorForm({ materiau: m, onChange, showDescription = true }: MateriauEditorFormProps) {
  const maj = <K extends keyof MateriauCatalogue>(champ: K, valeur: MateriauCatalogue[K]) => onChange({ ...m, [champ]: valeur });

  return (
    <div className="space-y-4">
      <p className="text-sm text-slate-500">
        Prix d'achat et frais de transport — utilisés pour calculer le coût direct des lignes de devis.
      </p>
      <div className="grid grid-cols-2 gap-3">
        <Champ libelle="Référence">
          {(id) => <input id={id} className={CLASSE_CHAMP} value={m.ref ?? ""} onChange={(e) => maj("ref", e.target.value)} />}
        </Champ>
        <Champ libelle="Unité">{(id) => <UniteSelect id={id} mode="materiau" value={m.unite} onChange={(u) => maj("unite", u)} />}</Champ>
      </div>
      <Champ libelle="Nom">
        {(id) => <input id={id} className={CLASSE_CHAMP} value={m.nom} onChange={(e) => maj("nom", e.target.value)} />}
      </Champ>
      {showDescription && (
        <Champ libelle="Description">
          {(id) => (
            <textarea
              id={id}
              rows={3}
              className={CLASSE_CHAMP}
              value={m.description ?? ""}
              onChange={(e) => maj("description", e.target.value)}
            />
          )}
        </Champ>
      )}
      <div className="grid grid-cols-2 gap-3">
        <Champ libelle="Prix d'achat HT (€)">
          {(id) => <NumericInput id={id} value={m.prix_achat_ht} onCommit={(n) => maj("prix_achat_ht", n)} />}
        </Champ>
        <Champ libelle="Fournisseur">
          {(id) => (
            <input id={id} className={CLASSE_CHAMP} value={m.fournisseur ?? ""} onChange={(e) => maj("fournisseur", e.target.value)} />
          )}
        </Champ>
      </div>
      <fieldset className="rounded-lg border border-slate-200 p-3">
        <legend className="px-1 text-sm font-semibold text-slate-800">Coût rendu chantier</legend>
        <p className="mb-3 text-xs text-slate-500">
          Ces pourcentages s'ajoutent au prix d'achat pour obtenir le coût utilisé dans vos recettes.
        </p>
        <div className="grid grid-cols-3 gap-3">
          <Champ libelle="Transport (%)">
            {(id) => (
              <NumericInput id={id} value={m.frais_transport_pct ?? 0} onCommit={(n) => maj("frais_transport_pct", n)} />
            )}
          </Champ>
          <Champ libelle="Manutention (%)">
            {(id) => (
              <NumericInput id={id} value={m.frais_manutention_pct ?? 0} onCommit={(n) => maj("frais_manutention_pct", n)} />
            )}
          </Champ>
          <Champ libelle="Pertes / casse (%)">
            {(id) => <NumericInput id={id} value={m.pertes_pct ?? 0} onCommit={(n) => maj("pertes_pct", n)} />}
          </Champ>
        </div>
      </fieldset>
    </div>
  );
}
