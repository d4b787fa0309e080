// The start page: getting started, the price base, the value of all quotes, the latest quotes and
// the counts by status and by catalogue. Every figure is the host's (`analyses/tableauDeBord`).
import { FileText, Plus } from "lucide-react";
import type { ReactNode } from "react";
import { Link } from "react-router";
import { Montant, Pourcentage } from "../core/formats";
import { useTable } from "../core/useTable";
import { StatutBadge } from "../quotes/StatutBadge";
import { STATUTS_DEVIS } from "../quotes/statuts";
import { EmptyState } from "../ui/EmptyState";
import { PageHeader } from "../ui/PageHeader";
import { CLASSE_BOUTON_PRINCIPAL } from "../ui/styles";
import { lireTableauDeBord, TABLES_TABLEAU_DE_BORD, type ComptesStatuts, type TableauDeBord } from "./analyses";
import { CarteBaseDePrix } from "./BaseDePrix";
import { CartePremiersPas } from "./PremiersPas";

const POINT_STATUT: Record<string, string> = {
  brouillon: "bg-slate-400",
  envoye: "bg-blue-600",
  accepte: "bg-emerald-500",
  refuse: "bg-red-500",
  facture: "bg-indigo-500",
};

const VIDE: TableauDeBord = {
  volume_devis: 0,
  marge_brute: 0,
  nb_ouvrages: 0,
  nb_materiaux: 0,
  nb_engins: 0,
  nb_materiels: 0,
  nb_clients: 0,
  nb_devis: 0,
  statuts: { brouillon: 0, envoye: 0, accepte: 0, refuse: 0, facture: 0 },
  derniers_devis: [],
  premiers_pas: { parametres: false, materiaux: false, ouvrages: false, devis: false, faits: 0 },
};

function BoutonNouveauDevis() {
  return (
    <Link to="/devis/nouveau" className={CLASSE_BOUTON_PRINCIPAL}>
      <Plus size={16} aria-hidden="true" />
      Nouveau devis
    </Link>
  );
}

function Carte({ titre, action, children, testId }: { titre: string; action?: ReactNode; children: ReactNode; testId?: string }) {
  return (
    <section data-testid={testId} className="rounded-xl border border-slate-200 bg-white p-5 shadow-sm">
      <div className="mb-3 flex items-center justify-between gap-2">
        <h2 className="text-sm font-semibold text-slate-900">{titre}</h2>
        {action}
      </div>
      {children}
    </section>
  );
}

function Indicateur({ libelle, lien, children }: { libelle: string; lien?: string; children: ReactNode }) {
  const contenu = (
    <>
      <span className="block text-xs font-medium uppercase tracking-wide text-slate-500">{libelle}</span>
      <span className="mt-1 block text-xl font-semibold text-slate-900">{children}</span>
    </>
  );
  const classe = "block rounded-xl border border-slate-200 bg-white p-4 shadow-sm";
  return lien ? (
    <Link to={lien} className={`${classe} hover:border-blue-300`} aria-label={libelle}>
      {contenu}
    </Link>
  ) : (
    <div className={classe} data-testid={`indicateur-${libelle}`}>
      {contenu}
    </div>
  );
}

function StatutsDevis({ statuts }: { statuts: ComptesStatuts }) {
  return (
    <Carte
      titre="Statut des devis"
      testId="statuts-devis"
      action={
        <Link to="/tendances" className="text-sm text-blue-600 hover:underline">
          Voir les tendances
        </Link>
      }
    >
      <ul className="space-y-2">
        {STATUTS_DEVIS.map((s) => (
          <li key={s.code} className="flex items-center gap-2 text-sm" data-statut={s.code}>
            <span className={`h-2.5 w-2.5 rounded-full ${POINT_STATUT[s.code] ?? "bg-slate-400"}`} aria-hidden="true" />
            <span className="text-slate-700">{s.libelle}</span>
            <span className="ml-auto font-medium text-slate-900">{statuts[s.code as keyof ComptesStatuts] ?? 0}</span>
          </li>
        ))}
      </ul>
    </Carte>
  );
}

