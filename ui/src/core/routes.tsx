import { lazy, Suspense, type ReactNode } from "react";
import { Navigate, Route, Routes } from "react-router";
import { CadreApplication } from "./CadreApplication";
import { EcranChargement } from "./EcranChargement";
import { ErrorBoundary } from "./ErrorBoundary";
import { lireJetonInterne } from "../interne/jeton";

export { CLE_JETON_INTERNE } from "../interne/jeton";

const PageInterne = lazy(() => import("../interne/InterneHubPage"));
const PageCorpusSynthetique = lazy(() => import("../interne/InterneCorpusPage"));
const PageTableauDeBord = lazy(() => import("../analytics/DashboardPage"));
const PageListeDevis = lazy(() => import("../quotes/ListeDevis"));
const PageEditeurDevis = lazy(() => import("../quotes/editeur/PageEditeurDevis"));
const PageEditeurPlan = lazy(() => import("../plans/PlanEditorPage"));
const PageOuvrages = lazy(() => import("../catalogues/ouvrages/OuvragesPage"));
const PageMateriaux = lazy(() => import("../catalogues/materiaux/MateriauxPage"));
const PageEngins = lazy(() => import("../catalogues/engins/EnginsPage"));
const PageMateriels = lazy(() => import("../catalogues/materiels/MaterielsReutilisablesPage"));
const PageClients = lazy(() => import("../catalogues/clients/ClientsPage"));
const PageTendances = lazy(() => import("../analytics/TendancesPage"));
const PageParametres = lazy(() => import("../settings/ParametresPage"));
const PageFactures = lazy(() => import("../invoices/FacturesPage"));
const PageLegale = lazy(() => import("../settings/LegalPage"));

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
        <Route
          path="devis/nouveau"
          element={
            <ErrorBoundary titre={TITRE_ERREUR_DEVIS}>
              <PageEditeurDevis />
            </ErrorBoundary>
          }
        />
        <Route
          path="devis/:id"
          element={
            <ErrorBoundary titre={TITRE_ERREUR_DEVIS}>
              <PageEditeurDevis />
            </ErrorBoundary>
          }
        />
        <Route
          path="plans/:drawingId"
          element={
            <ErrorBoundary titre={TITRE_ERREUR_PLAN}>
              <PageEditeurPlan />
            </ErrorBoundary>
          }
        />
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
