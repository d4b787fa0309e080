// Company settings: reading, and the reset of every piece of user data.
#include "app/store/parametres.hpp"
#include "app/store/reinitialisation.hpp"
#include "host/application.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

void enregistrerRoutesParametres(Application& app) {
  Pont& pont = app.pont();

  // Reads the settings from the base on each call; nothing is cached here.
  pont.enregistrer("settings/get", [&app](const json&) -> Reponse { return json(store::lireParametres(app.base())); });

  pont.enregistrer("settings/resetAll", [&app](const json&) -> Reponse {
    store::reinitialiserToutesLesDonnees(app.graphe());
    // Signalled once the reset has returned, so a reset that raises announces nothing. The list is
    // written by hand: keep it in step with the tables the reset touches.
    app.signalerTables({"parametres", "clients", "materiaux", "engins", "materiels_reutilisables", "ouvrages",
                        "projets", "rdf_quads", "rdf_change_log", "app_meta", "drawing_documents", "drawing_blobs"});
    return nullptr;
  });
}

}  // namespace merovak::host
