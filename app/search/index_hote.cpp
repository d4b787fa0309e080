#include "app/search/index_hote.hpp"

#include "app/repo/depots.hpp"

namespace merovak::search {

namespace {

enum Bit : std::uint32_t { kOuvrages = 1, kMateriaux = 2, kEngins = 4, kOutils = 8 };

std::uint32_t bitsDe(const std::string& table) {
  if (table == "ouvrages") return kOuvrages;
  if (table == "materiaux") return kMateriaux | kOuvrages;
  if (table == "engins") return kEngins | kOuvrages;
  if (table == "materiels_reutilisables") return kOutils | kOuvrages;
  return 0;
}

}  // namespace

bool IndexCatalogueHote::tablesModifiees(const std::vector<std::string>& tables) {
  std::uint32_t bits = 0;
  for (const auto& t : tables) bits |= bitsDe(t);
  if (!bits) return false;
  std::lock_guard verrou(mutex_);
  perimees_ |= bits;
  return true;
}

std::shared_ptr<const IndexCatalogue> IndexCatalogueHote::lire(db::Database& db) {
  // One rebuild at a time; the state lock is never held while the store is read, so a commit's
  // observer never waits on a rebuild. Bits are cleared before reading: a commit during the read
  // marks them again and the next search rebuilds.
  std::lock_guard reconstruction(reconstruction_);
  std::uint32_t p;
  std::shared_ptr<const IndexCatalogue> base;
  {
    std::lock_guard verrou(mutex_);
    if (!perimees_ && courant_) return courant_;
    p = courant_ ? perimees_ : ~0u;
    perimees_ = 0;
    base = courant_;
  }
  auto suivant = base ? std::make_shared<IndexCatalogue>(*base) : std::make_shared<IndexCatalogue>();
  try {
    if (p & kOuvrages) suivant->indexerOuvrages(repo::lister<Ouvrage>(db));
    if (p & kMateriaux) suivant->indexerMateriaux(repo::lister<Materiau>(db));
    if (p & kEngins) suivant->indexerEngins(repo::lister<Engin>(db));
    if (p & kOutils) suivant->indexerMaterielsReutilisables(repo::lister<MaterielReutilisable>(db));
  } catch (...) {
    std::lock_guard verrou(mutex_);
    perimees_ |= p;
    throw;
  }
  std::lock_guard verrou(mutex_);
  courant_ = std::move(suivant);
  return courant_;
}

IndexCatalogue indexerCatalogue(db::Database& db) {
  IndexCatalogue index;
  index.indexer(repo::lister<Ouvrage>(db), repo::lister<Materiau>(db), repo::lister<Engin>(db),
                repo::lister<MaterielReutilisable>(db));
  return index;
}

}  // namespace merovak::search
