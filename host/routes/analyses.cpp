// Dashboard and trends: the host reads the tables, the statistics are computed on the fly (nothing is
// stored), each command answering one view.
#include <string_view>

#include "app/analytics/json.hpp"
#include "app/core/arguments.hpp"
#include "app/core/horloge.hpp"
#include "app/store/depots.hpp"
#include "app/store/parametres.hpp"
#include "app/store/tables.hpp"
#include "host/application.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

namespace {

template <class T>
std::int64_t compterLignes(store::Connexion& cx) {
  // The table name is a compile-time constant of the record kind, never outside text.
  auto requete = cx.prepare("SELECT COUNT(*) FROM " + std::string(store::Table<T>::nom));
  requete.step();
  return requete.int64(0);
}

analytics::CompteursCatalogue compterCatalogue(store::Database& base) {
  return base.lire([](store::Connexion& cx) {
    return analytics::CompteursCatalogue{compterLignes<Ouvrage>(cx), compterLignes<Materiau>(cx),
                                         compterLignes<Engin>(cx), compterLignes<MaterielReutilisable>(cx),
                                         compterLignes<Client>(cx)};
  });
}

}  // namespace

void enregistrerRoutesAnalyses(Application& app) {
  Pont& pont = app.pont();
  pont.enregistrer("analyses/tableauDeBord", [&app](const json&) -> Reponse {
    const auto devis = store::listerDevis(app.base());
    return json(analytics::tableauDeBord(devis, store::lireParametres(app.base()), compterCatalogue(app.base())));
  });
  pont.enregistrer("analyses/tendances", [&app](const json&) -> Reponse {
    return json(analytics::tendances(store::listerDevis(app.base()), maintenant()));
  });
  pont.enregistrer("analyses/serieMensuelle", [&app](const json& args) -> Reponse {
    const auto id = Arguments(args).requis<std::string>("ouvrageId");
    return json(analytics::serieMensuelle(store::listerDevis(app.base()), id));
  });
  pont.enregistrer("analyses/tranchesPrix", [&app](const json& args) -> Reponse {
    const auto id = Arguments(args).requis<std::string>("ouvrageId");
    return json(analytics::tranchesPrix(store::listerDevis(app.base()), id));
  });
}

}  // namespace merovak::host
