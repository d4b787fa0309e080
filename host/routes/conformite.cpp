// Accessibility conformity: the annex checklists, the annex a quote chooses, the points it suggests.
#include "app/accessibility/listes.hpp"
#include "app/accessibility/regles.hpp"
#include "app/core/arguments.hpp"
#include "host/application.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

void enregistrerRoutesConformite(Application& app) {
  auto& pont = app.pont();
  pont.enregistrer("conformite/checklist", [](const json& a) -> Reponse {
    return json(accessibilite::listeConstats(Arguments(a).requis<std::string>("accat")));
  });
  pont.enregistrer("conformite/choisirAnnexe", [](const json& a) -> Reponse {
    return json(accessibilite::choisirAnnexe(Arguments(a).requis<Devis>("devis")));
  });
  pont.enregistrer("conformite/suggerer", [](const json& a) -> Reponse {
    return json(accessibilite::suggerer(Arguments(a).requis<Devis>("devis")));
  });
}

}  // namespace merovak::host
