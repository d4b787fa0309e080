#include "app/graph/commit.hpp"

#include <algorithm>
#include <iostream>
#include <unordered_map>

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

// The operations are played on the touched subjects' statements in memory first; a subject whose
// statements come out identical, in the same order, is not written at all. A save that changes one
// line of a large quote thus rewrites that line only. A changed subject is rewritten whole, so the
// table order of its statements is the order the operations gave. `memoire` ends holding every
// touched subject as written, for the projection; it comes holding the subjects under the prefixes
// the caller named (a quote's ~2,000 subjects in two range scans), the others are read one by one.
Comptes appliquer(db::Connexion& cx, const Operations& operations, MemoireSujets& memoire) {
  Comptes c;
  // A subject's stored statements are copied only when an operation keeps some of them (most are
  // replaced whole); `change` marks the subjects an operation went through.
  struct Sujet {
    std::vector<LigneQuad>* anciennes;
    std::vector<const Quad*> quads;  // into `anciennes` or the operations, both alive until written
    bool change = false;
  };
  std::unordered_map<std::string, Sujet> etat;
  std::vector<std::string> ordre;  // subjects in the order the operations first touch them
  std::optional<db::Statement> lecture;
  auto sujet = [&](const std::string& s) -> Sujet& {
    auto it = etat.find(s);
    if (it != etat.end()) return it->second;
    const bool connu = memoire.connait(s);
    auto& lignes = memoire.lignes(s);
    if (!connu) {
      if (!lecture)
        lecture.emplace(cx.prepare("SELECT id, subject, predicate, object, objectTerm, datatype, lang, graph "
                                   "FROM rdf_quads WHERE subject = ? ORDER BY id"));
      lecture->bind(1, s);
      while (lecture->step())
        lignes.push_back({lecture->int64(0), Quad{lecture->text(1), lecture->text(2), lecture->text(3),
                                                  lecture->text(4) == "iri" ? TermeObjet::iri : TermeObjet::literal,
                                                  lecture->textOpt(5), lecture->textOpt(6), lecture->text(7)}});
      lecture->reset();
    }
    ordre.push_back(s);
    return etat.emplace(s, Sujet{&lignes, {}}).first->second;
  };
  auto quads = [](Sujet& e) -> std::vector<const Quad*>& {
    if (!e.change) {
      for (const auto& l : *e.anciennes) e.quads.push_back(&l.quad);
      e.change = true;
    }
    return e.quads;
  };
  auto vider = [&](Sujet& e) {
    c.retires += static_cast<std::int64_t>(e.change ? e.quads.size() : e.anciennes->size());
    e.quads.clear();
    e.change = true;
  };
  auto ajouter = [&](const Quads& qs) {
    // An operation's statements come grouped by subject: one lookup per run of a subject.
    const std::string* dernier = nullptr;
    std::vector<const Quad*>* cible = nullptr;
    for (const auto& q : qs) {
      if (!dernier || q.subject != *dernier) {
        cible = &quads(sujet(q.subject));
        dernier = &q.subject;
      }
      cible->push_back(&q);
    }
    c.ajoutes += static_cast<std::int64_t>(qs.size());
  };
  for (const auto& op : operations)
    std::visit(Visiteur{[&](const ReplaceResource& r) {
                          vider(sujet(r.subject));
                          ajouter(r.quads);
                        },
                        [&](const DeleteSubject& d) { vider(sujet(d.subject)); },
                        [&](const AddQuads& a) { ajouter(a.quads); },
                        [&](const DeleteWhere& d) {
                          c.retires += static_cast<std::int64_t>(std::erase_if(
                              quads(sujet(d.subject)), [&](const Quad* q) { return q->predicate == d.predicate; }));
                        }},
               op);
  EcrivainQuads ecrivain(cx);
  auto suppression = cx.prepare("DELETE FROM rdf_quads WHERE id = ?");
  auto identiques = [](const std::vector<const Quad*>& a, const std::vector<LigneQuad>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Quad* x, const LigneQuad& y) { return *x == y.quad; });
  };
  for (const auto& s : ordre) {
    auto& e = etat.at(s);
    if (!e.change || identiques(e.quads, *e.anciennes)) continue;
    for (const auto& l : *e.anciennes) {
      suppression.bind(1, l.id).run();
      suppression.reset();
    }
    *e.anciennes = ecrivain.insererAvecIds(e.quads);
  }
  return c;
}

}  // namespace

ServiceGraphe::ServiceGraphe(db::Database& db, CommitObservateurs observateurs)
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

namespace {

// Runs one commit in its turn and transaction; `construire` gives the operations once the prefixes
// are read.
template <class Construire>
ResultatCommit executer(ServiceGraphe& service, const OptionsCommit& options, Construire&& construire) {
  ResultatCommit res = service.aSonTour([&]() -> ResultatCommit {
    if (options.abortIfProjetSupprime && service.estProjetSupprime(*options.abortIfProjetSupprime)) return {};
    return service.base().ecrire([&](db::Connexion& cx) -> ResultatCommit {
      MemoireSujets memoire;
      for (const auto& p : options.prefixesLus) memoire.lirePrefixe(cx, p);
      const Operations& operations = construire(cx, memoire);
      if (operations.empty()) return {};
      valider(operations);
      ResultatCommit r;
      r.applique = true;
      const Comptes c = appliquer(cx, operations, memoire);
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
        auto p = appliquerIncrementaleDepuisOps(cx, operations, &memoire);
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

}  // namespace

ResultatCommit graphCommit(ServiceGraphe& service, const Operations& operations,
                           const OptionsCommit& options) {
  if (operations.empty()) return {};
  return executer(service, options,
                  [&](db::Connexion&, MemoireSujets&) -> const Operations& { return operations; });
}

ResultatCommit graphCommit(ServiceGraphe& service, const ConstructionOperations& construire,
                           const OptionsCommit& options) {
  Operations operations;
  return executer(service, options, [&](db::Connexion& cx, MemoireSujets& memoire) -> const Operations& {
    operations = construire(cx, memoire);
    return operations;
  });
}

}  // namespace merovak::graph
