// The user's purchase-price base: list, search, edit, and the import template.
import { useMemo, useState } from "react";
import { FileDown, Package, Plus } from "lucide-react";
import { invoke, messageTelechargement, telecharger } from "../../bridge";
import { journaliserErreur } from "../../core/erreurs";
import { useTable } from "../../core/useTable";
import { EmptyState } from "../../ui/EmptyState";
import { PageHeader } from "../../ui/PageHeader";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_BOUTON_SECONDAIRE } from "../../ui/styles";
import { ChampRecherche } from "../ChampRecherche";
import { filtrerIndexe, indexerRecherche } from "../recherche";
import type { MateriauCatalogue } from "../types";
import { MateriauEditModal } from "./MateriauEditModal";
import { TableMateriaux } from "./TableMateriaux";

export const NOUVEAU_MATERIAU: MateriauCatalogue = { id: "", nom: "", unite: "u", prix_achat_ht: 0, cree_le: 0 };

const collation = new Intl.Collator("fr");
const listerMateriaux = () =>
  invoke<MateriauCatalogue[]>("repo/materiaux/list").then((l) => l.sort((a, b) => collation.compare(a.nom, b.nom)));

/** Writes a material: a new one goes without `id` and `cree_le`, which the store assigns. */
export function enregistrerMateriau(m: MateriauCatalogue): Promise<MateriauCatalogue> {
  const { id, cree_le, ...reste } = m;
  return invoke<MateriauCatalogue>("repo/materiaux/upsert", { materiau: id ? { ...reste, id, cree_le } : reste });
}

function supprimerMateriau(m: MateriauCatalogue): void {
  invoke("repo/materiaux/delete", { id: m.id }).catch((e: unknown) => console.error("[merovak] Échec suppression matériau", e));
}

export default function MateriauxPage() {
  const materiaux = useTable("materiaux", listerMateriaux).donnees;
  const [recherche, setRecherche] = useState("");
  const [edite, setEdite] = useState<MateriauCatalogue | null>(null);
  const [message, setMessage] = useState<string | null>(null);

  const liste = materiaux ?? [];
  const index = useMemo(() => indexerRecherche(liste, (m) => [m.nom, m.ref, m.fournisseur]), [liste]);
  const affiches = useMemo(() => filtrerIndexe(liste, index, recherche), [liste, index, recherche]);

  const modeleCsv = () => {
    telecharger("catalogues/modeleImportMateriaux").then(
      (t) => setMessage(messageTelechargement(t)),
      (e: unknown) => {
        journaliserErreur(e, "modele-csv");
        setMessage(`Erreur : ${e instanceof Error ? e.message : String(e)}`);
      },
    );
  };

  const boutonModele = (
    <button type="button" className={CLASSE_BOUTON_SECONDAIRE} title="Colonnes : nom, unite, prix_achat_ht, fournisseur, ref" onClick={modeleCsv}>
      <FileDown size={16} aria-hidden="true" />
      Modèle CSV
    </button>
  );
  const boutonNouveau = (
    <button type="button" className={CLASSE_BOUTON_PRINCIPAL} onClick={() => setEdite(NOUVEAU_MATERIAU)}>
      <Plus size={16} aria-hidden="true" />
      Nouveau matériau
    </button>
  );

  return (
    <div>
      <PageHeader
        title="Catalogue matériaux"
        subtitle="Votre base de prix d'achat — alimente le coût direct dans vos devis"
        actions={
          <>
            {boutonModele}
            {boutonNouveau}
          </>
        }
      />
      {message && (
        <p role="status" className="-mt-3 mb-4 text-sm text-slate-600">
          {message}
        </p>
      )}

      {materiaux === undefined ? null : liste.length === 0 ? (
        <EmptyState
          icon={Package}
          title="Aucun matériau"
          description="Importez votre liste de prix (Excel, CSV ou JSON) ou ajoutez vos matériaux à la main. Rien n’est préchargé : c’est votre base. Colonnes attendues : nom, unite, prix_achat_ht, fournisseur, ref."
        >
          {boutonModele}
          {boutonNouveau}
        </EmptyState>
      ) : (
        <>
          <div className="mb-3 flex items-center justify-between gap-3">
            <ChampRecherche valeur={recherche} onChange={setRecherche} placeholder="Rechercher (nom, référence, fournisseur)…" />
            <span data-testid="compteur-materiaux" className="text-sm text-slate-500 tabular-nums">
              {affiches.length} / {liste.length}
            </span>
          </div>
          <TableMateriaux materiaux={affiches} onModifier={setEdite} onSupprimer={supprimerMateriau} />
        </>
      )}

      {edite && (
        <MateriauEditModal
          materiau={edite}
          onClose={() => setEdite(null)}
          onSave={async (m) => {
            await enregistrerMateriau(m);
          }}
        />
      )}
    </div>
  );
}
