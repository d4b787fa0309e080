// The work-package catalogue: list with the host's direct cost and suggested price per unit, search,
// starter catalogue, spreadsheet import, and the editor dialog (also opened by `?edit={id}`).
import { FileSpreadsheet, Sparkles, Wrench } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useSearchParams } from "react-router";
import { useDevisCatalogue } from "../../core/catalogue/DevisCatalogueProvider";
import { journaliserErreur } from "../../core/erreurs";
import { Montant } from "../../core/formats";
import { useTable } from "../../core/useTable";
import { EmptyState } from "../../ui/EmptyState";
import { PageHeader } from "../../ui/PageHeader";
import { BoutonIcone } from "../../ui/BoutonIcone";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_CELLULE } from "../../ui/styles";
import { ActionsLigne } from "../ActionsLigne";
import { BarreRecherche, BoutonAjouter, CLASSE_RANGEE, TableauCatalogue } from "../edition";
import {
  chargerCatalogueDemarrage,
  filtrerOuvrages,
  listerOuvrages,
  ouvrageVide,
  prixOuvrages,
  supprimerOuvrage,
  type OuvrageCatalogue,
} from "./depot";
import { importerOuvrages, messageImportOuvrages } from "./importOuvrages";
import { OuvrageDialog } from "./OuvrageDialog";

const TABLES_PRIX = ["ouvrages", "materiaux", "engins", "materiels_reutilisables", "parametres"];

/** The ids the host's filter keeps for `texte`, or null while it has not answered. */
function useFiltre(texte: string, ouvrages: OuvrageCatalogue[] | undefined): ReadonlySet<string> | null {
  const [ids, setIds] = useState<ReadonlySet<string> | null>(null);
  useEffect(() => {
    if (!texte.trim()) return setIds(null);
    let actif = true;
    filtrerOuvrages(texte).then((r) => actif && setIds(new Set(r.map((o) => o.id))), (e: unknown) => journaliserErreur(e));
    return () => {
      actif = false;
    };
  }, [texte, ouvrages]);
  return texte.trim() ? ids : null;
}

