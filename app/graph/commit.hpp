#pragma once
// The graph write service: every change to the graph goes through `graphCommit`, which validates the
// operations, applies them to `rdf_quads`, appends a change-log entry and brings the record tables in
// line with the graph, all in one SQLite transaction (a failure leaves statements, log and tables as
// they were). Commits run one at a time; a commit issued from inside a running one (same thread) runs
// at once. The service also keeps the marks of deleted quotes.
//
// Observers are called after the transaction: `tablesModifiees` with the record tables a commit
// changed (the host's `tables` event), `projetSupprime` when a quote is newly marked deleted (the host
// relays {"type": "projet-supprime", "id"} on `merovak:projet-tombstones`), `apresCommit` after each
// applied commit (the post-change automatic backup; a failure there is only reported).
//
// Lock order is commit turn, then the database: never commit from inside `Database::ecrire`/`lire`.
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/graph/lecture.hpp"
#include "app/graph/mapping.hpp"
#include "app/graph/stockage_quads.hpp"
#include "app/db/database.hpp"

namespace merovak::graph {

struct ReplaceResource {
  std::string subject;
  Quads quads;
};
struct DeleteSubject {
  std::string subject;
};
struct AddQuads {
  Quads quads;
};
struct DeleteWhere {
  std::string subject;
  std::string predicate;
};
using OperationGraphe = std::variant<ReplaceResource, DeleteSubject, AddQuads, DeleteWhere>;
using Operations = std::vector<OperationGraphe>;

enum class ModeProjection { incremental, full };

struct OptionsCommit {
  std::optional<std::string> abortIfProjetSupprime{};
  bool rebuildProjections = true;
  ModeProjection projectionRebuild = ModeProjection::incremental;
  // Subject prefixes the operations rewrite nearly whole (a quote's): read in one range scan each
  // instead of subject by subject.
  std::vector<std::string> prefixesLus{};
};

struct ResultatCommit {
  bool applique = false;              // false: empty, or skipped for a deleted quote
  std::vector<std::string> tables{};  // record tables rewritten
  Avertissements avertissements{};
  std::optional<ModeProjection> mode{};
};

struct CommitObservateurs {
  std::function<void(const std::vector<std::string>& tables)> tablesModifiees;
  std::function<void(const std::string& projetId)> projetSupprime;
  std::function<void()> apresCommit;
};

class ServiceGraphe {
 public:
  explicit ServiceGraphe(db::Database& db, CommitObservateurs observateurs = {});
  ServiceGraphe(const ServiceGraphe&) = delete;
  ServiceGraphe& operator=(const ServiceGraphe&) = delete;

  db::Database& base() { return db_; }
  void observer(CommitObservateurs observateurs);

  // Marks a quote deleted; the first time, tells `projetSupprime`.
  void marquerProjetSupprime(const std::string& id);
  // A mark received from another page: kept, not relayed back.
  void recevoirProjetSupprime(const std::string& id);
  bool estProjetSupprime(const std::string& id) const;
  // After a restore the graph is another one: a quote it brings back may be edited again.
  void oublierProjetsSupprimes();

  // Holds the commit turn while `f` runs (re-entrant on the same thread).
  template <class F>
  decltype(auto) aSonTour(F&& f) {
    std::lock_guard tour(tour_);
    return f();
  }
  // Tells the observers, after a transaction, which tables changed.
  void signalerTables(const std::vector<std::string>& tables) const;
  void signalerApresCommit() const;

 private:
  db::Database& db_;
  CommitObservateurs observateurs_;
  std::recursive_mutex tour_;
  mutable std::mutex marquesMutex_;
  std::set<std::string> supprimes_;
};

// Raises `GraphValidationError` when an operation fails validation, or the storage error.
ResultatCommit graphCommit(ServiceGraphe& service, const Operations& operations,
                           const OptionsCommit& options = {});
// The same, with the operations built inside the commit's transaction by `construire`, which gets the
// subjects under `options.prefixesLus` already read (as they stand before the operations) and may
// read more into it. No operation: nothing is applied.
using ConstructionOperations = std::function<Operations(db::Connexion& cx, MemoireSujets& memoire)>;
ResultatCommit graphCommit(ServiceGraphe& service, const ConstructionOperations& construire,
                           const OptionsCommit& options = {});

}  // namespace merovak::graph
