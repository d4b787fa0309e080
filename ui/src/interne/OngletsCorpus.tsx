// The six tabs of the corpus lab. Each renders the host's figures; search fields only filter rows.
import { useState } from "react";
import { INSIGHTS_CANDIDATS, type Indicateurs, type Laboratoire, type PrefsInsights, type SelectionCorpus } from "./corpus";
import { nombreFr } from "./nombres";
import { CELLULE, contient, GraphiqueTravaux, NUM, Recherche, Tableau, TableTravaux } from "./TableauxCorpus";
import { TuileChiffre } from "./ui";

const LIMITE_ECARTS = 200;

function ratio(valeur: number | undefined): string {
  return valeur === undefined ? "—" : `${nombreFr(valeur)} ×`;
}

export function OngletSynthese({ lab }: { lab: Laboratoire }) {
  return (
    <div className="space-y-3">
      <h2 className="text-sm font-semibold text-slate-100">Par instance (déploiements fusionnés)</h2>
      <Tableau
        titre="Par instance (déploiements fusionnés)"
        entetes={[
          { texte: "#" },
          { texte: "Entreprise (fictive)" },
          { texte: "F.C %", num: true },
          { texte: "Devis", num: true },
          { texte: "Lignes", num: true },
          { texte: "Matériaux", num: true },
          { texte: "Clients chantier", num: true },
          { texte: "Σ P.V. lignes € HT", num: true },
        ]}
      >
        {lab.instances.map((r) => (
          <tr key={r.instance} className="border-t border-slate-800">
            <td className={CELLULE}>{r.instance}</td>
            <td className={CELLULE}>{r.entreprise}</td>
            <td className={NUM}>{r.fc_pct === undefined ? "—" : nombreFr(r.fc_pct)}</td>
            <td className={NUM}>{r.devis}</td>
            <td className={NUM}>{r.lignes}</td>
            <td className={NUM}>{r.materiaux}</td>
            <td className={NUM}>{r.clients}</td>
            <td className={NUM}>{nombreFr(r.vente_ht)}</td>
          </tr>
        ))}
      </Tableau>
      <p className="text-xs text-slate-400">
        ~10 devis / instance · {lab.statistiques.tripleCount} triplets.
      </p>
    </div>
  );
}

export function OngletMarcheGlobal({ lab }: { lab: Laboratoire }) {
  const [recherche, setRecherche] = useState("");
  const i = lab.global.indicateurs;
  return (
    <div className="space-y-4">
      <p className="text-xs text-slate-400">Toujours sur l’ensemble des instances, quel que soit le filtre.</p>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-3 xl:grid-cols-6">
        <TuileChiffre libelle="Σ vente lignes (€ HT)">{nombreFr(i.venteTotale)}</TuileChiffre>
        <TuileChiffre libelle="Lignes de devis">{i.nbLignes}</TuileChiffre>
        <TuileChiffre libelle="PU ligne moyen (€)">{nombreFr(i.puLigneMoyen)}</TuileChiffre>
        <TuileChiffre libelle="Prix achat mat. moy. (€)">{nombreFr(i.prixAchatMoyen)}</TuileChiffre>
        <TuileChiffre libelle="Lignes avec BOM">{i.lignesAvecRecette}</TuileChiffre>
        <TuileChiffre libelle="P.V./D.S. moy. (BOM)">{ratio(i.ratioMoyen)}</TuileChiffre>
      </div>
      <GraphiqueTravaux titre="Top travaux (occurrences)" groupes={lab.global.catalogueTravaux} />
      <h2 className="text-sm font-semibold text-slate-100">Frais chantier (F.C. %) par entreprise fictive</h2>
      <Tableau titre="Frais chantier (F.C. %) par entreprise fictive" entetes={[{ texte: "Entreprise (fictive)" }, { texte: "F.C %", num: true }]}>
        {lab.instances.map((r) => (
          <tr key={r.instance} className="border-t border-slate-800">
            <td className={CELLULE}>{r.entreprise}</td>
            <td className={NUM}>{r.fc_pct === undefined ? "—" : nombreFr(r.fc_pct)}</td>
          </tr>
        ))}
      </Tableau>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="text-sm font-semibold text-slate-100">Catalogue travaux global (complet)</h2>
        <Recherche valeur={recherche} onValeur={setRecherche} placeholder="Rechercher un libellé…" />
      </div>
      <TableTravaux
        titre="Catalogue travaux global (complet)"
        groupes={lab.global.catalogueTravaux.filter((g) => contient(g.designation, recherche))}
      />
    </div>
  );
}

