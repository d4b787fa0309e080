// Editing sessions: a page opens the quote it edits, sends operations, receives patches, asks for
// saves; other pages follow the patches on the event stream (`session`).
#include "app/core/arguments.hpp"
#include "app/core/codes.hpp"
#include "app/core/horloge.hpp"
#include "app/quotes/corpus.hpp"
#include "app/repo/depots.hpp"
#include "host/application.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

namespace {

std::string idDe(const json& a) { return Arguments(a).requis<std::string>("id"); }
std::string pageDe(const json& a) { return Arguments(a).ou<std::string>("page", ""); }

std::vector<sessions::Operation> operationsDe(const json& a) {
  const auto& liste = Arguments(a).brut("operations");
  if (!liste.is_array()) throw Erreur("Argument « operations » invalide : une liste est attendue.");
  std::vector<sessions::Operation> ops;
  ops.reserve(liste.size());
  // All decoded before any is applied: a malformed batch changes nothing.
  for (std::size_t i = 0; i < liste.size(); ++i) {
    try {
      ops.push_back(sessions::lireOperation(liste[i]));
    } catch (const Erreur& e) {
      throw Erreur("Opération " + std::to_string(i) + " : " + e.what());
    }
  }
  return ops;
}

template <class E>
json codes() {
  json liste = json::array();
  for (const auto& c : listeCodes(E{})) liste.push_back({{"code", c.code}, {"libelle", c.libelle}});
  return liste;
}

}  // namespace

void enregistrerRoutesSessions(Application& app) {
  auto route = [&app](const std::string& nom, Commande c) { app.pont().enregistrer("sessions/" + nom, std::move(c)); };

  route("creer", [&app](const json&) -> Reponse { return json{{"id", app.sessions().creer(app.graphe())}}; });
  route("ouvrir", [&app](const json& a) -> Reponse { return app.sessions().ouvrir(app.graphe(), idDe(a), pageDe(a)); });
  route("copie", [&app](const json& a) -> Reponse { return app.sessions().copie(idDe(a)); });
  route("appliquer", [&app](const json& a) -> Reponse {
    const auto ops = operationsDe(a);
    return app.sessions().appliquer(app.graphe(), idDe(a), pageDe(a), ops, Arguments(a).optionnel<std::int64_t>("accuse"));
  });
  route("besoins", [&app](const json& a) -> Reponse { return app.sessions().besoins(idDe(a)); });
  route("enregistrer",
        [&app](const json& a) -> Reponse { return app.sessions().enregistrer(app.graphe(), idDe(a), pageDe(a)); });
  route("fermer", [&app](const json& a) -> Reponse {
    app.sessions().fermer(idDe(a), pageDe(a));
    return nullptr;
  });
  // The anonymised copy of the quote as stored, for the page to send to the corpus when the user opted in.
  route("contribution", [&app](const json& a) -> Reponse {
    const auto id = idDe(a);
    const auto devis = repo::obtenir<Devis>(app.base(), id);
    if (!devis) throw Erreur("Ce devis est introuvable.");
    const auto catalogue = app.catalogue().lire(app.base());
    return quotes::corpsContribution(*devis, catalogue->parametres, catalogue->materiaux,
                                     Arguments(a).requis<std::string>("installation_id"), maintenant());
  });
  // The choices of the quote header, one list each, as the host stores them.
  route("listes", [](const json&) -> Reponse {
    json regions = json::array();
    for (const auto& r : listeCodes(Region{})) regions.push_back(r.code);
    return json{{"regions", std::move(regions)}, {"typesClient", codes<TypeClient>()}};
  });
}

}  // namespace merovak::host
