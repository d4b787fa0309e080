#pragma once
// The host's in-memory copy of what pricing reads: settings, materials, machines, reusable tools, work
// packages and clients. Snapshots are immutable and shared; a commit that changes one of those tables
// marks it stale, and the next `lire` reloads only the stale tables into a new snapshot, so sessions
// never read the store on a keystroke and no page ever sends a catalogue.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/core/records.hpp"
#include "app/pricing/composants.hpp"
#include "app/db/database.hpp"

namespace merovak::sessions {

struct Catalogue {
  Parametres parametres;
  pricing::IndexMateriaux materiaux;
  pricing::IndexEngins engins;
  pricing::IndexMaterielsReutilisables outils;
  std::unordered_map<std::string, Ouvrage> ouvrages;
  std::unordered_map<std::string, Client> clients;
  // Grows with each reload: a session re-prices when the snapshot it priced with is older.
  std::uint64_t generation = 0;
};

class CatalogueHote {
 public:
  // Marks the named tables stale; answers whether any of them is read here.
  bool tablesModifiees(const std::vector<std::string>& tables);
  // The current snapshot, reloading the stale tables first (all of them the first time).
  std::shared_ptr<const Catalogue> lire(db::Database& db);
  // The snapshot as it stands, without reading the store; null before the first `lire`.
  std::shared_ptr<const Catalogue> actuel() const;

 private:
  std::mutex rechargement_;
  mutable std::mutex mutex_;
  std::shared_ptr<const Catalogue> courant_;
  std::uint32_t perimees_ = ~0u;  // one bit per table, all stale at first
};

}  // namespace merovak::sessions
