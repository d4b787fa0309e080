// A price line or phase row: designation with its badges, quantity, unit, unit summary, actions and
// the cost columns, with direct entry of the per-unit amounts in the detailed view.
import { memo, useCallback } from "react";
import { Link } from "react-router";
import { Nombre } from "../../core/formats";
import { NumericInput } from "../../ui/NumericInput";
import { UniteSelect } from "../../ui/UniteSelect";
import { BoutonsRangee } from "./BoutonsRangee";
import { BOUTON_PETIT, CELLULE, CLASSE_ANIMATION, ChampUnitaire, deuxDecimales, Euros, teinte } from "./cellules";
import { IconeCategorie } from "./PanneauCategories";
import { PoigneeDeplacement, useCibleDepot } from "./PoigneeDeplacement";
import type { ProprietesRangee } from "./proprietesRangee";
import { resumeRecette } from "./resumeRecette";
import type { FiguresLigne, Poste } from "../editeur/session";
import { useRefus } from "../editeur/refus";
import { useNoteFoisonnement } from "./useNoteFoisonnement";
import { LienPlanLigne } from "../../plans/ouvrirPlan";
import { AstuceBase } from "../recette/AstuceBase";
import { SelecteurCompact } from "../recette/SelecteurCatalogue";

const CHAMP = "rounded border border-slate-300 bg-white px-1.5 py-1 text-sm focus:border-blue-500 focus:outline-none";

function ResumeRecette({ ligne }: { ligne: ProprietesRangee["ligne"] }) {
  const r = resumeRecette(ligne);
  if (!r) return <span className="text-amber-600">Recette vide — ouvrir Chiffrer</span>;
  const parties = [
    r.materiaux ? `${r.materiaux} ${r.materiaux > 1 ? "matériaux" : "matériau"}` : null,
    r.heures ? "heures" : null,
    r.engins ? `${r.engins} ${r.engins > 1 ? "engins" : "engin"}` : null,
    r.materiels ? `${r.materiels} ${r.materiels > 1 ? "matériels" : "matériel"}` : null,
  ].filter((x): x is string => x !== null);
  return (
    <span className="text-slate-500">
      {parties.map((t, i) => (
        <span key={t}>
          {i > 0 && " · "}
          {t === "heures" ? (
            <>
              <Nombre valeur={r.heures} decimales={2} /> h MO
            </>
          ) : (
            t
          )}
        </span>
      ))}
    </span>
  );
}

/** The unit summary: direct cost and selling price per unit, in the host's texts. */
function CelluleSynthese({ ligne, textes }: { ligne: ProprietesRangee["ligne"]; textes: FiguresLigne["textes"] }) {
  const pu = ligne.prix_decompose?.prix_vente_ht;
  return (
    <td className="px-2 py-1.5 align-top text-right text-xs tabular-nums" data-testid="synthese">
      {ligne.prix_unitaire_ht > 0 ? (
        <>
          <div title="Déboursé sec par unité" className="text-slate-700">
            {textes.coutUnitaire}/{ligne.unite}
          </div>
          <div title="Prix de vente HT par unité" className="font-semibold text-slate-900">
            {pu ? `${textes.prixVente ?? ""}/${ligne.unite}` : "—"}
          </div>
        </>
      ) : (
        <span className="italic text-amber-600">à chiffrer</span>
      )}
    </td>
  );
}

