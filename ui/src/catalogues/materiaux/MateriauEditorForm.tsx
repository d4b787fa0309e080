// The material form, shared by the materials dialog and the recipe row's inline creation.
import { Champ, ChampNombre, ChampTexte } from "../../ui/Champ";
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
        <ChampTexte libelle="Référence" valeur={m.ref ?? ""} onChange={(t) => maj("ref", t)} />
        <Champ libelle="Unité">{(id) => <UniteSelect id={id} mode="materiau" value={m.unite} onChange={(u) => maj("unite", u)} />}</Champ>
      </div>
      <ChampTexte libelle="Nom" valeur={m.nom} onChange={(t) => maj("nom", t)} />
      {showDescription && <ChampTexte libelle="Description" lignes={3} valeur={m.description ?? ""} onChange={(t) => maj("description", t)} />}
      <div className="grid grid-cols-2 gap-3">
        <ChampNombre libelle="Prix d'achat HT (€)" value={m.prix_achat_ht} onCommit={(n) => maj("prix_achat_ht", n)} />
        <ChampTexte libelle="Fournisseur" valeur={m.fournisseur ?? ""} onChange={(t) => maj("fournisseur", t)} />
      </div>
      <fieldset className="rounded-lg border border-slate-200 p-3">
        <legend className="px-1 text-sm font-semibold text-slate-800">Coût rendu chantier</legend>
        <p className="mb-3 text-xs text-slate-500">
          Ces pourcentages s'ajoutent au prix d'achat pour obtenir le coût utilisé dans vos recettes.
        </p>
        <div className="grid grid-cols-3 gap-3">
          <ChampNombre libelle="Transport (%)" value={m.frais_transport_pct ?? 0} onCommit={(n) => maj("frais_transport_pct", n)} />
          <ChampNombre libelle="Manutention (%)" value={m.frais_manutention_pct ?? 0} onCommit={(n) => maj("frais_manutention_pct", n)} />
          <ChampNombre libelle="Pertes / casse (%)" value={m.pertes_pct ?? 0} onCommit={(n) => maj("pertes_pct", n)} />
        </div>
      </fieldset>
    </div>
  );
}
