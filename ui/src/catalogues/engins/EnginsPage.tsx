// Machines and vehicles: owned or rented, billed per day, hour or rotation.
import { useMemo, useRef, useState } from "react";
import { useEnregistrement } from "../../ui/useEnregistrement";
import { Plus, Truck } from "lucide-react";
import { journaliserErreur } from "../../core/erreurs";
import { useTable } from "../../core/useTable";
import { Dialogue } from "../../ui/Dialogue";
import { EmptyState } from "../../ui/EmptyState";
import { PageHeader } from "../../ui/PageHeader";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_BOUTON_SECONDAIRE, CLASSE_CELLULE, CLASSE_TABLEAU } from "../../ui/styles";
import { ActionsLigne } from "../ActionsLigne";
import { ChampRecherche } from "../ChampRecherche";
import { filtrerIndexe, indexerRecherche } from "../recherche";
import type { EnginCatalogue } from "../types";
import { CoutEngin } from "./CoutEngin";
import { enregistrerEngin, listerEngins, nouvelEngin, supprimerEngin } from "./depot";
import { EnginForm } from "./EnginForm";
import { EnteteTableau } from "../EnteteTableau";

interface Edition {
  engin: EnginCatalogue;
  nouveau: boolean;
}

export default function EnginsPage() {
  const engins = useTable("engins", listerEngins).donnees;
  const [recherche, setRecherche] = useState("");
  const [edition, setEdition] = useState<Edition | null>(null);
  const dernier = useRef<EnginCatalogue | null>(null);

  const liste = engins ?? [];
  const index = useMemo(() => indexerRecherche(liste, (e) => [e.nom, e.famille, e.description]), [liste]);
  const affiches = filtrerIndexe(liste, index, recherche);

  const { enregistrer, enCours, erreur, oublierErreur } = useEnregistrement(async () => {
    const engin = dernier.current;
    // A blank name is refused by the host, whose message the dialog shows.
    if (!engin) return;
    await enregistrerEngin(engin);
    setEdition(null);
  });
  const ouvrir = (engin: EnginCatalogue, nouveau: boolean) => {
    dernier.current = engin;
    oublierErreur();
    setEdition({ engin, nouveau });
  };
  const ajouter = () => {
    nouvelEngin().then(
      (engin) => ouvrir(engin, true),
      (e: unknown) => journaliserErreur(e, "engin-vide"),
    );
  };
  const changer = (engin: EnginCatalogue) => {
    dernier.current = engin;
    setEdition((ed) => ed && { ...ed, engin });
  };

  return (
    <div>
      <PageHeader
        title="Engins & véhicules"
        subtitle="Catalogue machines — amortissement, rotations, sensibilité aux conditions chantier"
        actions={
          <button type="button" className={CLASSE_BOUTON_PRINCIPAL} onClick={ajouter}>
            <Plus size={16} aria-hidden="true" />
            Ajouter
          </button>
        }
      />
      <div className="mb-3">
        <ChampRecherche valeur={recherche} onChange={setRecherche} placeholder="Rechercher…" />
      </div>

      {engins === undefined ? null : affiches.length === 0 ? (
        <EmptyState icon={Truck} title="Aucun engin" description="Ajoutez camions, pelles, grues… avec amortissement et mode de facturation." />
      ) : (
        <div className="overflow-x-auto rounded-xl border border-slate-200 bg-white shadow-sm">
          <table className={CLASSE_TABLEAU}>
            <EnteteTableau colonnes={["Nom", "Propriété", "Famille", "Facturation", { titre: "Coût / u.", droite: true }, "Fournisseur"]} />
            <tbody>
              {affiches.map((e) => (
                <tr key={e.id} className="border-b border-slate-100 last:border-0 hover:bg-slate-50">
                  <td className={`${CLASSE_CELLULE} font-medium text-slate-900`}>{e.nom}</td>
                  <td className={CLASSE_CELLULE}>{e.propriete === "location" ? "Location" : "Entreprise"}</td>
                  <td className={CLASSE_CELLULE}>{e.famille}</td>
                  <td className={CLASSE_CELLULE}>{e.mode_facturation}</td>
                  <td className={`${CLASSE_CELLULE} text-right tabular-nums`}>
                    <CoutEngin engin={e} />
                  </td>
                  <td className={CLASSE_CELLULE}>{e.fournisseur_label || "—"}</td>
                  <td className={`${CLASSE_CELLULE} w-24`}>
                    <ActionsLigne onModifier={() => ouvrir({ ...e }, false)} onSupprimer={() => supprimerEngin(e)} />
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}

      {edition && (
        <Dialogue
          titre={edition.nouveau ? "Nouvel engin" : "Modifier engin"}
          onFermer={() => setEdition(null)}
          erreur={erreur}
          pied={
            <>
              <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={() => setEdition(null)}>
                Annuler
              </button>
              <button type="button" className={CLASSE_BOUTON_PRINCIPAL} disabled={enCours} onClick={enregistrer}>
                Enregistrer
              </button>
            </>
          }
        >
          <EnginForm engin={edition.engin} onChange={changer} />
        </Dialogue>
      )}
    </div>
  );
}
