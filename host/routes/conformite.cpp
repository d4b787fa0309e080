// Accessibility conformity: the annex checklists, the annex a quote chooses, the points it suggests.
#include "app/accessibility/listes.hpp"
#include "app/accessibility/regles.hpp"
#include "app/core/arguments.hpp"
#include "host/application.hpp"
#include "host/routes/devis_demande.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

void enregistrerRoutesConformite(Application& app) {
  auto& pont = app.pont();
  pont.enregistrer("conformite/checklist", [](const json& a) -> Reponse {
    return json(accessibilite::listeConstats(Arguments(a).requis<std::string>("accat")));
  });
  // The editor names its quote by `projetId`: the host reads the working copy it already holds.
  pont.enregistrer("conformite/choisirAnnexe", [&app](const json& a) -> Reponse {
    return json(accessibilite::choisirAnnexe(devisDemande(app, Arguments(a))));
  });
  pont.enregistrer("conformite/suggerer", [&app](const json& a) -> Reponse {
    return json(accessibilite::suggerer(devisDemande(app, Arguments(a))));
  });
}

}  // namespace merovak::host
