/*
 * Keeps the latest catalogue snapshot and the set of tables that changed since it was read.
 * `tablesModifiees` turns table names into bits of `perimees_`; `lire` takes those bits, copies
 * the current snapshot, reloads the marked tables into the copy and publishes it. `mutex_` guards
 * the bits and the pointer, while `rechargement_` is taken first and held for the whole reload.
 */
#include "app/sessions/catalogue.hpp"

#include "app/repo/depots.hpp"
#include "app/repo/parametres.hpp"

namespace merovak::sessions {

namespace {

enum Bit : std::uint32_t { kParametres = 1, kMateriaux = 2, kEngins = 4, kOutils = 8, kOuvrages = 16, kClients = 32 };

std::uint32_t bitDe(const std::string& table) {
  if (table == "parametres") return kParametres;
  if (table == "materiaux") return kMateriaux;
  if (table == "engins") return kEngins;
  if (table == "materiels_reutilisables") return kOutils;
  if (table == "ouvrages") return kOuvrages;
  if (table == "clients") return kClients;
  return 0;
}

template <class T>
std::unordered_map<std::string, T> charger(db::Database& db) {
  return pricing::indexer(repo::lister<T>(db));
}

}  // namespace

bool CatalogueHote::tablesModifiees(const std::vector<std::string>& tables) {
  std::uint32_t bits = 0;
  for (const auto& t : tables) bits |= bitDe(t);
  if (!bits) return false;
  std::lock_guard verrou(mutex_);
  perimees_ |= bits;
  return true;
}

std::shared_ptr<const Catalogue> CatalogueHote::lire(db::Database& db) {
  // One reload at a time; the state lock is never held while the store is read, so a commit's
  // observer marking a table never waits on a reload (nor a reload on a commit).
  std::lock_guard rechargement(rechargement_);
  std::uint32_t p;
  std::shared_ptr<const Catalogue> base;
  {
    std::lock_guard verrou(mutex_);
    if (!perimees_ && courant_) return courant_;
    p = perimees_;
    // Cleared before the store is read: a commit during the reload marks its table again, and the
    // next `lire` picks it up.
    perimees_ = 0;
    base = courant_;
  }
  // Works on a copy, so sessions holding the old snapshot see no change.
  auto suivant = base ? std::make_shared<Catalogue>(*base) : std::make_shared<Catalogue>();
  try {
    if (p & kParametres) suivant->parametres = repo::lireParametres(db);
    if (p & kMateriaux) suivant->materiaux = charger<Materiau>(db);
    if (p & kEngins) suivant->engins = charger<Engin>(db);
    if (p & kOutils) suivant->outils = charger<MaterielReutilisable>(db);
    if (p & kOuvrages) suivant->ouvrages = charger<Ouvrage>(db);
    if (p & kClients) suivant->clients = charger<Client>(db);
  } catch (...) {
    std::lock_guard verrou(mutex_);
    // Merged rather than assigned, to keep marks set while the reload was failing.
    perimees_ |= p;
    throw;
  }
  suivant->generation = base ? base->generation + 1 : 1;
  std::lock_guard verrou(mutex_);
  courant_ = suivant;
  return courant_;
}

std::shared_ptr<const Catalogue> CatalogueHote::actuel() const {
  std::lock_guard verrou(mutex_);
  return courant_;
}

}  // namespace merovak::sessions