/** The cost columns: two totals in the simple view; per-unit entries and every total in the detailed one. */
function ColonnesCouts(p: {
  vue: ProprietesRangee["vue"];
  ligne: ProprietesRangee["ligne"];
  figures: FiguresLigne;
  modifiable: boolean;
  surHeures: (v: number) => void;
  surSousTraitance: (v: number) => void;
  surMateriel: (v: number) => void;
  surMatieres: (v: number) => void;
}) {
  const { ligne, figures } = p;
  const s = figures.sommes;
  const t = figures.textes;
  const pu = ligne.prix_decompose?.prix_vente_ht;
  const id = ligne.id;
  const montant = (poste: Poste, libelle: string, onCommit: (v: number) => void) => (
    <ChampUnitaire valeur={figures.postes[poste]} texte={t[poste]} modifiable={p.modifiable} libelle={libelle} onCommit={onCommit} ligneId={id} champ={poste} />
  );
  if (p.vue === "simple")
    return (
      <>
        <td className={CELLULE} data-colonne="ds-total"><Euros valeur={s.dsTotal} texte={t.dsTotal} /></td>
        <td className={CELLULE} data-colonne="pv-total">{pu && pu > 0 ? <Euros valeur={s.pvTotal} texte={t.pvTotal} /> : "—"}</td>
      </>
    );
  return (
    <>
      <td className={CELLULE} data-colonne="h-u">
        <ChampUnitaire valeur={figures.heures} texte={t.heures} modifiable={p.modifiable} libelle="H / u" onCommit={p.surHeures} ligneId={id} champ="heures_unitaires" />
      </td>
      <td className={CELLULE} data-colonne="h-total">{deuxDecimales(s.heuresTotal, t.heuresTotal)}</td>
      <td className={CELLULE} data-colonne="st-u">{montant("cout_sous_traitance_ht", "ST / u", p.surSousTraitance)}</td>
      <td className={CELLULE} data-colonne="st-total"><Euros valeur={s.sousTraitanceTotal} texte={t.sousTraitanceTotal} /></td>
      <td className={CELLULE} data-colonne="mtl-u">{montant("cout_materiel_ht", "Mtl / u", p.surMateriel)}</td>
      <td className={CELLULE} data-colonne="mtl-total"><Euros valeur={s.materielTotal} texte={t.materielTotal} /></td>
      <td className={CELLULE} data-colonne="mat-u">{montant("cout_matieres_ht", "Mat / u", p.surMatieres)}</td>
      <td className={CELLULE} data-colonne="mat-total"><Euros valeur={s.matieresTotal} texte={t.matieresTotal} /></td>
      <td className={CELLULE} data-colonne="ds-u"><Euros valeur={ligne.prix_unitaire_ht} texte={t.coutUnitaireEuros} /></td>
      <td className={CELLULE} data-colonne="ds-total"><Euros valeur={s.dsTotal} texte={t.dsTotal} /></td>
      <td className={CELLULE} data-colonne="k" title="Coefficient de vente">{deuxDecimales(ligne.prix_decompose?.coefficient_k, t.k)}</td>
      <td className={CELLULE} data-colonne="pu"><Euros valeur={pu} texte={t.prixVenteEuros} /></td>
      <td className={CELLULE} data-colonne="pv-total">{pu && pu > 0 && ligne.quantite > 0 ? <Euros valeur={s.pvTotal} texte={t.pvTotal} /> : "—"}</td>
    </>
  );
}

