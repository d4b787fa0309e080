// Commands `recherche/*`: the catalogue search index the host keeps, refreshed by the commits that
// change the catalogue, so a result always reflects the last commit.
#include "app/core/arguments.hpp"
#include "app/search/catalogue.hpp"
#include "host/application.hpp"
#include "host/routes/recherche.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

// Builds a new index on each call, unlike the commands below, which use the one held by
// `app.indexRecherche()`.
search::IndexCatalogue indexCatalogue(Application& app) { return search::indexerCatalogue(app.base()); }

namespace {

// The sign is checked before the cast, because -1 as a `std::size_t` would become a huge count.
// Without `limite`, `rechercherOuvrages` gets 8; an explicit 0 is accepted.
std::size_t limite(const json& args, std::int64_t defaut) {
  const auto n = Arguments(args).ou<std::int64_t>("limite", defaut);
  if (n < 0) throw Erreur("Argument « limite » invalide : un nombre positif est attendu.");
  return static_cast<std::size_t>(n);
}

// Shared body of the four text searches; `recherche` picks the index method to call.
template <class Recherche>
void enregistrerRecherche(Application& app, const std::string& nom, std::int64_t defaut, Recherche recherche) {
  // `defaut` and `recherche` are copied into the handler, which outlives this call; only `app` is
  // held by reference.
  app.pont().enregistrer("recherche/" + nom, [&app, defaut, recherche](const json& args) -> Reponse {
    const std::string texte = Arguments(args).requis<std::string>("texte");
    // Taken once per request, so the whole search runs on one index.
    const auto index = app.indexRecherche();
    return json(search::records(recherche(*index, texte, limite(args, defaut))));
  });
}

}  // namespace

void enregistrerRoutesRecherche(Application& app) {
  using search::IndexCatalogue;
  enregistrerRecherche(app, "rechercherOuvrages", 8, [](const IndexCatalogue& i, const std::string& t, std::size_t n) {
    return i.rechercherOuvrages(t, n);
  });
  enregistrerRecherche(app, "rechercherMateriaux", 8, [](const IndexCatalogue& i, const std::string& t, std::size_t n) {
    return i.rechercherMateriaux(t, n);
  });
  enregistrerRecherche(app, "rechercherEngins", 5, [](const IndexCatalogue& i, const std::string& t, std::size_t n) {
    return i.rechercherEngins(t, n);
  });
  enregistrerRecherche(app, "rechercherMaterielsReutilisables", 5,
                       [](const IndexCatalogue& i, const std::string& t, std::size_t n) {
                         return i.rechercherMaterielsReutilisables(t, n);
                       });
  // Unlike the searches above, takes an object instead of a text and has no `limite`.
  app.pont().enregistrer("recherche/associerIntention", [&app](const json& args) -> Reponse {
    const json& intention = Arguments(args).brut("intention");
    // Checked by hand because `brut` hands over the JSON undecoded, and the fields below are read
    // from it as an object.
    if (!intention.is_object()) throw Erreur("Argument « intention » invalide : un objet est attendu.");
    const Arguments champs(intention);
    // The three fields may be left out: the description and keywords then become empty, while the
    // category stays an absent optional.
    const auto description = champs.ou<std::string>("description_libre", "");
    const auto motsCles = champs.ou<std::vector<std::string>>("mots_cles", {});
    const auto categorie = champs.optionnel<std::string>("categorie");
    return json(app.indexRecherche()->associerIntention(description, motsCles, categorie));
  });
}

}  // namespace merovak::host
