// The trends over the user's own quotes: four tiles, the insights, and four tabs (overview, one work
// package, region and client type, season). Every figure is the host's (`analyses/tendances`).
import { BarChart3 } from "lucide-react";
import { useState } from "react";
import { Montant, Pourcentage } from "../core/formats";
import { useTable } from "../core/useTable";
import { EmptyState } from "../ui/EmptyState";
import { PageHeader } from "../ui/PageHeader";
import { lireTendances, type Insight, type StatistiquesGlobales } from "./analyses";
import { AMBRE, classeEcart, COULEUR_NIVEAU, VERT } from "./couleurs";
import { DetailOuvrage } from "./DetailOuvrage";
import { TableauOuvrages, TableauRepartition } from "./Tableaux";
import { Tuile } from "./Tuile";

const TITRE = "Tendances & analyses";
const INSIGHTS_AFFICHES = 5;

type Onglet = "apercu" | "detail" | "region" | "saison";
const ONGLETS: [Onglet, string][] = [
  ["apercu", "Aperçu ouvrages"],
  ["detail", "Drill-down ouvrage"],
  ["region", "Par région / client"],
  ["saison", "Saisonnalité"],
];

function Tuiles({ g }: { g: StatistiquesGlobales }) {
  return (
    <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 xl:grid-cols-4">
      <Tuile libelle="Volume facturable" sous={`${g.gagnes} devis gagnés`} couleur="text-blue-600">
        <Montant valeur={g.volume} />
      </Tuile>
      <Tuile libelle="Taux d'acceptation" sous={`${g.decides} décidés`} couleur={g.acceptance_rate >= 50 ? VERT : AMBRE}>
        <Pourcentage valeur={g.acceptance_rate} decimales={0} />
      </Tuile>
      <Tuile libelle="Marge moyenne" sous="sur les devis acceptés" couleur={g.marge_moyenne >= 25 ? VERT : AMBRE}>
        <Pourcentage valeur={g.marge_moyenne} decimales={1} />
      </Tuile>
      <Tuile libelle="Écart devis/réel" sous="prix facturé vs proposé" couleur={classeEcart(g.ecart_moyen)}>
        {g.ecart_moyen === 0 ? "—" : <Pourcentage valeur={g.ecart_moyen} decimales={1} signe />}
      </Tuile>
    </div>
  );
}

function Insights({ insights }: { insights: Insight[] }) {
  if (insights.length === 0) return null;
  return (
    <section className="rounded-xl border border-slate-200 bg-white p-5 shadow-sm" data-testid="insights">
      <h2 className="mb-3 text-sm font-semibold text-slate-900">Insights basés sur vos données ({insights.length})</h2>
      <ul className="space-y-2">
        {insights.slice(0, INSIGHTS_AFFICHES).map((i, n) => (
          <li key={n} data-niveau={i.niveau} className={`rounded-lg border px-3 py-2 ${COULEUR_NIVEAU[i.niveau] ?? ""}`}>
            <p className="text-sm font-semibold">{i.title}</p>
            <p className="text-sm">{i.detail}</p>
          </li>
        ))}
      </ul>
    </section>
  );
}

export default function TendancesPage() {
  const { donnees: t, erreur } = useTable("projets", lireTendances);
  const [onglet, setOnglet] = useState<Onglet>("apercu");
  const [selection, setSelection] = useState("");

  const alerte = erreur != null && (
    <p role="alert" className="rounded-lg border border-red-200 bg-red-50 px-4 py-3 text-sm text-red-700">
      {(erreur instanceof Error && erreur.message) || "Impossible de lire les tendances."}
    </p>
  );
  if (!t) {
    return (
      <div className="space-y-6">
        <PageHeader title={TITRE} />
        {alerte}
      </div>
    );
  }
  if (t.global.total === 0) {
    return (
      <div className="space-y-6">
        <PageHeader title={TITRE} subtitle="Découvrez les patterns dans vos devis" />
        <EmptyState
          icon={BarChart3}
          title="Aucune donnée à analyser"
          description="Créez et envoyez quelques devis pour voir apparaître les tendances de vos prix, du taux d’acceptation et des écarts entre prévisions et réalité."
        />
      </div>
    );
  }
  const choisir = (id: string) => {
    setSelection(id);
    setOnglet("detail");
  };
  return (
    <div className="space-y-6">
      <PageHeader
        title={TITRE}
        subtitle={`Analyse de vos ${t.global.total} devis — basée sur VOS données, pas sur une IA`}
      />
      {alerte}
      <Tuiles g={t.global} />
      <Insights insights={t.insights} />
      <div role="tablist" aria-label="Analyses" className="flex flex-wrap gap-1 border-b border-slate-200">
        {ONGLETS.map(([cle, libelle]) => (
          <button
            key={cle}
            type="button"
            role="tab"
            aria-selected={onglet === cle}
            onClick={() => setOnglet(cle)}
            className={`-mb-px border-b-2 px-3 py-2 text-sm font-medium ${
              onglet === cle ? "border-blue-600 text-blue-700" : "border-transparent text-slate-500 hover:text-slate-800"
            }`}
          >
            {libelle}
          </button>
        ))}
      </div>
      <div role="tabpanel">
        {onglet === "apercu" && (
          <section className="rounded-xl border border-slate-200 bg-white shadow-sm">
            <TableauOuvrages ouvrages={t.ouvrages} onChoisir={choisir} />
          </section>
        )}
        {onglet === "detail" && (
          <DetailOuvrage ouvrages={t.ouvrages} selection={selection} onChoisir={setSelection} version={t} />
        )}
        {onglet === "region" && (
          <div className="grid grid-cols-1 gap-6 xl:grid-cols-2">
            <TableauRepartition
              titre="Par région"
              colonne="Région"
              lignes={t.parRegion}
              vide="Aucune donnée régionale. Renseignez la région dans vos devis pour comparer."
            />
            <TableauRepartition
              titre="Par type de client"
              colonne="Type client"
              lignes={t.parSegment}
              vide="Aucune donnée par type client. Renseignez le type dans vos devis."
            />
          </div>
        )}
        {onglet === "saison" && (
          <TableauRepartition
            titre="Par saison"
            colonne="Saison"
            lignes={t.parSaison}
            vide="Pas assez de devis pour comparer les saisons."
            note="Comparez vos prix, marges et taux d'acceptation selon les saisons pour anticiper les périodes creuses/chargées."
          />
        )}
      </div>
    </div>
  );
}