function BaseEtDonnees({ t }: { t: TableauDeBord }) {
  const liens: [string, string, number][] = [
    ["Ouvrages", "/ouvrages", t.nb_ouvrages],
    ["Matériaux", "/materiaux", t.nb_materiaux],
    ["Clients", "/clients", t.nb_clients],
    ["Devis", "/devis", t.nb_devis],
  ];
  return (
    <Carte titre="Base de prix & données" testId="base-donnees">
      <ul className="space-y-1">
        {liens.map(([libelle, lien, n]) => (
          <li key={lien}>
            <Link to={lien} className="flex items-center justify-between rounded-md px-2 py-1.5 text-sm hover:bg-slate-50">
              <span className="text-slate-700">{libelle}</span>
              <span className="font-medium text-slate-900">{n}</span>
            </Link>
          </li>
        ))}
      </ul>
    </Carte>
  );
}

function DerniersDevis({ t }: { t: TableauDeBord }) {
  if (t.derniers_devis.length === 0) {
    return (
      <EmptyState
        icon={FileText}
        title="Aucun devis"
        description="Créez votre premier devis : les lignes portent le coût direct, le prix client se calcule automatiquement."
      >
        <BoutonNouveauDevis />
      </EmptyState>
    );
  }
  return (
    <Carte
      titre="Derniers devis"
      testId="derniers-devis"
      action={
        <Link to="/devis" className="text-sm text-blue-600 hover:underline">
          Tout voir
        </Link>
      }
    >
      <ul className="divide-y divide-slate-100">
        {t.derniers_devis.map((d) => (
          <li key={d.id}>
            <Link to={`/devis/${d.id}`} className="flex items-center justify-between gap-4 px-1 py-3 hover:bg-slate-50">
              <span className="min-w-0">
                <span className="block truncate text-sm font-medium text-slate-900">{d.nom_chantier}</span>
                <span className="mt-0.5 flex items-center gap-1 text-xs text-slate-500">
                  {d.numero} · <StatutBadge statut={d.statut} />
                </span>
              </span>
              <span className="text-right">
                <span className="block text-sm font-semibold text-slate-900">
                  <Montant valeur={d.total_vente_ht} />
                </span>
                <span className="text-xs text-slate-500">
                  marge <Pourcentage valeur={d.marge_pct} decimales={1} />
                </span>
              </span>
            </Link>
          </li>
        ))}
      </ul>
    </Carte>
  );
}

export default function DashboardPage() {
  const { donnees, erreur } = useTable(TABLES_TABLEAU_DE_BORD, lireTableauDeBord);
  const t = donnees ?? VIDE;
  return (
    <div className="space-y-6">
      <PageHeader title="Tableau de bord" subtitle="Chiffrage et base de prix locale" actions={<BoutonNouveauDevis />} />
      {erreur != null && (
        <p role="alert" className="rounded-lg border border-red-200 bg-red-50 px-4 py-3 text-sm text-red-700">
          {(erreur instanceof Error && erreur.message) || "Impossible de lire les chiffres."}
        </p>
      )}
      {donnees && <CartePremiersPas etapes={donnees.premiers_pas} />}
      {donnees && <CarteBaseDePrix t={donnees} />}
      <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 xl:grid-cols-4">
        <Indicateur libelle="Volume de devis">
          <Montant valeur={t.volume_devis} />
        </Indicateur>
        <Indicateur libelle="Marge brute estimée">
          <Montant valeur={t.marge_brute} />
        </Indicateur>
        <Indicateur libelle="Ouvrages au catalogue" lien="/ouvrages">
          {t.nb_ouvrages}
        </Indicateur>
        <Indicateur libelle="Matériaux référencés" lien="/materiaux">
          {t.nb_materiaux}
        </Indicateur>
      </div>
      <div className="grid grid-cols-1 gap-6 lg:grid-cols-3">
        <div className="lg:col-span-2">{donnees && <DerniersDevis t={donnees} />}</div>
        <div className="space-y-6">
          <StatutsDevis statuts={t.statuts} />
          <BaseEtDonnees t={t} />
        </div>
      </div>
    </div>
  );
}