export const RangeePrix = memo(function RangeePrix(p: ProprietesRangee) {
  const { ligne, actions, rangee, figures } = p;
  const noteFoisonnement = useNoteFoisonnement(ligne.unite);
  const depot = useCibleDepot(ligne.id, p.glisser);
  const couleur = rangee.couleur;
  const phase = rangee.phase;
  const regroupement = !!ligne.est_ligne_regroupement;
  const coutUnitaire = ligne.prix_unitaire_ht;
  const fige = !!(ligne.ouvrage_snapshot || ligne.ouvrage_id);
  const saisissable = !regroupement;
  // The same callbacks while the line is the same line: a keystroke in one field draws that field
  // again, not every cell of the row.
  const id = ligne.id;
  const surQuantite = useCallback((quantite: number) => actions.modifierLigne(id, { quantite }), [actions, id]);
  const refusQuantite = useRefus(id, "quantite");
  const surUnite = useCallback((unite: string) => actions.modifierUniteLigne(id, unite), [actions, id]);
  const surHeures = useCallback((v: number) => actions.saisirHeures(id, v), [actions, id]);
  const surSousTraitance = useCallback((v: number) => actions.saisirMontant(id, "cout_sous_traitance_ht", v), [actions, id]);
  const surMateriel = useCallback((v: number) => actions.saisirMontant(id, "cout_materiel_ht", v), [actions, id]);
  const surMatieres = useCallback((v: number) => actions.saisirMontant(id, "cout_matieres_ht", v), [actions, id]);

  return (
    <tr
      ref={p.ref}
      data-index={p["data-index"]}
      data-testid="rangee-ligne"
      data-id={ligne.id}
      data-type={phase ? "phase" : "prestation"}
      data-animation={p.animation}
      {...depot.evenements}
      className={`border-b border-slate-100 transition-all duration-300 ${p.animation ? CLASSE_ANIMATION[p.animation] : "bg-white"} ${depot.survol ? "border-t-2 border-t-blue-500" : ""}`}
      style={{ backgroundColor: phase ? teinte(couleur, 0.18) : undefined, borderLeft: couleur ? `4px solid ${couleur}` : undefined }}
    >
      <PoigneeDeplacement id={ligne.id} glisser={p.glisser} />
      <td className="px-1 py-1.5 align-top" style={{ backgroundColor: teinte(couleur, phase ? 0.22 : 0.06) }}>
        <input
          type="text"
          value={ligne.numero ?? ""}
          placeholder="—"
          aria-label="Numéro de la ligne"
          onChange={(e) => actions.modifierLigne(ligne.id, { numero: e.target.value })}
          className={`${CHAMP} w-14`}
        />
      </td>
      <td className="px-2 py-1.5 align-top" style={{ paddingLeft: rangee.indentation }}>
        <div className="flex items-center gap-2">
          <IconeCategorie id={rangee.icone ?? undefined} couleur={couleur} />
          <input
            type="text"
            value={ligne.designation}
            aria-label="Désignation"
            placeholder="Ex. : Mur en parpaing, Pose de prises…"
            onChange={(e) => actions.modifierLigne(ligne.id, { designation: e.target.value })}
            className={`${CHAMP} w-48 min-w-0 flex-1`}
          />
          {!regroupement && <SelecteurCompact ligneId={ligne.id} />}
        </div>
        <div className="mt-1 flex flex-wrap items-center gap-1.5 text-xs">
          {phase && <span className="rounded bg-violet-100 px-1.5 py-0.5 font-medium text-violet-800">Phase</span>}
          {regroupement ? (
            <button type="button" className={BOUTON_PETIT} aria-expanded={p.ouverte} onClick={() => actions.basculerStructureParent(ligne.id)}>
              {rangee.nbEnfants} phase(s)
            </button>
          ) : (
            <button
              type="button"
              onClick={() => actions.basculerDecompositionLigne(ligne.id)}
              className={p.recetteOuverte || coutUnitaire > 0 ? BOUTON_PETIT : `${BOUTON_PETIT} border-blue-400 bg-blue-50 text-blue-800`}
            >
              {p.recetteOuverte ? "Masquer" : coutUnitaire > 0 ? "Détail" : "Chiffrer"}
            </button>
          )}
          {figures.catalogue && (
            <>
              <span className="rounded bg-emerald-100 px-1.5 py-0.5 font-medium text-emerald-800">Catalogue</span>
              <Link to={`/ouvrages?edit=${encodeURIComponent(figures.catalogue)}`} className="text-blue-700 underline hover:text-blue-900">
                Voir / modifier la recette
              </Link>
            </>
          )}
          {!regroupement && !fige && coutUnitaire > 0 && <AstuceBase ligneId={ligne.id} />}
          {p.vue === "complet" && !regroupement && <ResumeRecette ligne={ligne} />}
        </div>
      </td>
      <td className="px-1 py-1.5 align-top">
        <NumericInput
          value={ligne.quantite}
          min={0}
          aria-label="Quantité"
          onCommit={surQuantite}
          refus={refusQuantite}
          className={`${CHAMP} w-20 text-right`}
        />
        {!!ligne.quantite_pilotee_par_plan && <LienPlanLigne />}
      </td>
      <td className="px-1 py-1.5 align-top">
        <UniteSelect
          value={ligne.unite}
          mode="ligne"
          aria-label="Unité"
          title={noteFoisonnement ?? undefined}
          onChange={surUnite}
          className={`${CHAMP} w-20`}
        />
      </td>
      <CelluleSynthese ligne={ligne} textes={figures.textes} />
      <td className="px-1 py-1.5 align-top">
        <div className="flex flex-col items-end gap-1">
          <span className="inline-flex gap-1">
            {regroupement ? (
              <button type="button" className={BOUTON_PETIT} title="Ajouter une phase à cette prestation" onClick={() => actions.ajouterSousLigne(ligne.id)}>
                + Phase
              </button>
            ) : (
              <>
                {rangee.parentId && (
                  <button type="button" className={BOUTON_PETIT} title="Ajouter une ligne de prix au même niveau" onClick={() => void actions.ajouterLigneVide(rangee.parentId ?? undefined)}>
                    + Ligne
                  </button>
                )}
                {!phase && (
                  <button type="button" className={BOUTON_PETIT} title="Décomposer en sous-lignes (phases)" onClick={() => actions.ajouterSousLigne(ligne.id)}>
                    Phases
                  </button>
                )}
              </>
            )}
          </span>
          <BoutonsRangee id={ligne.id} rangee={rangee} actions={actions} />
        </div>
      </td>
      <ColonnesCouts
        vue={p.vue}
        ligne={ligne}
        figures={figures}
        modifiable={saisissable && !fige}
        surHeures={surHeures}
        surSousTraitance={surSousTraitance}
        surMateriel={surMateriel}
        surMatieres={surMatieres}
      />
    </tr>
  );
});
