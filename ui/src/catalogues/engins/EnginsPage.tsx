// Machines and vehicles: owned or rented, billed per day, hour or rotation.
import { Truck } from "lucide-react";
import { useTable } from "../../core/useTable";
import { EmptyState } from "../../ui/EmptyState";
import { CLASSE_CELLULE } from "../../ui/styles";
import { ActionsLigne } from "../ActionsLigne";
import { CLASSE_RANGEE, PageFiches } from "../edition";
import type { EnginCatalogue } from "../types";
import { CoutEngin } from "./CoutEngin";
import { enregistrerEngin, listerEngins, nouvelEngin, supprimerEngin } from "./depot";
import { EnginForm } from "./EnginForm";

const RECHERCHE = { placeholder: "Rechercher…", champs: (e: EnginCatalogue) => [e.nom, e.famille, e.description] };
const TITRES = ["Nouvel engin", "Modifier engin"] as const;

function LigneEngin({ engin: e, onModifier }: { engin: EnginCatalogue; onModifier: () => void }) {
  return (
    <tr className={CLASSE_RANGEE}>
      <td className={`${CLASSE_CELLULE} font-medium text-slate-900`}>{e.nom}</td>
      <td className={CLASSE_CELLULE}>{e.propriete === "location" ? "Location" : "Entreprise"}</td>
      <td className={CLASSE_CELLULE}>{e.famille}</td>
      <td className={CLASSE_CELLULE}>{e.mode_facturation}</td>
      <td className={`${CLASSE_CELLULE} text-right tabular-nums`}>
        <CoutEngin engin={e} />
      </td>
      <td className={CLASSE_CELLULE}>{e.fournisseur_label || "—"}</td>
      <td className={`${CLASSE_CELLULE} w-24`}>
        <ActionsLigne onModifier={onModifier} onSupprimer={() => supprimerEngin(e)} />
      </td>
    </tr>
  );
}

export default function EnginsPage() {
  const engins = useTable("engins", listerEngins).donnees;
  return (
    <PageFiches
      titre="Engins & véhicules"
      sousTitre="Catalogue machines — amortissement, rotations, sensibilité aux conditions chantier"
      donnees={engins}
      recherche={RECHERCHE}
      nouvelle={nouvelEngin}
      // A blank name is refused by the host, whose message the dialog shows.
      sauver={enregistrerEngin}
      colonnes={["Nom", "Propriété", "Famille", "Facturation", { titre: "Coût / u.", droite: true }, "Fournisseur"]}
      rangee={(e, modifier) => <LigneEngin key={e.id} engin={e} onModifier={modifier} />}
      vide={() => <EmptyState icon={Truck} title="Aucun engin" description="Ajoutez camions, pelles, grues… avec amortissement et mode de facturation." />}
      titres={TITRES}
      formulaire={(v, changer) => <EnginForm engin={v} onChange={changer} />}
    />
  );
}
