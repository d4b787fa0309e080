// Machines and vehicles: owned or rented, billed per day, hour or rotation.
import { Truck } from "lucide-react";
import { journaliserErreur } from "../../core/erreurs";
import { useTable } from "../../core/useTable";
import { EmptyState } from "../../ui/EmptyState";
import { PageHeader } from "../../ui/PageHeader";
import { CLASSE_CELLULE } from "../../ui/styles";
import { ActionsLigne } from "../ActionsLigne";
import { BarreRecherche, BoutonAjouter, CLASSE_RANGEE, DialogueFiche, TableauCatalogue, useEditionCatalogue, useRecherche } from "../edition";
import type { EnginCatalogue } from "../types";
import { CoutEngin } from "./CoutEngin";
import { enregistrerEngin, listerEngins, nouvelEngin, supprimerEngin } from "./depot";
import { EnginForm } from "./EnginForm";

const champsRecherche = (e: EnginCatalogue) => [e.nom, e.famille, e.description];

export default function EnginsPage() {
  const engins = useTable("engins", listerEngins).donnees;
  const { recherche, setRecherche, affiches } = useRecherche(engins ?? [], champsRecherche);
  // A blank name is refused by the host, whose message the dialog shows.
  const edition = useEditionCatalogue(enregistrerEngin);
  const ajouter = () => {
    nouvelEngin().then(
      (engin) => edition.ouvrir(engin, true),
      (e: unknown) => journaliserErreur(e, "engin-vide"),
    );
  };

  return (
    <div>
      <PageHeader
        title="Engins & véhicules"
        subtitle="Catalogue machines — amortissement, rotations, sensibilité aux conditions chantier"
        actions={<BoutonAjouter libelle="Ajouter" onClick={ajouter} />}
      />
      <BarreRecherche valeur={recherche} onChange={setRecherche} placeholder="Rechercher…" />

      {engins === undefined ? null : affiches.length === 0 ? (
        <EmptyState icon={Truck} title="Aucun engin" description="Ajoutez camions, pelles, grues… avec amortissement et mode de facturation." />
      ) : (
        <TableauCatalogue colonnes={["Nom", "Propriété", "Famille", "Facturation", { titre: "Coût / u.", droite: true }, "Fournisseur"]}>
          {affiches.map((e) => (
            <tr key={e.id} className={CLASSE_RANGEE}>
              <td className={`${CLASSE_CELLULE} font-medium text-slate-900`}>{e.nom}</td>
              <td className={CLASSE_CELLULE}>{e.propriete === "location" ? "Location" : "Entreprise"}</td>
              <td className={CLASSE_CELLULE}>{e.famille}</td>
              <td className={CLASSE_CELLULE}>{e.mode_facturation}</td>
              <td className={`${CLASSE_CELLULE} text-right tabular-nums`}>
                <CoutEngin engin={e} />
              </td>
              <td className={CLASSE_CELLULE}>{e.fournisseur_label || "—"}</td>
              <td className={`${CLASSE_CELLULE} w-24`}>
                <ActionsLigne onModifier={() => edition.ouvrir({ ...e }, false)} onSupprimer={() => supprimerEngin(e)} />
              </td>
            </tr>
          ))}
        </TableauCatalogue>
      )}

      <DialogueFiche edition={edition} titres={["Nouvel engin", "Modifier engin"]}>
        {(v, changer) => <EnginForm engin={v} onChange={changer} />}
      </DialogueFiche>
    </div>
  );
}
