/*
 * Counts the catalogue rows and keeps a decoded copy of the quotes in step with the store. A call
 * first compares the connection and its two change counters with those of the last read and, if
 * they match, hands out the same copy. Otherwise it lists the row keys, reuses the quotes whose
 * row is unchanged and decodes the rest. The mutex is held throughout, so concurrent callers wait
 * for one refresh instead of each doing it.
 */
#include "app/analytics/lecture.hpp"

#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>

#include "app/db/tables.hpp"

namespace merovak::analytics {
namespace {

template <class T>
std::int64_t compterLignes(db::Connexion& cx) {
  // The table name is a constant of the record kind, never outside text.
  auto requete = cx.prepare("SELECT COUNT(*) FROM " + std::string(db::Table<T>::nom));
  requete.step();
  return requete.int64(0);
}

}  // namespace

CompteursCatalogue compterCatalogue(db::Database& base) {
  return base.lire([](db::Connexion& cx) {
    // The values fill `CompteursCatalogue` by position. All are integers, so a swapped pair would
    // compile and show wrong counts.
    return CompteursCatalogue{compterLignes<Ouvrage>(cx), compterLignes<Materiau>(cx), compterLignes<Engin>(cx),
                              compterLignes<MaterielReutilisable>(cx), compterLignes<Client>(cx)};
  });
}

std::shared_ptr<const std::vector<Devis>> DevisLus::lire(db::Database& base) {
  std::lock_guard verrou(mutex_);
  return base.lire([&](db::Connexion& cx) {
    // `total_changes` counts this connection's writes; `data_version` moves when another one commits.
    auto version = cx.prepare("PRAGMA data_version");
    // The counters are read before the rows: a commit arriving in between makes the next call read
    // again.
    version.step();
    const sqlite3_int64 versionDonnees = version.int64(0);
    const sqlite3_int64 changements = sqlite3_total_changes64(cx.handle());
    // Both counters only have meaning within one connection, hence the test on the handle.
    if (cx.handle() == connexion_ && changements == changements_ && versionDonnees == versionDonnees_)
      return devis_;

    const std::string table(db::Table<Devis>::nom);
    std::vector<Ligne> lignes;
    auto cles = cx.prepare("SELECT rowid, id, length(doc) FROM " + table + " ORDER BY modifie_le DESC, id DESC");
    while (cles.step()) lignes.push_back({cles.text(1), cles.int64(0), cles.int64(2)});

    // The keys are views into the ids of `lignes_`, which must stay untouched until the loop below
    // has ended.
    std::unordered_map<std::string_view, std::size_t> connues;
    for (std::size_t i = 0; i < lignes_.size(); ++i) connues.emplace(lignes_[i].id, i);
    // Unchanged quotes move over when no caller still holds the previous copy.
    const bool seul = devis_.use_count() == 1;
    // A new list is built because callers may still hold the previous one, which they keep
    // unchanged.
    auto devis = std::make_shared<std::vector<Devis>>();
    devis->reserve(lignes.size());
    auto document = cx.prepare("SELECT doc FROM " + table + " WHERE rowid = ?");
    // A failure may leave moved-from quotes behind: forget everything, the next call starts afresh.
    struct Oubli {
      DevisLus& lus;
      bool fini = false;
      ~Oubli() {
        if (fini) return;
        lus.lignes_.clear();
        lus.devis_ = std::make_shared<std::vector<Devis>>();
        lus.connexion_ = nullptr;
      }
    } oubli{*this};
    for (const Ligne& l : lignes) {
      const auto it = connues.find(l.id);
      // `lignes_` and `devis_` share their order, so one index serves both. With one quote changed
      // out of 500, a single document is decoded.
      if (it != connues.end() && lignes_[it->second].rowid == l.rowid && lignes_[it->second].longueur == l.longueur) {
        Devis& connu = (*devis_)[it->second];
        if (seul)
          devis->push_back(std::move(connu));
        else
          devis->push_back(connu);
        continue;
      }
      // SQLite refuses a new binding on a statement that has been stepped and not reset.
      document.reset();
      document.bind(1, static_cast<std::int64_t>(l.rowid));
      document.step();
      devis->push_back(nlohmann::json::parse(document.text(0)).get<Devis>());
    }
    // Set only once every row is decoded; after a throw, the cleared handle makes the next call
    // read everything.
    oubli.fini = true;
    lignes_ = std::move(lignes);
    devis_ = std::move(devis);
    connexion_ = cx.handle();
    changements_ = changements;
    versionDonnees_ = versionDonnees;
    return devis_;
  });
}

}  // namespace merovak::analytics