export default function OuvragesPage() {
  const { params } = useDevisCatalogue();
  const ouvrages = useTable("ouvrages", listerOuvrages).donnees;
  const prix = useTable(TABLES_PRIX, prixOuvrages).donnees;
  const parId = new Map((prix ?? []).map((p) => [p.id, p.prixDecompose]));
  const [recherche, setRecherche] = useState("");
  const filtre = useFiltre(recherche, ouvrages);
  const [message, setMessage] = useState("");
  const [edition, setEdition] = useState<OuvrageCatalogue | null>(null);
  const [chargement, setChargement] = useState(false);
  const fichier = useRef<HTMLInputElement>(null);
  const [parametresUrl, setParametresUrl] = useSearchParams();

  // Deep link: open the package once the list is there, then drop `edit` from the address.
  const aEditer = parametresUrl.get("edit");
  useEffect(() => {
    if (!aEditer || !ouvrages) return;
    const o = ouvrages.find((x) => x.id === aEditer);
    if (o) setEdition(o);
    const suivants = new URLSearchParams(parametresUrl);
    suivants.delete("edit");
    setParametresUrl(suivants, { replace: true });
  }, [aEditer, ouvrages, parametresUrl, setParametresUrl]);

  if (!params) return null;
  const liste = ouvrages ?? [];
  const affiches = filtre ? liste.filter((o) => filtre.has(o.id)) : liste;

  const demarrer = () => {
    if (chargement) return;
    setChargement(true);
    chargerCatalogueDemarrage()
      .then(
        (r) => setMessage(`${r.ouvrages} ouvrages et ${r.materiaux} matériaux ajoutés depuis le catalogue de démarrage. À ajuster selon vos prix.`),
        (e: unknown) => {
          journaliserErreur(e);
          setMessage(`Erreur : ${e instanceof Error ? e.message : String(e)}`);
        },
      )
      .finally(() => setChargement(false));
  };

  const importer = (f: File | undefined) => {
    if (!f) return;
    setMessage("Lecture du fichier…");
    importerOuvrages(f)
      .then(
        (r) => setMessage(messageImportOuvrages(r)),
        (e: unknown) => {
          journaliserErreur(e, "import-excel");
          setMessage(`Erreur : ${e instanceof Error ? e.message : String(e)}`);
        },
      )
      .finally(() => {
        if (fichier.current) fichier.current.value = "";
      });
  };

  const boutonDemarrage = (
    <BoutonIcone icone={Sparkles} title="Pré-remplir avec ~20 ouvrages BTP types" disabled={chargement} onClick={demarrer}>
      Charger un catalogue de démarrage
    </BoutonIcone>
  );

  return (
    <div>
      <PageHeader
        title="Catalogue ouvrages"
        subtitle="Bibliothèque locale de vos prestations (les “recettes” : matériaux + main d’œuvre)"
        actions={
          <>
            <input ref={fichier} type="file" accept=".xlsx,.xls,.csv" className="hidden" data-testid="fichier-ouvrages" onChange={(e) => importer(e.target.files?.[0])} />
            {ouvrages && liste.length === 0 && boutonDemarrage}
            <BoutonIcone icone={FileSpreadsheet} onClick={() => fichier.current?.click()}>
              Importer Excel/CSV
            </BoutonIcone>
            <BoutonAjouter libelle="Nouvel ouvrage" onClick={() => setEdition(ouvrageVide())} />
          </>
        }
      />
      {message && (
        <p role="status" data-testid="message-ouvrages" className="mb-3 text-sm text-slate-700">
          {message}
        </p>
      )}
      {ouvrages === undefined ? null : liste.length === 0 ? (
        <EmptyState icon={Wrench} title="Aucun ouvrage" description="Démarrez avec un catalogue type, importez votre Excel, ou créez vos prestations manuellement.">
          {boutonDemarrage}
          <button type="button" className={CLASSE_BOUTON_PRINCIPAL} onClick={() => setEdition(ouvrageVide())}>
            Créer manuellement
          </button>
        </EmptyState>
      ) : (
        <>
          <BarreRecherche valeur={recherche} onChange={setRecherche} placeholder="Rechercher un ouvrage…"
            compteur={{ id: "compteur-ouvrages", affiches: affiches.length, total: liste.length }} />
          <TableauCatalogue colonnes={["Nom", "Unité", { titre: "Déboursé sec / u", droite: true, aide: "Matériaux + main-d’œuvre (+ engins/matériels) pour 1 unité" }, { titre: "Prix vente suggéré", droite: true }, { titre: "Composants", droite: true }]}>
            {affiches.map((o) => {
              const d = parId.get(o.id);
              return (
                <tr key={o.id} data-testid="rangee-ouvrage" className={CLASSE_RANGEE}>
                  <td className={`${CLASSE_CELLULE} font-medium text-slate-900`}>
                    {o.nom}
                    {o.code && <div className="text-xs font-normal text-slate-500">{o.code}</div>}
                  </td>
                  <td className={CLASSE_CELLULE}>{o.unite}</td>
                  <td className={`${CLASSE_CELLULE} text-right tabular-nums`} title="Déboursé sec : matériaux + main-d’œuvre (+ engins/matériels) pour 1 unité">
                    {d && <Montant valeur={d["deboursé_sec"] ?? 0} />}
                  </td>
                  <td className={`${CLASSE_CELLULE} text-right tabular-nums`}>{d && <Montant valeur={d.prix_vente_ht ?? 0} />}</td>
                  <td className={`${CLASSE_CELLULE} text-right tabular-nums`}>{o.composants?.length ?? 0}</td>
                  <td className={`${CLASSE_CELLULE} w-24`}>
                    <ActionsLigne onModifier={() => setEdition(o)} onSupprimer={() => supprimerOuvrage(o)} />
                  </td>
                </tr>
              );
            })}
          </TableauCatalogue>
        </>
      )}
      {edition && <OuvrageDialog ouvrage={edition} onFermer={() => setEdition(null)} onMessage={setMessage} />}
    </div>
  );
}
