import { Suspense, type ReactNode } from "react";
import { Navigate, Route, Routes } from "react-router";
import { CadreApplication } from "./CadreApplication";
import { lazyAvecReprise } from "./chargerPage";
import { EcranChargement } from "./EcranChargement";
import { ErrorBoundary } from "./ErrorBoundary";
import { lireJetonInterne } from "../interne/jeton";

export { CLE_JETON_INTERNE } from "../interne/jeton";

const PageInterne = lazyAvecReprise(() => import("../interne/InterneHubPage"));
const PageCorpusSynthetique = lazyAvecReprise(() => import("../interne/InterneCorpusPage"));
const PageTableauDeBord = lazyAvecReprise(() => import("../analytics/DashboardPage"));
const PageListeDevis = lazyAvecReprise(() => import("../quotes/ListeDevis"));
const PageEditeurDevis = lazyAvecReprise(() => import("../quotes/editeur/PageEditeurDevis"));
const PageEditeurPlan = lazyAvecReprise(() => import("../plans/PlanEditorPage"));
const PageOuvrages = lazyAvecReprise(() => import("../catalogues/ouvrages/OuvragesPage"));
const PageMateriaux = lazyAvecReprise(() => import("../catalogues/materiaux/MateriauxPage"));
const PageEngins = lazyAvecReprise(() => import("../catalogues/engins/EnginsPage"));
const PageMateriels = lazyAvecReprise(() => import("../catalogues/materiels/MaterielsReutilisablesPage"));
const PageClients = lazyAvecReprise(() => import("../catalogues/clients/ClientsPage"));
const PageTendances = lazyAvecReprise(() => import("../analytics/TendancesPage"));
const PageParametres = lazyAvecReprise(() => import("../settings/ParametresPage"));
const PageFactures = lazyAvecReprise(() => import("../invoices/FacturesPage"));
const PageLegale = lazyAvecReprise(() => import("../settings/LegalPage"));

function HorsCadre({ children }: { children: ReactNode }) {
  return <Suspense fallback={<EcranChargement />}>{children}</Suspense>;
}

function GardeJetonInterne({ children }: { children: ReactNode }) {
  return lireJetonInterne() ? <>{children}</> : <Navigate to="/interne" replace />;
}

const TITRE_ERREUR_DEVIS = "Erreur dans l’éditeur de devis";
const TITRE_ERREUR_PLAN = "Erreur dans l’éditeur de plan";

/** Every route of the application, for use inside a router. */
export function RoutesApplication() {
  return (
    <Routes>
      <Route
        path="/interne"
        element={
          <HorsCadre>
            <PageInterne />
          </HorsCadre>
        }
      />
      <Route path="/interne/mistral" element={<Navigate to="/interne" replace />} />
      <Route
        path="/interne/corpus-synthetique"
        element={
          <GardeJetonInterne>
            <HorsCadre>
              <PageCorpusSynthetique />
            </HorsCadre>
          </GardeJetonInterne>
        }
      />
      <Route path="/" element={<CadreApplication />}>
        <Route index element={<PageTableauDeBord />} />
        <Route path="devis" element={<PageListeDevis />} />
        <Route path="devis/nouveau" element={<ErrorBoundary titre={TITRE_ERREUR_DEVIS}><PageEditeurDevis /></ErrorBoundary>} />
        <Route path="devis/:id" element={<ErrorBoundary titre={TITRE_ERREUR_DEVIS}><PageEditeurDevis /></ErrorBoundary>} />
        <Route path="plans/:drawingId" element={<ErrorBoundary titre={TITRE_ERREUR_PLAN}><PageEditeurPlan /></ErrorBoundary>} />
        <Route path="ouvrages" element={<PageOuvrages />} />
        <Route path="materiaux" element={<PageMateriaux />} />
        <Route path="engins" element={<PageEngins />} />
        <Route path="materiels" element={<PageMateriels />} />
        <Route path="clients" element={<PageClients />} />
        <Route path="tendances" element={<PageTendances />} />
        <Route path="factures" element={<PageFactures />} />
        <Route path="parametres" element={<PageParametres />} />
        <Route path="legal" element={<PageLegale />} />
        <Route path="mentions-legales" element={<PageLegale section="mentions" />} />
        <Route path="confidentialite" element={<PageLegale section="confidentialite" />} />
      </Route>
      <Route path="*" element={<Navigate to="/" replace />} />
    </Routes>
  );
}
