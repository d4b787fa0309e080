// Dashboard and trends: the host reads the tables, the statistics are computed on the fly (nothing is
// stored), each command answering one view. The quotes are read through one decoded copy, kept while
// the store does not change.
#include <memory>
#include <string_view>

#include "app/analytics/lecture.hpp"
#include "app/analytics/json.hpp"
#include "app/core/arguments.hpp"
#include "app/core/horloge.hpp"
#include "app/repo/parametres.hpp"
#include "host/application.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

void enregistrerRoutesAnalyses(Application& app) {
  Pont& pont = app.pont();
  auto lus = std::make_shared<analytics::DevisLus>();
  pont.enregistrer("analyses/tableauDeBord", [&app, lus](const json&) -> Reponse {
    const auto devis = lus->lire(app.base());
    return json(analytics::tableauDeBord(*devis, repo::lireParametres(app.base()), analytics::compterCatalogue(app.base())));
  });
  pont.enregistrer("analyses/tendances", [&app, lus](const json&) -> Reponse {
    return json(analytics::tendances(*lus->lire(app.base()), repo::lireParametres(app.base()), maintenant()));
  });
  pont.enregistrer("analyses/serieMensuelle", [&app, lus](const json& args) -> Reponse {
    const auto id = Arguments(args).requis<std::string>("ouvrageId");
    return json(analytics::serieMensuelle(*lus->lire(app.base()), repo::lireParametres(app.base()), id));
  });
  pont.enregistrer("analyses/tranchesPrix", [&app, lus](const json& args) -> Reponse {
    const auto id = Arguments(args).requis<std::string>("ouvrageId");
    return json(analytics::tranchesPrix(*lus->lire(app.base()), repo::lireParametres(app.base()), id));
  });
}

}  // namespace merovak::host
