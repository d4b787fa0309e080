// The work-package editor: name, unit and description, then the recipe or the price construction.
import { useRef, useState } from "react";
import { useDevisCatalogue } from "../../core/catalogue/DevisCatalogueProvider";
import { journaliserErreur } from "../../core/erreurs";
import type { Composant } from "../../core/records";
import { Dialogue } from "../../ui/Dialogue";
import { UniteSelect } from "../../ui/UniteSelect";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_BOUTON_SECONDAIRE, CLASSE_CHAMP, CLASSE_LIBELLE } from "../../ui/styles";
import { enregistrerEngin } from "../engins/depot";
import { enregistrerMateriau } from "../materiaux/depot";
import type { EnginCatalogue, MateriauCatalogue, MaterielCatalogue } from "../types";
import { BoutonsNouveauComposant } from "./BoutonsNouveauComposant";
import { ComposantOuvrageEditor } from "./ComposantOuvrageEditor";
import { enregistrerOuvrage, utilisationsOuvrage, type OuvrageCatalogue } from "./depot";
import { PanneauDecomposition } from "./PanneauDecomposition";

type Onglet = "recette" | "prix";

export function OuvrageDialog(props: { ouvrage: OuvrageCatalogue; onFermer: () => void; onMessage: (texte: string) => void }) {
  const catalogue = useDevisCatalogue();
  const [o, setO] = useState(props.ouvrage);
  const dernier = useRef(o);
  const changer = (suivant: OuvrageCatalogue) => {
    dernier.current = suivant;
    setO(suivant);
  };
  const [onglet, setOnglet] = useState<Onglet>("recette");
  const [enCours, setEnCours] = useState(false);
  const composants = o.composants ?? [];
  const setComposants = (liste: Composant[]) => changer({ ...dernier.current, composants: liste });

  const enregistrer = async () => {
    const courant = dernier.current;
    if (!courant.nom.trim() || enCours) return;
    setEnCours(true);
    try {
      if (courant.id) {
        const n = await utilisationsOuvrage(courant.id);
        const texte = `Cet ouvrage est utilisé dans ${n} devis. Les devis déjà créés gardent leur chiffrage ; seuls les nouveaux devis prendront la nouvelle recette. Continuer ?`;
        if (n > 0 && !window.confirm(texte)) return;
      }
      await enregistrerOuvrage(courant);
      props.onMessage(`Ouvrage « ${courant.nom} » enregistré.`);
      props.onFermer();
    } catch (e) {
      journaliserErreur(e);
      props.onMessage(`Échec enregistrement : ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setEnCours(false);
    }
  };

  const creerMateriau = (m: Omit<MateriauCatalogue, "id" | "cree_le">) => enregistrerMateriau(m as MateriauCatalogue);
  const creerEngin = (e: Omit<EnginCatalogue, "id" | "cree_le">) => enregistrerEngin(e as EnginCatalogue);
  const classeOnglet = (x: Onglet) =>
    `border-b-2 px-3 py-1.5 text-sm font-medium ${onglet === x ? "border-blue-600 text-blue-700" : "border-transparent text-slate-500"}`;

  return (
    <Dialogue
      titre={props.ouvrage.id ? "Modifier l’ouvrage" : "Nouvel ouvrage"}
      onFermer={props.onFermer}
      largeur="max-w-5xl"
      pied={
        <>
          <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={props.onFermer}>Annuler</button>
          <button type="button" className={CLASSE_BOUTON_PRINCIPAL} disabled={!o.nom.trim() || enCours} onClick={() => void enregistrer()}>
            Enregistrer
          </button>
        </>
      }
    >
      <div className="grid grid-cols-1 gap-3 md:grid-cols-4">
        <label className="md:col-span-3">
          <span className={CLASSE_LIBELLE}>Nom</span>
          <input className={CLASSE_CHAMP} value={o.nom} aria-label="Nom" onChange={(e) => changer({ ...dernier.current, nom: e.target.value })} />
        </label>
        <label>
          <span className={CLASSE_LIBELLE}>Unité</span>
          <UniteSelect value={o.unite} mode="recette" aria-label="Unité" className={CLASSE_CHAMP} onChange={(unite) => changer({ ...dernier.current, unite })} />
        </label>
        <label className="md:col-span-4">
          <span className={CLASSE_LIBELLE}>Description</span>
          <textarea
            className={CLASSE_CHAMP}
            rows={2}
            aria-label="Description"
            value={o.description ?? ""}
            onChange={(e) => changer({ ...dernier.current, description: e.target.value || undefined })}
          />
        </label>
      </div>
      <div role="tablist" className="mt-3 flex gap-1 border-b border-slate-200">
        <button type="button" role="tab" aria-selected={onglet === "recette"} className={classeOnglet("recette")} onClick={() => setOnglet("recette")}>
          Recette (composants)
        </button>
        <button type="button" role="tab" aria-selected={onglet === "prix"} className={classeOnglet("prix")} onClick={() => setOnglet("prix")}>
          Construction du prix
        </button>
      </div>
      {onglet === "recette" ? (
        <div className="mt-3 space-y-2">
          <h3 className="text-sm font-semibold text-slate-800">Composants (la recette pour 1 {o.unite || "unité"})</h3>
          <BoutonsNouveauComposant avecPlus onAjouter={(c) => setComposants([...(dernier.current.composants ?? []), c])} />
          {composants.length === 0 ? (
            <p className="text-sm text-slate-500">Ajoutez les matériaux, heures et matériel nécessaires pour 1 unité de cet ouvrage.</p>
          ) : (
            composants.map((c, i) => (
              <ComposantOuvrageEditor
                key={(c.localId as string | undefined) ?? i}
                composant={c}
                materiaux={catalogue.materiaux as MateriauCatalogue[]}
                engins={catalogue.engins as EnginCatalogue[]}
                materielsReutilisables={catalogue.materielsReutilisables as MaterielCatalogue[]}
                onChange={(n) => setComposants((dernier.current.composants ?? []).map((x, j) => (j === i ? n : x)))}
                onRemove={() => setComposants((dernier.current.composants ?? []).filter((_, j) => j !== i))}
                onCreerMateriau={creerMateriau}
                onCreerEngin={creerEngin}
              />
            ))
          )}
        </div>
      ) : (
        <div className="mt-3 space-y-2 text-sm">
          <p className="text-slate-600">
            Ici vous simulez le <strong>prix catalogue</strong> d'un ouvrage (coût direct + marge unitaire). Dans un devis, seul le{" "}
            <strong>coût direct</strong> est repris par ligne ; la marge s'applique sur l'ensemble du chantier.
          </p>
          <p className="text-slate-600">
            Ces % utilisent les valeurs par défaut de vos Paramètres. Vous pouvez les surcharger pour cet ouvrage si sa structure est atypique.
          </p>
          {catalogue.params && <PanneauDecomposition ouvrage={o} params={catalogue.params} onChange={changer} />}
        </div>
      )}
    </Dialogue>
  );
}
