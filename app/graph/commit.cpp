#include "app/graph/commit.hpp"

#include <iostream>

#include "app/core/horloge.hpp"
#include "app/graph/projection.hpp"
#include "app/graph/stockage_quads.hpp"
#include "app/graph/validation.hpp"

namespace merovak::graph {

namespace {

template <class... F>
struct Visiteur : F... {
  using F::operator()...;
};

void valider(const Operations& operations) {
  for (const auto& op : operations) {
    if (auto* r = std::get_if<ReplaceResource>(&op)) exigerRessource(r->subject, r->quads);
    if (auto* a = std::get_if<AddQuads>(&op)) exigerLot(a->quads);
  }
}

struct Comptes {
  std::int64_t ajoutes = 0;
  std::int64_t retires = 0;
};

Comptes appliquer(store::Connexion& cx, const Operations& operations) {
  Comptes c;
  EcrivainQuads ecrivain(cx);
  for (const auto& op : operations)
    std::visit(Visiteur{[&](const ReplaceResource& r) {
                          c.retires += ecrivain.supprimerSujet(r.subject);
                          ecrivain.inserer(r.quads);
                          c.ajoutes += static_cast<std::int64_t>(r.quads.size());
                        },
                        [&](const DeleteSubject& d) { c.retires += ecrivain.supprimerSujet(d.subject); },
                        [&](const AddQuads& a) {
                          ecrivain.inserer(a.quads);
                          c.ajoutes += static_cast<std::int64_t>(a.quads.size());
                        },
                        [&](const DeleteWhere& d) {
                          c.retires += ecrivain.supprimerSujetPredicat(d.subject, d.predicate);
                        }},
               op);
  return c;
}

}  // namespace

ServiceGraphe::ServiceGraphe(store::Database& db, CommitObservateurs observateurs)
    : db_(db), observateurs_(std::move(observateurs)) {}

void ServiceGraphe::observer(CommitObservateurs observateurs) {
  std::lock_guard tour(tour_);
  observateurs_ = std::move(observateurs);
}

void ServiceGraphe::marquerProjetSupprime(const std::string& id) {
  bool nouveau;
  {
    std::lock_guard verrou(marquesMutex_);
    nouveau = supprimes_.insert(id).second;
  }
  if (nouveau && observateurs_.projetSupprime) observateurs_.projetSupprime(id);
}

void ServiceGraphe::recevoirProjetSupprime(const std::string& id) {
  if (id.empty()) return;
  std::lock_guard verrou(marquesMutex_);
  supprimes_.insert(id);
}

void ServiceGraphe::oublierProjetsSupprimes() {
  std::lock_guard verrou(marquesMutex_);
  supprimes_.clear();
}

bool ServiceGraphe::estProjetSupprime(const std::string& id) const {
  std::lock_guard verrou(marquesMutex_);
  return supprimes_.contains(id);
}

void ServiceGraphe::signalerTables(const std::vector<std::string>& tables) const {
  if (!tables.empty() && observateurs_.tablesModifiees) observateurs_.tablesModifiees(tables);
}

void ServiceGraphe::signalerApresCommit() const {
  if (!observateurs_.apresCommit) return;
  // The commit has landed: a failing backup is only reported.
  try {
    observateurs_.apresCommit();
  } catch (const std::exception& e) {
    std::cerr << "[merovak] sauvegarde auto post-commit " << e.what() << std::endl;
  }
}

ResultatCommit graphCommit(ServiceGraphe& service, const Operations& operations,
                           const OptionsCommit& options) {
  if (operations.empty()) return {};
  ResultatCommit res = service.aSonTour([&]() -> ResultatCommit {
    if (options.abortIfProjetSupprime && service.estProjetSupprime(*options.abortIfProjetSupprime)) return {};
    valider(operations);
    return service.base().ecrire([&](store::Connexion& cx) {
      ResultatCommit r;
      r.applique = true;
      const Comptes c = appliquer(cx, operations);
      cx.prepare("INSERT INTO rdf_change_log (at, kind, tripleCount, note) VALUES (?, 'graph_commit', ?, ?)")
          .bind(1, maintenant())
          .bind(2, c.ajoutes)
          .bind(3, "+" + std::to_string(c.ajoutes) + " ~" + std::to_string(c.retires) + " (" +
                       std::to_string(operations.size()) + " op)")
          .run();
      if (!options.rebuildProjections) return r;
      if (options.projectionRebuild == ModeProjection::full) {
        r.avertissements = reconstruireToutDansTransaction(cx).avertissements;
        r.mode = ModeProjection::full;
        r.tables = tablesProjetees();
      } else {
        auto p = appliquerIncrementaleDepuisOps(cx, operations);
        r.avertissements = std::move(p.avertissements);
        r.mode = p.mode;
        r.tables = std::move(p.tables);
      }
      return r;
    });
  });
  if (res.applique) {
    service.signalerTables(res.tables);
    service.signalerApresCommit();
  }
  return res;
}

}  // namespace merovak::graph
