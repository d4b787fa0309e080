#pragma once
// What the statistics read from the store: the catalogue counts, and every stored quote, decoded once
// and kept while the store does not change. The dashboard and the trends read the whole table on each
// visit; decoding every quote's document each time would cost far more than the statistics themselves.
#include <sqlite3.h>

#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "app/analytics/tableau_de_bord.hpp"
#include "app/core/records.hpp"
#include "app/db/database.hpp"

namespace merovak::analytics {

// Row counts of the catalogue tables.
CompteursCatalogue compterCatalogue(db::Database& base);

class DevisLus {
 public:
  // Every stored quote, most recently changed first (the repository's order). Nothing is read again
  // while the connection has written nothing and no other connection committed since the last call;
  // otherwise the rows' keys are read and only the quotes whose row changed are decoded again.
  // Throws what decoding a stored quote throws. Safe to call from several threads.
  std::shared_ptr<const std::vector<Devis>> lire(db::Database& base);

 private:
  // A row as last decoded. Every write of a quote replaces its row (INSERT OR REPLACE), which gives it
  // a new rowid, so an unchanged rowid and length mean an unchanged document.
  struct Ligne {
    std::string id;
    sqlite3_int64 rowid = 0;
    sqlite3_int64 longueur = 0;
  };

  std::mutex mutex_;
  sqlite3* connexion_ = nullptr;
  sqlite3_int64 changements_ = -1;
  sqlite3_int64 versionDonnees_ = -1;
  std::vector<Ligne> lignes_;  // the rows of `devis_`, in the same order
  std::shared_ptr<std::vector<Devis>> devis_ = std::make_shared<std::vector<Devis>>();
};

}  // namespace merovak::analytics
