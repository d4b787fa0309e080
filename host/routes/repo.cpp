// The repositories as commands `repo/<table>/<operation>`; every write tells the pages which tables
// changed (through the graph commit's observer).
#include "app/core/arguments.hpp"
#include "app/core/controle_parametres.hpp"
#include "app/graph/synchronisation.hpp"
#include "app/repo/depots.hpp"
#include "app/repo/parametres.hpp"
#include "app/repo/reinitialisation.hpp"
#include "app/db/tables.hpp"
#include "host/application.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

namespace {

// Turns an absent record into JSON `null`, so a `get` on an unknown id answers normally instead of
// raising.
json ouNull(const auto& optionnel) { return optionnel ? json(*optionnel) : json(nullptr); }

// list / get / upsert / delete of a catalogue kind, under the record's argument name.
template <class T>
void enregistrerCatalogue(Application& app, const char* argument) {
  Pont& pont = app.pont();
  // The command name comes from the table name, so renaming a table in `db::Table` also renames
  // the page's commands.
  const std::string prefixe = "repo/" + std::string(db::Table<T>::nom) + "/";
  pont.enregistrer(prefixe + "list", [&app](const json&) -> Reponse { return json(repo::lister<T>(app.base())); });
  pont.enregistrer(prefixe + "get", [&app](const json& args) -> Reponse {
    return ouNull(repo::obtenir<T>(app.base(), Arguments(args).requis<std::string>("id")));
  });
  // `argument` is captured as a bare pointer and read at each call, so it must stay valid as long
  // as the handler; the string literals passed below do.
  pont.enregistrer(prefixe + "upsert", [&app, argument](const json& args) -> Reponse {
    // Answers the record returned by the repository, so the page should keep that one rather than
    // what it sent.
    return json(repo::enregistrer<T>(app.graphe(), Arguments(args).requis<T>(argument)));
  });
  pont.enregistrer(prefixe + "delete", [&app](const json& args) -> Reponse {
    repo::supprimer<T>(app.graphe(), Arguments(args).requis<std::string>("id"));
    return nullptr;
  });
}

// `bulkUpsert` for one table. The whole list is decoded before the repository is called, so an
// element that fails to decode stops the import before any write.
template <class T>
void enregistrerImport(Application& app, const char* argument) {
  app.pont().enregistrer("repo/" + std::string(db::Table<T>::nom) + "/bulkUpsert",
                         [&app, argument](const json& args) -> Reponse {
                           return json(repo::enregistrerTous<T>(
                               app.graphe(), Arguments(args).requis<std::vector<T>>(argument)));
                         });
}

}  // namespace

// Reads go through `app.base()` and writes through `app.graphe()`. A write sent straight to the
// database would bypass the graph commit that tells the pages what changed.
void enregistrerRoutesRepo(Application& app) {
  Pont& pont = app.pont();

  pont.enregistrer("repo/parametres/get", [&app](const json&) -> Reponse { return json(repo::lireParametres(app.base())); });
  pont.enregistrer("repo/parametres/save", [&app](const json& args) -> Reponse {
    const auto parametres = Arguments(args).requis<Parametres>("parametres");
    // Its result is not used, so it can refuse only by raising; it must stay ahead of the write to
    // keep refused settings out of the store.
    verifierParametres(parametres);
    graph::synchroniserParametresVersRdf(app.graphe(), parametres);
    return nullptr;
  });
  pont.enregistrer("repo/parametres/resetAll", [&app](const json&) -> Reponse {
    // Sessions end first: a save under way finishes before the wipe, and none comes after it.
    app.sessions().terminerToutes();
    // Pages are told only after the wipe has returned, so a wipe that raises announces nothing and
    // a page that reloads finds the emptied tables.
    repo::reinitialiserToutesLesDonnees(app.graphe());
    app.signalerTables({"parametres", "clients", "materiaux", "engins", "materiels_reutilisables", "ouvrages",
                        "projets", "drawing_documents", "drawing_blobs", "rdf_quads", "app_meta"});
    return nullptr;
  });

  // The second argument is the JSON key under which `upsert` expects the record: `{"client":
  // {...}}` for clients. It need not match the table name, as `materiel` shows.
  enregistrerCatalogue<Client>(app, "client");
  enregistrerCatalogue<Materiau>(app, "materiau");
  enregistrerCatalogue<Engin>(app, "engin");
  enregistrerCatalogue<MaterielReutilisable>(app, "materiel");
  enregistrerCatalogue<Ouvrage>(app, "ouvrage");
  // Only materials and work packages have a bulk import; its key is the plural one, holding a
  // list.
  enregistrerImport<Materiau>(app, "materiaux");
  enregistrerImport<Ouvrage>(app, "ouvrages");

  // Quotes are registered by hand rather than with `enregistrerCatalogue`, because their listing,
  // saving and deletion go through dedicated repository functions.
  pont.enregistrer("repo/projets/list", [&app](const json&) -> Reponse { return json(repo::listerDevis(app.base())); });
  pont.enregistrer("repo/projets/listRecents", [&app](const json& args) -> Reponse {
    const auto n = Arguments(args).requis<std::int64_t>("n");
    // Clamped before the cast: -3 becomes 0, where a direct cast would ask for an enormous number
    // of quotes.
    return json(repo::listerDevisRecents(app.base(), static_cast<std::size_t>(std::max<std::int64_t>(n, 0))));
  });
  pont.enregistrer("repo/projets/get", [&app](const json& args) -> Reponse {
    return ouNull(repo::obtenir<Devis>(app.base(), Arguments(args).requis<std::string>("id")));
  });
  pont.enregistrer("repo/projets/upsert", [&app](const json& args) -> Reponse {
    // The quote is passed on as raw JSON, not decoded into `Devis` as the other upserts do with
    // their types, so its shape is checked here. `find` on arguments that are not an object gives
    // `end()`, which raises the same error as a missing key.
    auto it = args.find("devis");
    if (it == args.end() || !it->is_object()) throw Erreur("Argument « devis » invalide : un objet est attendu.");
    return json(repo::enregistrerDevis(app.graphe(), *it));
  });
  pont.enregistrer("repo/projets/delete", [&app](const json& args) -> Reponse {
    repo::supprimerDevis(app.graphe(), Arguments(args).requis<std::string>("id"));
    // Announced by hand, and after the deletion, so a failed delete signals nothing.
    app.signalerTables({"drawing_blobs"});
    return nullptr;
  });

  pont.enregistrer("repo/drawing_documents/get", [&app](const json& args) -> Reponse {
    return ouNull(repo::obtenirPlan(app.base(), Arguments(args).requis<std::string>("id")));
  });
  // Despite the lookup in its name this can write, hence the graph rather than the database; it
  // takes the project's id, not a plan's.
  pont.enregistrer("repo/drawing_documents/getOrCreateForProjet", [&app](const json& args) -> Reponse {
    return json(repo::planPourProjet(app.graphe(), Arguments(args).requis<std::string>("projetId")));
  });
  pont.enregistrer("repo/drawing_documents/upsert", [&app](const json& args) -> Reponse {
    return json(repo::enregistrerPlan(app.graphe(), Arguments(args).requis<Plan>("plan")));
  });
}

}  // namespace merovak::host
