// The user's purchase-price base: list, search, edit, the import template and the import.
import { useMemo, useRef, useState } from "react";
import { FileDown, FileUp, Package, Plus } from "lucide-react";
import { messageTelechargement, telecharger } from "../../bridge";
import { journaliserErreur } from "../../core/erreurs";
import { useTable } from "../../core/useTable";
import { EmptyState } from "../../ui/EmptyState";
import { PageHeader } from "../../ui/PageHeader";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_BOUTON_SECONDAIRE } from "../../ui/styles";
import { ChampRecherche } from "../ChampRecherche";
import { filtrerIndexe, indexerRecherche } from "../recherche";
import type { MateriauCatalogue } from "../types";
import { messageErreurImport } from "../rejets";
import { listerMateriaux, NOUVEAU_MATERIAU, enregistrerMateriau, supprimerMateriau } from "./depot";
import { importerMateriaux, messageImportMateriaux } from "./importMateriaux";
import { MateriauEditModal } from "./MateriauEditModal";
import { TableMateriaux } from "./TableMateriaux";

export default function MateriauxPage() {
  const materiaux = useTable("materiaux", listerMateriaux).donnees;
  const [recherche, setRecherche] = useState("");
  const [edite, setEdite] = useState<MateriauCatalogue | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [progression, setProgression] = useState<number | null>(null);
  const selecteur = useRef<HTMLInputElement>(null);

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

  const importer = async (fichier: File | undefined) => {
    if (!fichier) return;
    setMessage("Lecture du fichier…");
    setProgression(0);
    try {
      setMessage(messageImportMateriaux(await importerMateriaux(fichier, setProgression)));
    } catch (e) {
      journaliserErreur(e, "import-excel");
      setMessage(messageErreurImport(e));
    } finally {
      setProgression(null);
      if (selecteur.current) selecteur.current.value = "";
    }
  };
  const ouvrirSelecteur = () => selecteur.current?.click();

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
            <input
              ref={selecteur}
              type="file"
              accept=".xlsx,.xls,.csv,.json,application/json"
              className="hidden"
              data-testid="fichier-import-materiaux"
              onChange={(e) => void importer(e.target.files?.[0])}
            />
            {boutonModele}
            <button type="button" className={CLASSE_BOUTON_SECONDAIRE} disabled={progression !== null} onClick={ouvrirSelecteur}>
              <FileUp size={16} aria-hidden="true" />
              {progression !== null ? `Import… ${progression} %` : "Importer mes prix (Excel)"}
            </button>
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
          <button type="button" className={CLASSE_BOUTON_PRINCIPAL} disabled={progression !== null} onClick={ouvrirSelecteur}>
            <FileUp size={16} aria-hidden="true" />
            Importer mes prix
          </button>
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
