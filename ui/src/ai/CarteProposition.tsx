// One proposal of the assistant: selection, site quantity and unit, the three ways to turn it into a
// line, and the chosen way's details.
import { Montant } from "../core/formats";
import type { Ouvrage } from "../core/records";
import { NumericInput } from "../ui/NumericInput";
import { UniteSelect } from "../ui/UniteSelect";
import type { ModeProposition, PropositionIa, SaisieManuelle } from "./assistant";
import { TableRecette } from "./TableRecette";

export interface ActionsCarte {
  /** View-state changes (selection, mode, unfolding, boxes, quick entry fields). */
  modifier: (id: string, champs: Partial<PropositionIa>) => void;
  unite: (id: string, unite: string) => void;
  quantite: (id: string, quantite: number) => void;
  article: (id: string, rang: number, article: string) => void;
  composant: (id: string, rang: number, champs: { quantite?: number; unite?: string }) => void;
  ouvrage: (id: string, ouvrage: string) => void;
}

const GARDER = "Garder dans mon catalogue (réutilisable pour les prochains devis)";

function Tuile(props: { titre: string; detail: string; actif: boolean; badge?: string; onClick: () => void }) {
  return (
    <button
      type="button"
      aria-pressed={props.actif}
      onClick={props.onClick}
      className={`flex-1 rounded-lg border px-3 py-2 text-left text-xs ${props.actif ? "border-blue-500 bg-blue-50" : "border-slate-200 hover:bg-slate-50"}`}
    >
      <span className="flex items-center gap-2 font-medium text-slate-800">
        {props.titre}
        {props.badge && <span className="rounded bg-amber-100 px-1.5 text-amber-800">{props.badge}</span>}
      </span>
      <span className="text-slate-500">{props.detail}</span>
    </button>
  );
}

function Case(props: { libelle: string; coche: boolean; onChange: (v: boolean) => void }) {
  return (
    <label className="flex items-center gap-2 text-xs text-slate-700">
      <input type="checkbox" checked={props.coche} onChange={(e) => props.onChange(e.target.checked)} />
      {props.libelle}
    </label>
  );
}

function Nombre(props: { libelle: string; valeur: number; onChange: (v: number) => void }) {
  return (
    <label className="flex flex-col text-xs text-slate-600">
      {props.libelle}
      <NumericInput aria-label={props.libelle} className="rounded border border-slate-300 px-2 py-1" value={props.valeur} min={0} onCommit={props.onChange} />
    </label>
  );
}

/** The ticked box, what the assistant understood and how sure it is, the recipe's estimate. */
function EnteteProposition({ p, numero, actions }: { p: PropositionIa; numero: number; actions: ActionsCarte }) {
  const i = p.intention;
  return (
    <>
      <div className="flex flex-wrap items-center gap-2 text-sm">
        <Case libelle={`Proposition ${numero}`} coche={p.selectionne} onChange={(v) => actions.modifier(p.id, { selectionne: v })} />
        <span className="font-medium text-slate-900">{i.description_libre}</span>
        {i.categorie && <span className="rounded bg-slate-100 px-1.5 text-xs">{i.categorie}</span>}
        {i.piece && <span className="rounded bg-slate-100 px-1.5 text-xs">{i.piece}</span>}
        <span className="rounded bg-slate-100 px-1.5 text-xs">conf. {Math.round(i.confiance * 100)}%</span>
        {p.recette && (
          <>
            <span className="rounded bg-emerald-50 px-1.5 text-xs text-emerald-800">
              D.S estimé : <Montant valeur={p.recette.ds_estime} />/u
            </span>
            <span className="rounded bg-slate-100 px-1.5 text-xs">
              {p.sourceRecette === "catalogue" ? "Recette catalogue" : "Ratios référentiel métier"}
            </span>
          </>
        )}
      </div>
      {i.avertissements && i.avertissements.length > 0 && <Avertissements liste={i.avertissements} libelle="Points à vérifier" />}
    </>
  );
}

function Avertissements({ liste, libelle }: { liste: string[]; libelle?: string }) {
  return (
    <ul className="rounded border border-amber-200 bg-amber-50 px-3 py-2 text-xs text-amber-800" aria-label={libelle}>
      {liste.map((w) => (
        <li key={w}>{w}</li>
      ))}
    </ul>
  );
}

function OptionsOuvrages({ libelle, cle, ouvrages }: { libelle: string; cle: string; ouvrages: { id: string; nom?: string }[] }) {
  return (
    <optgroup label={libelle}>
      {ouvrages.map((o) => (
        <option key={`${cle}-${o.id}`} value={o.id}>
          {o.nom}
        </option>
      ))}
    </optgroup>
  );
}

function ChoixOuvrage({ p, ouvrages, onChoisir }: { p: PropositionIa; ouvrages: Ouvrage[]; onChoisir: (id: string) => void }) {
  return (
    <select aria-label="Ouvrage du catalogue" className="w-full rounded border border-slate-300 px-2 py-1 text-sm" value={p.ouvrage?.id ?? ""} onChange={(e) => onChoisir(e.target.value)}>
      <option value="">{p.candidats.length > 0 ? "— Choisir un ouvrage de votre catalogue —" : "⚠ Aucune correspondance — basculez en saisie rapide"}</option>
      <OptionsOuvrages libelle="Suggestions IA" cle="s" ouvrages={p.candidats} />
      <OptionsOuvrages libelle="Tout le catalogue" cle="c" ouvrages={ouvrages} />
    </select>
  );
}

