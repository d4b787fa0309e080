// The recipe panel under the open price line: the catalogue block with its links, then the components
// of one unit of the line, each in the shared row editor. Every change goes to the host as the line's
// new recipe; the host prices it.
import { useState } from "react";
import { Link } from "react-router";
import { BoutonsNouveauComposant } from "../../catalogues/ouvrages/BoutonsNouveauComposant";
import { ComposantOuvrageEditor } from "../../catalogues/ouvrages/ComposantOuvrageEditor";
import { enregistrerEngin } from "../../catalogues/engins/depot";
import { enregistrerMateriau } from "../../catalogues/materiaux/depot";
import { MateriauEditModal } from "../../catalogues/materiaux/MateriauEditModal";
import type { EnginCatalogue, MateriauCatalogue, MaterielCatalogue } from "../../catalogues/types";
import { useDevisCatalogue } from "../../core/catalogue/DevisCatalogueProvider";
import type { Composant, LigneDevis } from "../../core/records";
import { recetteLigne, useActionsRecette } from "./useActionsCatalogue";

const BOUTON = "rounded-md border border-slate-300 bg-white px-2.5 py-1 text-xs font-medium text-slate-700 hover:bg-slate-50";

/** `catalogue`: the catalogue work package the line is linked to, as the host reads the line. */
/** `quantite`: the line's quantity as the host wrote it. */
export function PanneauRecette({ ligne, catalogue: ouvrageCatalogue, quantite, colonnes }: { ligne: LigneDevis; catalogue?: string; quantite: string; colonnes: number }) {
  const actions = useActionsRecette();
  const catalogue = useDevisCatalogue();
  const [materiauOuvert, setMateriauOuvert] = useState<string | null>(null);
  if (!actions) return null;
  const unite = ligne.unite || "unité";
  const composants = recetteLigne(ligne);
  const fige = ligne.ouvrage_snapshot;
  const changer = (liste: Composant[]) => actions.modifierRecetteLigne(ligne.id, liste);
  const materiau = materiauOuvert ? (catalogue.matIdx.get(materiauOuvert) as MateriauCatalogue | undefined) : undefined;

  return (
    <tr data-testid="panneau-recette" data-ligne={ligne.id} className="bg-slate-50">
      <td colSpan={colonnes} className="px-4 py-3">
        {/* A fixed width, so the panel never widens the table's columns. */}
        <div className="space-y-3 text-sm" style={{ width: "min(64rem, calc(100vw - 22rem))" }}>
          <div>
            <h3 className="font-semibold text-slate-900">Détail du coût direct</h3>
            <p className="text-xs text-slate-600">
              Recette saisie pour 1 {unite}, puis × {quantite} {unite}. Matériau en « u » (pot, sac…) : indiquer le nombre par {unite}, pas le total.
            </p>
          </div>
          <div className="rounded border border-slate-200 bg-white p-2">
            <p className="text-xs font-semibold uppercase text-slate-500">Catalogue</p>
            {fige ? (
              <div className="flex flex-wrap items-center gap-2">
                <span>Lié au catalogue : {fige.nom}</span>
                {ouvrageCatalogue && (
                  <Link to={`/ouvrages?edit=${encodeURIComponent(ouvrageCatalogue)}`} className="text-blue-700 underline">
                    Voir / modifier la recette
                  </Link>
                )}
                <button type="button" className={BOUTON} onClick={() => actions.detacherLigneCataloguePourRecette(ligne.id)}>
                  Personnaliser la recette (détacher)
                </button>
                <button type="button" className={BOUTON} onClick={() => actions.dupliquerOuvragePourLigne(ligne.id)}>
                  Dupliquer comme nouvel ouvrage
                </button>
                {ouvrageCatalogue && (
                  <button type="button" className={BOUTON} onClick={() => void actions.mettreAJourOuvrageCatalogueDepuisLigne(ligne.id)}>
                    Mettre à jour l'ouvrage catalogue
                  </button>
                )}
              </div>
            ) : (
              <button type="button" className={BOUTON} onClick={() => actions.creerOuvrageDepuisLigneManuelle(ligne.id)}>
                Créer un ouvrage et rattacher
              </button>
            )}
          </div>
          <div>
            <h4 className="font-semibold text-slate-900">
              Recette pour 1 {unite} <span className="font-normal text-slate-500">{fige ? "— snapshot sur ce devis" : "— facultatif"}</span>
            </h4>
            <p className="text-xs text-slate-600">
              Chaque quantité est la consommation pour 1 {unite}, puis multipliée par {quantite} {unite} de la ligne. Ex. pot à 23{"\u00a0"}€ qui couvre 10{"\u00a0"}m² → saisir 0,1 pot / m² (pas 1). Main-d'œuvre : heures / unité, puis effectif (nb de personnes).
            </p>
          </div>
          <BoutonsNouveauComposant onType={(type) => actions.ajouterComposantLigne(ligne.id, type)} />
          {composants.length === 0 ? (
            <p className="text-xs text-slate-500">
              Aucun composant pour l'instant — choisissez un type ci-dessus, ou saisissez les montants directement dans le classeur (vue « Détail coûts »).
            </p>
          ) : (
            composants.map((c, i) => (
              <ComposantOuvrageEditor
                key={i}
                composant={c}
                materiaux={catalogue.materiaux as MateriauCatalogue[]}
                engins={catalogue.engins as EnginCatalogue[]}
                materielsReutilisables={catalogue.materielsReutilisables as MaterielCatalogue[]}
                onChange={(n) => changer(composants.map((x, j) => (j === i ? n : x)))}
                onRemove={() => changer(composants.filter((_, j) => j !== i))}
                onCreerMateriau={(m) => enregistrerMateriau(m as MateriauCatalogue)}
                onCreerEngin={(e) => enregistrerEngin(e as EnginCatalogue)}
                onOuvrirMateriau={setMateriauOuvert}
                quantiteLigne={ligne.quantite}
                uniteLigne={ligne.unite}
              />
            ))
          )}
        </div>
        {materiau && (
          <MateriauEditModal
            materiau={materiau}
            onClose={() => setMateriauOuvert(null)}
            onSave={async (m) => {
              await enregistrerMateriau(m);
              setMateriauOuvert(null);
            }}
          />
        )}
      </td>
    </tr>
  );
}
