/*
 * Gathers the command registration of the modules into one call made on the application. A module
 * left out of the list compiles without complaint, but its commands do not exist for the pages.
 */
#include "host/routes/routes.hpp"

namespace merovak::host {

void enregistrerRoutes(Application& app) {
  enregistrerRoutesNoyau(app);
  enregistrerRoutesRepo(app);
  enregistrerRoutesSauvegardes(app);
  enregistrerRoutesPricing(app);
  enregistrerRoutesDevis(app);
  enregistrerRoutesCatalogues(app);
  enregistrerRoutesLiensCatalogue(app);
  enregistrerRoutesIa(app);
  enregistrerRoutesDocuments(app);
  enregistrerRoutesFactures(app);
  enregistrerRoutesTelechargements(app);
  enregistrerRoutesSessions(app);
  // These calls only record handlers; no command runs here.
  enregistrerRoutesMiseAJour(app);
  enregistrerRoutesProcessus(app);
  enregistrerRoutesAnalyses(app);
  enregistrerRoutesConformite(app);
  enregistrerRoutesPlans(app);
  enregistrerRoutesRecherche(app);
  enregistrerRoutesAssistant(app);
  enregistrerRoutesInterne(app);
}

}  // namespace merovak::host
