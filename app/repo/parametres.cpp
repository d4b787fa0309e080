/*
 * Reads and completes the single settings row and keeps its graph copy in step. The row is written
 * first, in a database call that ends before the graph calls begin. Start-up works on the raw
 * document, because a typed record could not show which keys were missing.
 */
#include "app/repo/parametres.hpp"

#include <nlohmann/json.hpp>
#include <utility>

#include "app/core/defauts.hpp"
#include "app/graph/commit.hpp"
#include "app/graph/synchronisation.hpp"
#include "app/db/tables.hpp"

namespace merovak::repo {

namespace {
constexpr std::pair<const char*, double> kMajorationsParDefaut[] = {
    {"frais_chantier_pct_defaut", 12},
    {"frais_operation_pct_defaut", 4},
    {"frais_generaux_pct_defaut", 8},
    {"benefice_aleas_pct_defaut", 12},
};
}  // namespace

Parametres lireParametres(db::Database& db) {
  return db.lire([](db::Connexion& cx) { return db::lireLigne<Parametres>(cx, 1).value_or(parametresParDefaut()); });
}

Parametres creerParametresSiAbsents(graph::ServiceGraphe& graphe) {
  auto cree = graphe.base().ecrire([](db::Connexion& cx) -> std::optional<Parametres> {
    // An empty result here means that the row already existed. Testing and storing in the same
    // write keeps existing settings from being overwritten.
    if (auto stockes = db::lireLigne<Parametres>(cx, 1)) return std::nullopt;
    db::ecrireLigne(cx, parametresParDefaut());
    return parametresParDefaut();
  });
  if (!cree) return lireParametres(graphe.base());
  graph::synchroniserParametresVersRdf(graphe, *cree);
  graph::assurerReglesChiffrageRdf(graphe);
  return *cree;
}

void assurerParametres(graph::ServiceGraphe& graphe) {
  auto& db = graphe.base();
  db.ecrire([](db::Connexion& cx) {
    auto doc = db::lireDocument(cx, db::Table<Parametres>::nom, 1);
    if (!doc) {
      db::ecrireLigne(cx, parametresParDefaut());
      return;
    }
    // Works on the stored document: only a key the row lacks is "absent".
    bool complete = false;
    for (const auto& [cle, valeur] : kMajorationsParDefaut) {
      // A markup stored as 0 is a real value and is kept; only a missing or null key gets its
      // default.
      if (doc->contains(cle) && !(*doc)[cle].is_null()) continue;
      (*doc)[cle] = valeur;
      complete = true;
    }
    if (complete) db::ecrireDocument(cx, db::Table<Parametres>::nom, db::Table<Parametres>::index, *doc);
  });
  // Read again after the write, so the graph receives the completed row.
  graph::synchroniserParametresVersRdf(graphe, lireParametres(db));
  graph::assurerReglesChiffrageRdf(graphe);
}

}  // namespace merovak::repo
