// Formwork, scaffolding and other durable tools: annual depreciation or cost per use.
import { useMemo, useRef, useState } from "react";
import { Hammer, Plus } from "lucide-react";
import { invoke } from "../../bridge";
import { Montant } from "../../core/formats";
import { useTable } from "../../core/useTable";
import { Dialogue } from "../../ui/Dialogue";
import { EmptyState } from "../../ui/EmptyState";
import { PageHeader } from "../../ui/PageHeader";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_BOUTON_SECONDAIRE, CLASSE_CELLULE, CLASSE_ENTETE_COLONNE, CLASSE_TABLEAU } from "../../ui/styles";
import { ActionsLigne } from "../ActionsLigne";
import { ChampRecherche } from "../ChampRecherche";
import { filtrerIndexe, indexerRecherche } from "../recherche";
import { nouvelIdentifiant, type MaterielCatalogue } from "../types";
import { useCoefficients } from "./coefficients";
import { MaterielForm } from "./MaterielForm";
import { materielEnregistrable } from "./valeursMateriel";

const listerMateriels = () => invoke<MaterielCatalogue[]>("repo/materiels_reutilisables/list");

function supprimerMateriel(m: MaterielCatalogue): void {
  invoke("repo/materiels_reutilisables/delete", { id: m.id }).catch((e: unknown) =>
    console.error("[merovak] Échec suppression matériel", e),
  );
}

function LigneMateriel({ materiel: m, onModifier }: { materiel: MaterielCatalogue; onModifier: () => void }) {
  // A row never shows another version's figures: blank until the host has answered.
  const { valeurs, aJour } = useCoefficients(m);
  const { annuel, parUtilisation } = aJour && valeurs ? valeurs : { annuel: undefined, parUtilisation: undefined };
  return (
    <tr className="border-b border-slate-100 last:border-0 hover:bg-slate-50">
      <td className={`${CLASSE_CELLULE} font-medium text-slate-900`}>{m.nom}</td>
      <td className={`${CLASSE_CELLULE} text-right tabular-nums`}>
        <Montant valeur={m.cout_achat_ht} />
      </td>
      <td className={`${CLASSE_CELLULE} text-right tabular-nums`}>
        {annuel === null ? "—" : annuel !== undefined && <><Montant valeur={annuel} />/an</>}
        {m.duree_vie_annees !== undefined && <div className="text-xs text-slate-500">({m.duree_vie_annees} ans)</div>}
      </td>
      <td className={`${CLASSE_CELLULE} text-right tabular-nums`}>
        {parUtilisation === null ? "—" : parUtilisation !== undefined && <><Montant valeur={parUtilisation} />/u</>}
        {m.nombre_utilisations !== undefined && <div className="text-xs text-slate-500">({m.nombre_utilisations} util.)</div>}
      </td>
      <td className={CLASSE_CELLULE}>{m.fournisseur || "—"}</td>
      <td className={`${CLASSE_CELLULE} w-24`}>
        <ActionsLigne onModifier={onModifier} onSupprimer={() => supprimerMateriel(m)} />
      </td>
    </tr>
  );
}

interface Edition {
  materiel: MaterielCatalogue;
  nouveau: boolean;
}

export default function MaterielsReutilisablesPage() {
  const materiels = useTable("materiels_reutilisables", listerMateriels).donnees;
  const [recherche, setRecherche] = useState("");
  const [edition, setEdition] = useState<Edition | null>(null);
  const dernier = useRef<MaterielCatalogue | null>(null);

  const liste = materiels ?? [];
  const index = useMemo(() => indexerRecherche(liste, (m) => [m.nom, m.fournisseur, m.description]), [liste]);
  const affiches = filtrerIndexe(liste, index, recherche);

  const ouvrir = (materiel: MaterielCatalogue, nouveau: boolean) => {
    dernier.current = materiel;
    setEdition({ materiel, nouveau });
  };
  const ajouter = () => ouvrir({ id: nouvelIdentifiant(), nom: "", cout_achat_ht: 0, cree_le: Date.now() }, true);
  const changer = (materiel: MaterielCatalogue) => {
    dernier.current = materiel;
    setEdition((ed) => ed && { ...ed, materiel });
  };
  const enregistrer = async () => {
    const materiel = dernier.current;
    if (!materiel || !materielEnregistrable(materiel)) return;
    await invoke("repo/materiels_reutilisables/upsert", { materiel });
    setEdition(null);
  };

  return (
    <div>
      <PageHeader
        title="Matériels réutilisables"
        subtitle="Outils, coffrages, échafaudages — amortissement annuel ou coût par utilisation"
        actions={
          <button type="button" className={CLASSE_BOUTON_PRINCIPAL} onClick={ajouter}>
            <Plus size={16} aria-hidden="true" />
            Ajouter
          </button>
        }
      />
      <div className="mb-3">
        <ChampRecherche valeur={recherche} onChange={setRecherche} placeholder="Rechercher un matériel…" />
      </div>

      {materiels === undefined ? null : affiches.length === 0 ? (
        <EmptyState
          icon={Hammer}
          title="Aucun matériel réutilisable"
          description="Créez votre catalogue d'outils et équipements amortissables pour les intégrer dans vos devis."
        >
          <button type="button" className={CLASSE_BOUTON_PRINCIPAL} onClick={ajouter}>
            <Plus size={16} aria-hidden="true" />
            Ajouter un matériel
          </button>
        </EmptyState>
      ) : (
        <div className="overflow-x-auto rounded-xl border border-slate-200 bg-white shadow-sm">
          <table className={CLASSE_TABLEAU}>
            <thead className="border-b border-slate-200 bg-slate-50">
              <tr>
                <th className={CLASSE_ENTETE_COLONNE}>Nom</th>
                <th className={`${CLASSE_ENTETE_COLONNE} text-right`}>Achat HT</th>
                <th className={`${CLASSE_ENTETE_COLONNE} text-right`}>Amort. annuel</th>
                <th className={`${CLASSE_ENTETE_COLONNE} text-right`}>Coût / utilisation</th>
                <th className={CLASSE_ENTETE_COLONNE}>Fournisseur</th>
                <th className={CLASSE_ENTETE_COLONNE}>
                  <span className="sr-only">Actions</span>
                </th>
              </tr>
            </thead>
            <tbody>
              {affiches.map((m) => (
                <LigneMateriel key={m.id} materiel={m} onModifier={() => ouvrir({ ...m }, false)} />
              ))}
            </tbody>
          </table>
        </div>
      )}

      {edition && (
        <Dialogue
          titre={edition.nouveau ? "Nouveau matériel" : "Modifier le matériel"}
          onFermer={() => setEdition(null)}
          pied={
            <>
              <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={() => setEdition(null)}>
                Annuler
              </button>
              <button
                type="button"
                className={CLASSE_BOUTON_PRINCIPAL}
                disabled={!materielEnregistrable(edition.materiel)}
                onClick={() => void enregistrer()}
              >
                Enregistrer
              </button>
            </>
          }
        >
          <MaterielForm materiel={edition.materiel} onChange={changer} />
        </Dialogue>
      )}
    </div>
  );
}
