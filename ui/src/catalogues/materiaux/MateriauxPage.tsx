// The user's purchase-price base: list, search, edit, the import template and the import.
import { useRef, useState } from "react";
import { FileDown, FileUp, Package } from "lucide-react";
import { messageTelechargement, telecharger } from "../../bridge";
import { journaliserErreur } from "../../core/erreurs";
import { useTable } from "../../core/useTable";
import { EmptyState } from "../../ui/EmptyState";
import { PageHeader } from "../../ui/PageHeader";
import { BoutonIcone } from "../../ui/BoutonIcone";
import { CLASSE_BOUTON_PRINCIPAL } from "../../ui/styles";
import { BarreRecherche, BoutonAjouter, useRecherche } from "../edition";
import type { MateriauCatalogue } from "../types";
import { messageErreurImport } from "../rejets";
import { listerMateriaux, NOUVEAU_MATERIAU, enregistrerMateriau, supprimerMateriau } from "./depot";
import { importerMateriaux, messageImportMateriaux } from "./importMateriaux";
import { MateriauEditModal } from "./MateriauEditModal";
import { TableMateriaux } from "./TableMateriaux";

const champsRecherche = (m: MateriauCatalogue) => [m.nom, m.ref, m.fournisseur];

export default function MateriauxPage() {
  const materiaux = useTable("materiaux", listerMateriaux).donnees;
  const [edite, setEdite] = useState<MateriauCatalogue | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [progression, setProgression] = useState<number | null>(null);
  const selecteur = useRef<HTMLInputElement>(null);

  const liste = materiaux ?? [];
  const { recherche, setRecherche, affiches } = useRecherche(liste, champsRecherche);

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
    <BoutonIcone icone={FileDown} title="Colonnes : nom, unite, prix_achat_ht, fournisseur, ref" onClick={modeleCsv}>
      Modèle CSV
    </BoutonIcone>
  );
  const boutonNouveau = <BoutonAjouter libelle="Nouveau matériau" onClick={() => setEdite(NOUVEAU_MATERIAU)} />;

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
            <BoutonIcone icone={FileUp} disabled={progression !== null} onClick={ouvrirSelecteur}>
              {progression !== null ? `Import… ${progression} %` : "Importer mes prix (Excel)"}
            </BoutonIcone>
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
          <BoutonIcone icone={FileUp} className={CLASSE_BOUTON_PRINCIPAL} disabled={progression !== null} onClick={ouvrirSelecteur}>
            Importer mes prix
          </BoutonIcone>
          {boutonModele}
          {boutonNouveau}
        </EmptyState>
      ) : (
        <>
          <BarreRecherche valeur={recherche} onChange={setRecherche} placeholder="Rechercher (nom, référence, fournisseur)…" etalee
            compteur={{ id: "compteur-materiaux", affiches: affiches.length, total: liste.length }} />
          <TableMateriaux materiaux={affiches} onModifier={setEdite} onSupprimer={supprimerMateriau} />
        </>
      )}

      {edite && (
        <MateriauEditModal
          materiau={edite}
          onClose={() => setEdite(null)}
          onSave={enregistrerMateriau}
        />
      )}
    </div>
  );
}