export function OngletMateriaux({ lab, instance }: { lab: Laboratoire; instance: number | null }) {
  const [recherche, setRecherche] = useState("");
  const deLaSelection = lab.materiaux.filter((m) => instance === null || m.instance === instance);
  const affiches = deLaSelection.filter((m) => contient(m.nom, recherche) || contient(m.ref, recherche) || contient(m.id, recherche));
  return (
    <div className="space-y-3">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="text-sm font-semibold text-slate-100">Catalogue matériaux (prix d'achat HT — référence coût)</h2>
        <Recherche valeur={recherche} onValeur={setRecherche} placeholder="Rechercher nom, ref, id…" />
      </div>
      <Tableau
        titre="Catalogue matériaux (prix d'achat HT — référence coût)"
        entetes={[
          { texte: "Inst.", num: true },
          { texte: "Réf." },
          { texte: "Libellé" },
          { texte: "Unité" },
          { texte: "Prix achat HT", num: true },
          { texte: "Fournisseur" },
          { texte: "id" },
        ]}
      >
        {affiches.map((m) => (
          <tr key={m.id} className="border-t border-slate-800">
            <td className={NUM}>{m.instance}</td>
            <td className={CELLULE}>{m.ref}</td>
            <td className={CELLULE}>{m.nom}</td>
            <td className={CELLULE}>{m.unite}</td>
            <td className={NUM}>{nombreFr(m.prix_achat_ht)}</td>
            <td className={CELLULE}>{m.fournisseur}</td>
            <td className={`${CELLULE} font-mono text-xs text-slate-400`}>{m.id}</td>
          </tr>
        ))}
      </Tableau>
      <p className="text-xs text-slate-400" data-testid="compte-materiaux">
        {affiches.length} ligne(s) affichée(s) sur {deLaSelection.length}.
      </p>
    </div>
  );
}

export function OngletTravaux({ selection }: { selection: SelectionCorpus }) {
  const [filtre, setFiltre] = useState("");
  return (
    <div className="space-y-4">
      <GraphiqueTravaux titre="Top travaux (occurrences)" groupes={selection.catalogueTravaux} />
      <Recherche valeur={filtre} onValeur={setFiltre} placeholder="Filtrer un libellé…" />
      <TableTravaux titre="Travaux (lignes)" groupes={selection.catalogueTravaux.filter((g) => contient(g.designation, filtre))} />
    </div>
  );
}

function TuilesPrix({ i }: { i: Indicateurs }) {
  return (
    <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
      <TuileChiffre libelle="Prix achat mat. moy. (€)">{nombreFr(i.prixAchatMoyen)}</TuileChiffre>
      <TuileChiffre libelle="PU ligne moyen (€)">{nombreFr(i.puLigneMoyen)}</TuileChiffre>
      <TuileChiffre libelle="Lignes avec recette (BOM)">{i.lignesAvecRecette}</TuileChiffre>
      <TuileChiffre libelle="P.V./D.S. moy. (lignes BOM)">{ratio(i.ratioMoyen)}</TuileChiffre>
    </div>
  );
}

export function OngletPrix({ selection }: { selection: SelectionCorpus }) {
  const ecarts = selection.ecartsPvDs;
  return (
    <div className="space-y-4">
      <h2 className="text-sm font-semibold text-slate-100">Structure des prix (achat catalogue vs tarif vente ligne)</h2>
      <TuilesPrix i={selection.indicateurs} />
      <Tableau
        titre="Écarts P.V. / D.S."
        entetes={[{ texte: "Devis" }, { texte: "Ligne" }, { texte: "PU vente", num: true }, { texte: "D.S. u.", num: true }, { texte: "P.V./D.S.", num: true }]}
      >
        {ecarts.slice(0, LIMITE_ECARTS).map((e) => (
          <tr key={e.ligneId} className="border-t border-slate-800">
            <td className={CELLULE}>{e.numero}</td>
            <td className={CELLULE}>{e.designation}</td>
            <td className={NUM}>{nombreFr(e.puVenteHt)}</td>
            <td className={NUM}>{nombreFr(e.dsUnitaire)}</td>
            <td className={NUM}>{ratio(e.ratioPvSurDs)}</td>
          </tr>
        ))}
      </Tableau>
      {ecarts.length > LIMITE_ECARTS && (
        <p className="text-xs text-slate-400">… {ecarts.length - LIMITE_ECARTS} ligne(s) supplémentaires non affichées.</p>
      )}
    </div>
  );
}

export function OngletInsights({ prefs, onPrefs }: { prefs: PrefsInsights; onPrefs: (p: PrefsInsights) => void }) {
  const choisis = INSIGHTS_CANDIDATS.filter((c) => prefs[c.id] === true).length;
  return (
    <div className="space-y-3">
      <h2 className="text-sm font-semibold text-slate-100">Prioriser les insights candidats (interface client)</h2>
      <p className="text-sm text-indigo-200" data-testid="compte-insights">
        {choisis} / {INSIGHTS_CANDIDATS.length} sélectionné(s) — sauvegarde locale (navigateur)
      </p>
      <p className="text-xs text-slate-400">
        Coche les thèmes que tu juges pertinents pour de futures recos ou blocs « à la une » côté client. Rien n’est encore exposé dans
        l'app grand public : c'est ta short-list produit / data.
      </p>
      <ul className="space-y-2">
        {INSIGHTS_CANDIDATS.map((c) => (
          <li key={c.id}>
            <label className="flex gap-3 rounded-lg border border-slate-800 bg-slate-900 p-3">
              <input
                type="checkbox"
                className="mt-1"
                checked={prefs[c.id] === true}
                onChange={(e) => onPrefs({ ...prefs, [c.id]: e.target.checked })}
              />
              <span>
                <span className="block text-sm font-medium text-slate-100">{c.libelle}</span>
                <span className="block text-xs text-slate-400">{c.description}</span>
                <span className="block text-xs italic text-indigo-300">{c.indice}</span>
              </span>
            </label>
          </li>
        ))}
      </ul>
    </div>
  );
}
