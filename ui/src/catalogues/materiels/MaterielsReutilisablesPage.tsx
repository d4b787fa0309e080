// Formwork, scaffolding and other durable tools: annual depreciation or cost per use.
import { Hammer } from "lucide-react";
import { Montant } from "../../core/formats";
import { useTable } from "../../core/useTable";
import { EmptyState } from "../../ui/EmptyState";
import { CLASSE_CELLULE } from "../../ui/styles";
import { ActionsLigne } from "../ActionsLigne";
import { BoutonAjouter, CLASSE_RANGEE, PageFiches } from "../edition";
import type { MaterielCatalogue } from "../types";
import { useCoefficients } from "./coefficients";
import { enregistrerMateriel, listerMateriels, nouveauMateriel, supprimerMateriel } from "./depot";
import { MaterielForm } from "./MaterielForm";

function LigneMateriel({ materiel: m, onModifier }: { materiel: MaterielCatalogue; onModifier: () => void }) {
  // A row never shows another version's figures: blank until the host has answered.
  const { valeurs, aJour } = useCoefficients(m);
  const { annuel, parUtilisation } = aJour && valeurs ? valeurs : { annuel: undefined, parUtilisation: undefined };
  return (
    <tr className={CLASSE_RANGEE}>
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

const RECHERCHE = { placeholder: "Rechercher un matériel…", champs: (m: MaterielCatalogue) => [m.nom, m.fournisseur, m.description] };
const TITRES = ["Nouveau matériel", "Modifier le matériel"] as const;

export default function MaterielsReutilisablesPage() {
  const materiels = useTable("materiels_reutilisables", listerMateriels).donnees;
  return (
    <PageFiches
      titre="Matériels réutilisables"
      sousTitre="Outils, coffrages, échafaudages — amortissement annuel ou coût par utilisation"
      donnees={materiels}
      recherche={RECHERCHE}
      nouvelle={nouveauMateriel}
      // The host says what is missing (a name, a lifetime or a number of uses).
      sauver={enregistrerMateriel}
      colonnes={["Nom", { titre: "Achat HT", droite: true }, { titre: "Amort. annuel", droite: true }, { titre: "Coût / utilisation", droite: true }, "Fournisseur"]}
      rangee={(m, modifier) => <LigneMateriel key={m.id} materiel={m} onModifier={modifier} />}
      vide={(ajouter) => (
        <EmptyState
          icon={Hammer}
          title="Aucun matériel réutilisable"
          description="Créez votre catalogue d'outils et équipements amortissables pour les intégrer dans vos devis."
        >
          <BoutonAjouter libelle="Ajouter un matériel" onClick={ajouter} />
        </EmptyState>
      )}
      titres={TITRES}
      formulaire={(v, changer) => <MaterielForm materiel={v} onChange={changer} />}
    />
  );
}
