// Formwork, scaffolding and other durable tools: annual depreciation or cost per use.
import { useMemo, useRef, useState } from "react";
import { useEnregistrement } from "../../ui/useEnregistrement";
import { Hammer, Plus } from "lucide-react";
import { Montant } from "../../core/formats";
import { useTable } from "../../core/useTable";
import { Dialogue } from "../../ui/Dialogue";
import { EmptyState } from "../../ui/EmptyState";
import { PageHeader } from "../../ui/PageHeader";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_BOUTON_SECONDAIRE, CLASSE_CELLULE, CLASSE_TABLEAU } from "../../ui/styles";
import { ActionsLigne } from "../ActionsLigne";
import { ChampRecherche } from "../ChampRecherche";
import { filtrerIndexe, indexerRecherche } from "../recherche";
import type { MaterielCatalogue } from "../types";
import { useCoefficients } from "./coefficients";
import { enregistrerMateriel, listerMateriels, nouveauMateriel, supprimerMateriel } from "./depot";
import { MaterielForm } from "./MaterielForm";
import { EnteteTableau } from "../EnteteTableau";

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

  const { enregistrer, enCours, erreur, oublierErreur } = useEnregistrement(async () => {
    const materiel = dernier.current;
    // The host says what is missing (a name, a lifetime or a number of uses).
    if (!materiel) return;
    await enregistrerMateriel(materiel);
    setEdition(null);
  });
  const ouvrir = (materiel: MaterielCatalogue, nouveau: boolean) => {
    dernier.current = materiel;
    oublierErreur();
    setEdition({ materiel, nouveau });
  };
  const ajouter = () => ouvrir(nouveauMateriel(), true);
  const changer = (materiel: MaterielCatalogue) => {
    dernier.current = materiel;
    setEdition((ed) => ed && { ...ed, materiel });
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
            <EnteteTableau colonnes={["Nom", { titre: "Achat HT", droite: true }, { titre: "Amort. annuel", droite: true }, { titre: "Coût / utilisation", droite: true }, "Fournisseur"]} />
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
          erreur={erreur}
          pied={
            <>
              <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={() => setEdition(null)}>
                Annuler
              </button>
              <button
                type="button"
                className={CLASSE_BOUTON_PRINCIPAL}
                disabled={enCours}
                onClick={enregistrer}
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
