// Machines and vehicles: owned or rented, billed per day, hour or rotation.
import { useMemo, useRef, useState } from "react";
import { Plus, Truck } from "lucide-react";
import { invoke } from "../../bridge";
import { journaliserErreur } from "../../core/erreurs";
import { useTable } from "../../core/useTable";
import { Dialogue } from "../../ui/Dialogue";
import { EmptyState } from "../../ui/EmptyState";
import { PageHeader } from "../../ui/PageHeader";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_BOUTON_SECONDAIRE, CLASSE_CELLULE, CLASSE_ENTETE_COLONNE, CLASSE_TABLEAU } from "../../ui/styles";
import { ActionsLigne } from "../ActionsLigne";
import { ChampRecherche } from "../ChampRecherche";
import { filtrerIndexe, indexerRecherche } from "../recherche";
import { nouvelIdentifiant, type EnginCatalogue } from "../types";
import { CoutEngin } from "./CoutEngin";
import { EnginForm } from "./EnginForm";

const listerEngins = () => invoke<EnginCatalogue[]>("repo/engins/list");

function supprimerEngin(e: EnginCatalogue): void {
  invoke("repo/engins/delete", { id: e.id }).catch((err: unknown) => console.error("[merovak] Échec suppression engin", err));
}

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

  const ouvrir = (engin: EnginCatalogue, nouveau: boolean) => {
    dernier.current = engin;
    setEdition({ engin, nouveau });
  };
  const ajouter = () => {
    invoke<EnginCatalogue>("pricing/enginVide").then(
      (vide) => ouvrir({ ...vide, id: nouvelIdentifiant(), cree_le: Date.now() }, true),
      (e: unknown) => journaliserErreur(e, "engin-vide"),
    );
  };
  const changer = (engin: EnginCatalogue) => {
    dernier.current = engin;
    setEdition((ed) => ed && { ...ed, engin });
  };
  const enregistrer = async () => {
    const engin = dernier.current;
    if (!engin || !engin.nom.trim()) return;
    await invoke("repo/engins/upsert", { engin });
    setEdition(null);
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
            <thead className="border-b border-slate-200 bg-slate-50">
              <tr>
                <th className={CLASSE_ENTETE_COLONNE}>Nom</th>
                <th className={CLASSE_ENTETE_COLONNE}>Propriété</th>
                <th className={CLASSE_ENTETE_COLONNE}>Famille</th>
                <th className={CLASSE_ENTETE_COLONNE}>Facturation</th>
                <th className={`${CLASSE_ENTETE_COLONNE} text-right`}>Coût / u.</th>
                <th className={CLASSE_ENTETE_COLONNE}>Fournisseur</th>
                <th className={CLASSE_ENTETE_COLONNE}>
                  <span className="sr-only">Actions</span>
                </th>
              </tr>
            </thead>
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
          pied={
            <>
              <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={() => setEdition(null)}>
                Annuler
              </button>
              <button type="button" className={CLASSE_BOUTON_PRINCIPAL} onClick={() => void enregistrer()}>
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
