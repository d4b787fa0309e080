import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { HashRouter } from "react-router";
import { chargerPrefs } from "./bridge";
import { ErrorBoundary } from "./core/ErrorBoundary";
import { installerCaptureErreursGlobales } from "./core/erreurs";
import { suivreDemarrage } from "./core/demarrage";
import { RoutesApplication } from "./core/routes";
import { enregistrerCacheHorsLigne } from "./core/cacheHorsLigne";
import { appliquerZoomBureau } from "./core/zoom";
import "./index.css";

installerCaptureErreursGlobales();
void chargerPrefs();
suivreDemarrage();
void appliquerZoomBureau();
enregistrerCacheHorsLigne();

const racine = document.getElementById("root");
if (!racine) throw new Error("Élément #root introuvable.");
createRoot(racine).render(
  <StrictMode>
    <ErrorBoundary>
      <HashRouter>
        <RoutesApplication />
      </HashRouter>
    </ErrorBoundary>
  </StrictMode>,
);
