#pragma once
// The catalogue search index the host keeps between searches. A commit that changes a catalogue table
// marks the kinds it feeds stale (a work package shows its components' names, so a change to
// materials, machines or tools marks work packages too); the next `lire` rebuilds the stale kinds from
// the store into a new index and keeps the others. Never stale: observers run after the commit's
// transaction and before its command answers, so a search after a write sees it. Searches in flight
// keep the index they hold.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/db/database.hpp"
#include "app/search/catalogue.hpp"

namespace merovak::search {

class IndexCatalogueHote {
 public:
  // Marks the kinds the named tables feed stale; answers whether any of them is indexed here.
  bool tablesModifiees(const std::vector<std::string>& tables);
  // The current index, rebuilding the stale kinds first (all of them the first time).
  std::shared_ptr<const IndexCatalogue> lire(db::Database& db);

 private:
  std::mutex reconstruction_;
  std::mutex mutex_;
  std::shared_ptr<const IndexCatalogue> courant_;
  std::uint32_t perimees_ = ~0u;  // one bit per kind, all stale at first
};

// A fresh index of the whole catalogue, read now (the assistant's per-analysis index).
IndexCatalogue indexerCatalogue(db::Database& db);

}  // namespace merovak::search
