// The quote's line table: toolbar, both column sets, rows in tree order from the host, drag and
// drop, and virtualised rendering from 40 rows on.
import { useVirtualizer } from "@tanstack/react-virtual";
import { memo, useCallback, useMemo, useRef, useState, useSyncExternalStore, type Ref } from "react";
import type { Rangee, SourceLignes } from "../editeur/session";
import type { CategorieDevis } from "./commandes";
import { EnteteTable } from "./EnteteTable";
import { PanneauCategories } from "./PanneauCategories";
import type { Glisser, ProprietesRangee, Vue } from "./proprietesRangee";
import { RangeePrix } from "./RangeePrix";
import { RangeeStructure } from "./RangeeStructure";
import type { ActionsLignes, Animation } from "./useActionsLignes";
import { PanneauRecette } from "../recette/PanneauRecette";
import { SelecteurCatalogue } from "../recette/SelecteurCatalogue";

export const SEUIL_VIRTUALISATION = 40;
const MARGE_RANGEES = 10;

const BOUTON = "rounded-md border px-2.5 py-1 text-sm font-medium";
const BOUTON_AJOUT = `${BOUTON} border-slate-300 bg-white text-slate-700 hover:bg-slate-50`;

/** The host's rows, less the children of closed rows. */
function rangeesVisibles(rangees: readonly Rangee[], ouvertes: ReadonlySet<string>): Rangee[] {
  const visibles: Rangee[] = [];
  let fermeeA = Infinity;
  for (const r of rangees) {
    if (r.profondeur > fermeeA) continue;
    fermeeA = Infinity;
    visibles.push(r);
    if (r.nbEnfants > 0 && !ouvertes.has(r.id)) fermeeA = r.profondeur;
  }
  return visibles;
}

export interface TableLignesProps {
  /** The host's rows in tree order. */
  rangees: readonly Rangee[];
  /** Where each row reads its own line: typing in a line draws that row, not the table. */
  source: SourceLignes;
  ouvertes: ReadonlySet<string>;
  categories: CategorieDevis[];
  actions: ActionsLignes;
  animations: ReadonlyMap<string, Animation>;
  recette: string | null;
}

