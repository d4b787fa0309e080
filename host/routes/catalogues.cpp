// Catalogue data shared by the screens: the glossary of pricing terms.
#include "app/catalogues/glossaire.hpp"
#include "host/application.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

void enregistrerRoutesCatalogues(Application& app) {
  app.pont().enregistrer("catalogues/glossaire", [](const json&) -> Reponse { return json(catalogues::glossaire()); });
}

}  // namespace merovak::host
