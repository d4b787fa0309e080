/*
 * Empties the data tables, then rebuilds the default settings that start-up would create.
 */
#include "app/repo/reinitialisation.hpp"

#include <string_view>

#include "app/graph/commit.hpp"
#include "app/repo/parametres.hpp"

namespace merovak::repo {

void effacerToutesLesDonnees(db::Database& db) {
  static constexpr std::string_view kTables[] = {
      "clients",           "materiaux",     "engins",    "materiels_reutilisables", "ouvrages",
      "projets",           "parametres",    "rdf_quads", "rdf_change_log",          "app_meta",
      "drawing_documents", "drawing_blobs", "factures",
  };
  db.ecrire([](db::Connexion& cx) {
    // SQL parameters cannot stand for table names, hence the concatenation from a constant list.
    for (auto table : kTables) cx.exec("DELETE FROM " + std::string(table));
  });
}

void reinitialiserToutesLesDonnees(graph::ServiceGraphe& graphe) {
  effacerToutesLesDonnees(graphe.base());
  // Must come second: the wipe empties `parametres`, so it would erase the row created here.
  assurerParametres(graphe);
}

}  // namespace merovak::repo