function SaisieRapide({ saisie, modifier }: { saisie: SaisieManuelle; modifier: (champs: Partial<SaisieManuelle>) => void }) {
  return (
    <div className="grid grid-cols-2 gap-2 md:grid-cols-4">
      <label className="col-span-2 flex flex-col text-xs text-slate-600">
        Désignation
        <input
          aria-label="Désignation"
          className="rounded border border-slate-300 px-2 py-1"
          placeholder="Désignation de la prestation"
          value={saisie.designation}
          onChange={(e) => modifier({ designation: e.target.value })}
        />
      </label>
      <Nombre libelle="Prix vente HT / unité" valeur={saisie.prix_vente_unitaire_ht} onChange={(v) => modifier({ prix_vente_unitaire_ht: v })} />
      <Nombre libelle="Heures M.O. / unité" valeur={saisie.heures_mo} onChange={(v) => modifier({ heures_mo: v })} />
      <Nombre libelle="Coût matériaux / unité" valeur={saisie.cout_materiaux} onChange={(v) => modifier({ cout_materiaux: v })} />
      <div className="col-span-2 md:col-span-4">
        <Case libelle={GARDER} coche={saisie.ajouter_au_catalogue} onChange={(v) => modifier({ ajouter_au_catalogue: v })} />
      </div>
    </div>
  );
}

export function CarteProposition(props: {
  numero: number;
  proposition: PropositionIa;
  ouvrages: Ouvrage[];
  tauxHoraire: number;
  actions: ActionsCarte;
}) {
  const { proposition: p, actions, numero } = props;
  const i = p.intention;
  const unite = i.unite ?? "u";
  const mode = (m: ModeProposition) => actions.modifier(p.id, { mode: m });
  const manuel = (champs: Partial<SaisieManuelle>) => actions.modifier(p.id, { manuel: { ...p.manuel, ...champs } });
  const nbComposants = p.recette?.composants.length ?? 0;

  return (
    <article className="space-y-3 rounded-lg border border-slate-200 p-3" aria-label={`Proposition ${numero}`}>
      <EnteteProposition p={p} numero={numero} actions={actions} />

      <div className="flex flex-wrap items-end gap-3">
        <label className="flex flex-col text-xs text-slate-600">
          Quantité chantier
          <NumericInput
            aria-label="Quantité chantier"
            className="w-24 rounded border border-slate-300 px-2 py-1"
            value={i.quantite ?? 1}
            min={0}
            onCommit={(q) => actions.quantite(p.id, q)}
          />
        </label>
        <label className="flex flex-col text-xs text-slate-600">
          Unité
          <UniteSelect aria-label="Unité" className="w-24 rounded border border-slate-300 px-2 py-1" value={unite} onCommit={(u) => actions.unite(p.id, u)} />
        </label>
        <p className="text-xs text-slate-500">Total à réaliser (m², ml, u…). Les ratios de la recette sont exprimés par unité.</p>
      </div>

      <div className="flex gap-2">
        {p.recette && (
          <Tuile
            titre="Recette détaillée"
            detail="Matériaux + main-d'œuvre calculés"
            actif={p.mode === "recette"}
            badge={p.recette.count_non_resolus > 0 ? `${p.recette.count_non_resolus} à vérifier` : undefined}
            onClick={() => mode("recette")}
          />
        )}
        <Tuile
          titre="Catalogue"
          detail="Reprendre un ouvrage enregistré"
          actif={p.mode === "catalogue"}
          badge={p.candidats.length === 0 ? "vide" : undefined}
          onClick={() => mode("catalogue")}
        />
        <Tuile titre="Saisie rapide" detail="Montants manuels sans détail" actif={p.mode === "manuel"} onClick={() => mode("manuel")} />
      </div>

      {p.mode === "recette" && p.recette && (
        <div className="space-y-2">
          {p.recette.warnings.length > 0 && <Avertissements liste={p.recette.warnings} />}
          <button type="button" className="text-xs text-blue-700 hover:underline" onClick={() => actions.modifier(p.id, { recetteOuverte: !p.recetteOuverte })}>
            {p.recetteOuverte ? "Masquer" : "Voir"} la décomposition ({nbComposants} composant(s))
          </button>
          {p.recetteOuverte && (
            <TableRecette
              recette={p.recette}
              suggestions={p.composantsEffectifs}
              unite={unite}
              tauxHoraire={props.tauxHoraire}
              onArticle={(rang, id) => actions.article(p.id, rang, id)}
              onComposant={(rang, champs) => actions.composant(p.id, rang, champs)}
            />
          )}
          <Case libelle={GARDER} coche={p.garder_catalogue} onChange={(v) => actions.modifier(p.id, { garder_catalogue: v })} />
        </div>
      )}

      {p.mode === "catalogue" && <ChoixOuvrage p={p} ouvrages={props.ouvrages} onChoisir={(id) => actions.ouvrage(p.id, id)} />}

      {p.mode === "manuel" && <SaisieRapide saisie={p.manuel} modifier={manuel} />}

      {i.mots_cles.length > 0 && (
        <div className="flex flex-wrap gap-1">
          {i.mots_cles.map((m) => (
            <span key={m} className="rounded-full bg-slate-100 px-2 text-xs text-slate-600">
              {m}
            </span>
          ))}
        </div>
      )}
    </article>
  );
}
