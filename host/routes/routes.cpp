#include "host/routes/routes.hpp"

namespace merovak::host {

void enregistrerRoutes(Application& app) {
  enregistrerRoutesNoyau(app);
  enregistrerRoutesParametres(app);
  enregistrerRoutesPricing(app);
  enregistrerRoutesDevis(app);
  enregistrerRoutesCatalogues(app);
  enregistrerRoutesIa(app);
}

}  // namespace merovak::host