export function TableLignes(props: TableLignesProps) {
  const { source, ouvertes, categories, actions } = props;
  const [vue, setVue] = useState<Vue>("simple");
  const rangees = useMemo(() => rangeesVisibles(props.rangees, ouvertes), [props.rangees, ouvertes]);

  const glisse = useRef<string | null>(null);
  const glisser = useMemo<Glisser>(
    () => ({
      debut: (id) => (glisse.current = id),
      deposer: (cible) => {
        const id = glisse.current;
        glisse.current = null;
        if (id && id !== cible) actions.deposer(id, cible);
      },
    }),
    [actions],
  );

  const conteneur = useRef<HTMLDivElement>(null);
  const getItemKey = useCallback((i: number) => rangees[i]!.id, [rangees]);
  const virtualise = rangees.length >= SEUIL_VIRTUALISATION;
  const virtualiseur = useVirtualizer({
    count: virtualise ? rangees.length : 0,
    getScrollElement: () => conteneur.current,
    estimateSize: (i) => {
      const r = rangees[i]!;
      const type = source.entree(r.id)?.ligne.type_ligne;
      return (type === "section" || type === "sous_section" ? 96 : 56) + (props.recette === r.id ? 220 : 0);
    },
    overscan: MARGE_RANGEES,
    // Stable while the rows are: a new key function makes the virtualiser lay out every row again.
    getItemKey,
  });
  const visibles = virtualise ? virtualiseur.getVirtualItems() : rangees.map((_, index) => ({ index, key: rangees[index]!.id }));
  const avant = virtualise ? (virtualiseur.getVirtualItems()[0]?.start ?? 0) : 0;
  const apres = virtualise ? virtualiseur.getTotalSize() - (virtualiseur.getVirtualItems().at(-1)?.end ?? 0) : 0;
  const colonnes = vue === "simple" ? 9 : 20;

  const mesurer = useCallback((el: HTMLTableRowElement | null) => {
    if (el && virtualise) virtualiseur.measureElement(el);
  }, [virtualise, virtualiseur]);

  return (
    <div id="guide-devis-classeur" className="space-y-3">
      <PanneauCategories categories={categories} onChange={actions.mettreAJourCategories} />
      <div id="guide-devis-classeur-ajout" className="flex flex-wrap items-center gap-3 text-sm">
        <p className="text-slate-600">
          <strong>Ordre conseillé :</strong> lot → ligne (ou catalogue) → quantité → <strong>Chiffrer</strong> sur la ligne.
        </p>
        <div role="group" aria-label="Ajouter au devis" className="flex items-center gap-1.5">
          <span className="text-xs text-slate-500">Ajouter au devis</span>
          <button type="button" className={BOUTON_AJOUT} title="Créer un lot (niveau 1 : Électricité, Plomberie…)" onClick={() => void actions.ajouterSection()}>
            Nouveau lot
          </button>
          <button type="button" className={BOUTON_AJOUT} title="Ajouter une prestation vierge dans le lot actif" onClick={() => void actions.ajouterLigneVide()}>
            Ligne de prix
          </button>
          <SelecteurCatalogue />
        </div>
        <div role="group" aria-label="Affichage" className="ml-auto flex items-center gap-1.5">
          <span className="text-xs text-slate-500">Affichage</span>
          {(["simple", "complet"] as const).map((v) => (
            <button
              key={v}
              type="button"
              aria-pressed={vue === v}
              title={v === "simple" ? "Vue simple : métré et totaux par ligne" : "Vue détaillée : toutes les colonnes de coût"}
              onClick={() => setVue(v)}
              className={`${BOUTON} ${vue === v ? "border-blue-600 bg-blue-600 text-white" : "border-slate-300 bg-white text-slate-700 hover:bg-slate-50"}`}
            >
              {v === "simple" ? "Simple" : "Détail coûts"}
            </button>
          ))}
        </div>
      </div>

      <div ref={conteneur} data-testid="table-lignes" className="overflow-auto rounded-lg border border-slate-200" style={{ maxHeight: "calc(100vh - 14rem)" }}>
        {/* The simple view lets the designation's buttons wrap so that it fits beside the totals; the
            detailed view keeps every column whole and scrolls. */}
        <table className={`w-full border-collapse text-sm ${vue === "complet" ? "min-w-max" : ""}`}>
          <EnteteTable vue={vue} />
          <tbody>
            {rangees.length === 0 && (
              <tr>
                <td colSpan={colonnes} className="px-3 py-8 text-center text-slate-500">
                  Aucune ligne.
                </td>
              </tr>
            )}
            {avant > 0 && (
              <tr aria-hidden="true">
                <td colSpan={colonnes} style={{ height: avant, padding: 0 }} />
              </tr>
            )}
            {visibles.map(({ index }) => {
              const r = rangees[index]!;
              return (
                <LigneTable
                  key={r.id}
                  source={source}
                  rangee={r}
                  ouverte={ouvertes.has(r.id)}
                  recetteOuverte={props.recette === r.id}
                  animation={props.animations.get(r.id)}
                  categories={categories}
                  vue={vue}
                  actions={actions}
                  glisser={glisser}
                  mesurer={mesurer}
                  index={index}
                  colonnes={colonnes}
                />
              );
            })}
            {apres > 0 && (
              <tr aria-hidden="true">
                <td colSpan={colonnes} style={{ height: apres, padding: 0 }} />
              </tr>
            )}
          </tbody>
        </table>
      </div>
    </div>
  );
}

type ProprietesLigneTable = Omit<ProprietesRangee, "ligne" | "figures" | "ref" | "data-index"> & {
  source: SourceLignes;
  mesurer: Ref<HTMLTableRowElement>;
  index: number;
  colonnes: number;
};

/** One row, following its own line in the copy (and its recipe panel when open). */
const LigneTable = memo(function LigneTable({ source, mesurer, index, colonnes, ...p }: ProprietesLigneTable) {
  const id = p.rangee.id;
  const entree = useSyncExternalStore(source.ecouter, () => source.entree(id));
  if (!entree) return null;
  const type = entree.ligne.type_ligne;
  const structure = type === "section" || type === "sous_section";
  const Composant = structure ? RangeeStructure : RangeePrix;
  const rangee = <Composant {...p} ligne={entree.ligne} figures={entree.figures} ref={mesurer} data-index={index} />;
  if (structure || !p.recetteOuverte || entree.ligne.est_ligne_regroupement) return rangee;
  return (
    <>
      {rangee}
      <PanneauRecette ligne={entree.ligne} catalogue={entree.figures.catalogue} quantite={entree.figures.textes.quantite} colonnes={colonnes} />
    </>
  );
});
