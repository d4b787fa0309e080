// A lot or sub-part row: number, children toggle, category, name, "Dans ce lot" actions and the
// branch sums in the cost columns.
import { memo } from "react";
import { BoutonsRangee } from "./BoutonsRangee";
import { BOUTON_PETIT, CELLULE, CLASSE_ANIMATION, Euros, teinte } from "./cellules";
import { IconeCategorie } from "./PanneauCategories";
import { PoigneeDeplacement, useCibleDepot } from "./PoigneeDeplacement";
import type { ProprietesRangee } from "./proprietesRangee";

const CHAMP = "rounded border border-slate-300 bg-white/80 px-1.5 py-1 text-sm focus:border-blue-500 focus:outline-none";

export const RangeeStructure = memo(function RangeeStructure(p: ProprietesRangee) {
  const { ligne, actions, rangee } = p;
  const lot = ligne.type_ligne === "section";
  const depot = useCibleDepot(ligne.id, p.glisser);
  const couleur = rangee.couleur;
  const categorie = typeof ligne.categorie_id === "string" ? ligne.categorie_id : undefined;
  const s = p.figures.sommes;
  const textes = p.figures.textes;
  const aSousParties = rangee.aSousParties;

  return (
    <tr
      ref={p.ref}
      data-index={p["data-index"]}
      data-testid="rangee-ligne"
      data-id={ligne.id}
      data-type={ligne.type_ligne}
      data-animation={p.animation}
      {...depot.evenements}
      className={`border-b border-slate-200 font-medium transition-all duration-300 ${p.animation ? CLASSE_ANIMATION[p.animation] : ""} ${depot.survol ? "border-t-2 border-t-blue-500" : ""}`}
      style={{ backgroundColor: teinte(couleur, lot ? 0.14 : 0.08) ?? (lot ? "#f1f5f9" : "#f8fafc"), borderLeft: couleur ? `4px solid ${couleur}` : undefined }}
    >
      <PoigneeDeplacement id={ligne.id} glisser={p.glisser} />
      <td className="px-1 py-1.5 align-top">
        <input
          type="text"
          value={ligne.numero ?? ""}
          placeholder={lot ? "1" : "1.1"}
          title={lot ? "Numéro du lot (ex. 1, 2…)" : "Numéro de la sous-partie (ex. 1.1)"}
          aria-label={lot ? "Numéro du lot" : "Numéro de la sous-partie"}
          onChange={(e) => actions.modifierLigne(ligne.id, { numero: e.target.value })}
          className={`${CHAMP} w-14`}
        />
      </td>
      <td className="px-2 py-1.5 align-top" style={{ paddingLeft: rangee.indentation }}>
        <div className="flex flex-wrap items-center gap-2">
          <button
            type="button"
            title={`${rangee.nbEnfants} élément(s) — afficher / masquer`}
            aria-expanded={p.ouverte}
            onClick={() => actions.basculerStructureParent(ligne.id)}
            className="min-w-7 rounded-full bg-white/80 px-2 py-0.5 text-xs font-semibold text-slate-700 ring-1 ring-slate-300 hover:bg-white"
          >
            {rangee.nbEnfants}
          </button>
          <IconeCategorie id={rangee.icone ?? undefined} couleur={couleur} />
          {lot && (
            <select
              title="Catégorie métier du lot (optionnel)"
              aria-label="Catégorie du lot"
              value={categorie ?? ""}
              onChange={(e) => actions.modifierLigne(ligne.id, { categorie_id: e.target.value || undefined })}
              className={`${CHAMP} max-w-40`}
            >
              <option value="">Catégorie…</option>
              {p.categories.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.nom}
                </option>
              ))}
            </select>
          )}
          <input
            type="text"
            value={ligne.designation}
            aria-label={lot ? "Nom du lot" : "Nom de la sous-partie"}
            placeholder={lot ? "Ex. : Électricité, Plomberie, Gros œuvre…" : "Ex. : Murs, Cloisons, Prises…"}
            onChange={(e) => actions.modifierLigne(ligne.id, { designation: e.target.value })}
            className={`${CHAMP} w-56 min-w-0 flex-1 font-semibold`}
          />
        </div>
        <div className="mt-1.5 flex flex-wrap items-center gap-1.5 text-xs text-slate-500" role="group" aria-label={lot ? "Dans ce lot" : "Dans cette sous-partie"}>
          <span>{lot ? "Dans ce lot" : "Dans cette sous-partie"}</span>
          {lot && (
            <button type="button" className={BOUTON_PETIT} title="Ajouter une sous-partie (ex. Murs, Plafonds…)" onClick={() => actions.ajouterSousLigne(ligne.id)}>
              Sous-partie
            </button>
          )}
          {!aSousParties && (
            <button type="button" className={BOUTON_PETIT} title="Ajouter une prestation chiffrable" onClick={() => void actions.ajouterLigneVide(ligne.id)}>
              Ligne de prix
            </button>
          )}
          {lot && (
            <button type="button" className={BOUTON_PETIT} title="Ajouter un autre lot au devis" onClick={() => void actions.ajouterSection()}>
              Nouveau lot
            </button>
          )}
        </div>
      </td>
      <td className={CELLULE} title="Sans quantité propre">—</td>
      <td className="px-2 py-1.5 align-top text-slate-500" title="Sans unité propre">—</td>
      <td className={CELLULE} title="Synthèse unitaire non applicable — voir totaux à droite">—</td>
      <td className="px-1 py-1.5 align-top">
        <BoutonsRangee id={ligne.id} rangee={rangee} actions={actions} />
      </td>
      {p.vue === "simple" ? (
        <>
          <td className={CELLULE}><Euros valeur={s.dsTotal} texte={textes.dsTotal} sigma /></td>
          <td className={CELLULE}><Euros valeur={s.pvTotal} texte={textes.pvTotal} sigma /></td>
        </>
      ) : (
        <>
          <td className={CELLULE}>—</td>
          <td className={CELLULE}>{s.heuresTotal ? `Σ ${textes.heuresTotal}` : "—"}</td>
          <td className={CELLULE}>—</td>
          <td className={CELLULE}><Euros valeur={s.sousTraitanceTotal} texte={textes.sousTraitanceTotal} sigma /></td>
          <td className={CELLULE}>—</td>
          <td className={CELLULE}><Euros valeur={s.materielTotal} texte={textes.materielTotal} sigma /></td>
          <td className={CELLULE}>—</td>
          <td className={CELLULE}><Euros valeur={s.matieresTotal} texte={textes.matieresTotal} sigma /></td>
          <td className={CELLULE}>—</td>
          <td className={CELLULE}><Euros valeur={s.dsTotal} texte={textes.dsTotal} sigma /></td>
          <td className={CELLULE}>—</td>
          <td className={CELLULE}>—</td>
          <td className={CELLULE}><Euros valeur={s.pvTotal} texte={textes.pvTotal} sigma /></td>
        </>
      )}
    </tr>
  );
});
