#include "app/graph/demarrage.hpp"

#include <algorithm>
#include <iostream>

#include "app/core/erreurs.hpp"
#include "app/core/horloge.hpp"
#include "app/graph/iri.hpp"
#include "app/graph/lecture_lignes.hpp"
#include "app/graph/ordre_quads.hpp"
#include "app/graph/stockage_quads.hpp"
#include "app/graph/synchronisation.hpp"
#include "app/graph/validation.hpp"
#include "app/db/app_meta.hpp"
#include "app/db/masse.hpp"
#include "app/db/tables.hpp"

namespace merovak::graph {

namespace {
using db::Connexion;

bool tableVide(Connexion& cx, std::string_view table) {
  auto st = cx.prepare("SELECT EXISTS (SELECT 1 FROM " + std::string(table) + ")");
  st.step();
  return st.int64(0) == 0;
}

bool memeGroupe(const Quad& a, const Quad& b) { return a.subject == b.subject && a.predicate == b.predicate; }
bool groupeAvant(const Quad& a, const Quad& b) {
  if (int c = a.subject.compare(b.subject)) return c < 0;
  return a.predicate < b.predicate;
}

// Positions in `v` ordered by (subject, predicate), each group keeping its order in `v`.
template <class T, class Q>
std::vector<std::size_t> parGroupe(const std::vector<T>& v, Q quad) {
  std::vector<std::size_t> ordre(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) ordre[i] = i;
  auto avant = [&](std::size_t a, std::size_t b) { return groupeAvant(quad(v[a]), quad(v[b])); };
  if (std::is_sorted(ordre.begin(), ordre.end(), avant)) return ordre;
  return ordreParSujet(
      v.size(), [&](std::size_t i) -> const Quad& { return quad(v[i]); },
      [](const Quad& a, const Quad& b) { return a.predicate < b.predicate; }, true);
}

// What changes between the stored statements and the new ones, by (subject, predicate): a group whose
// statements are the same, in the same order, stays as it is; any other is deleted and written again
// whole, so that each group keeps the text's order (reads follow it: a material's tags, a quote's
// lines).
struct Difference {
  std::vector<std::int64_t> supprimes;
  std::vector<bool> nouveaux;  // by position in the new statements
  std::size_t ecritures = 0;
};

Difference comparer(const std::vector<LigneQuad>& stockees, const Quads& quads) {
  Difference d;
  d.nouveaux.assign(quads.size(), false);
  const auto ancien = parGroupe(stockees, [](const LigneQuad& l) -> const Quad& { return l.quad; });
  const auto nouveau = parGroupe(quads, [](const Quad& q) -> const Quad& { return q; });
  std::size_t i = 0, j = 0;
  while (i < ancien.size() || j < nouveau.size()) {
    const Quad* a = i < ancien.size() ? &stockees[ancien[i]].quad : nullptr;
    const Quad* n = j < nouveau.size() ? &quads[nouveau[j]] : nullptr;
    const Quad& cle = !n || (a && groupeAvant(*a, *n)) ? *a : *n;
    std::size_t fi = i, fj = j;
    while (fi < ancien.size() && memeGroupe(stockees[ancien[fi]].quad, cle)) ++fi;
    while (fj < nouveau.size() && memeGroupe(quads[nouveau[fj]], cle)) ++fj;
    bool pareil = fi - i == fj - j;
    for (std::size_t k = 0; pareil && k < fi - i; ++k) pareil = stockees[ancien[i + k]].quad == quads[nouveau[j + k]];
    if (!pareil) {
      for (std::size_t k = i; k < fi; ++k) d.supprimes.push_back(stockees[ancien[k]].id);
      for (std::size_t k = j; k < fj; ++k) d.nouveaux[nouveau[k]] = true;
      d.ecritures += (fi - i) + (fj - j);
    }
    i = fi;
    j = fj;
  }
  return d;
}

// Ids grow and are never reused (AUTOINCREMENT) and statements are never changed in place: the same
// count and the same largest id mean the same rows.
bool toujoursStockees(Connexion& cx, const std::vector<LigneQuad>& lues) {
  auto st = cx.prepare("SELECT count(*), ifnull(max(id), 0) FROM rdf_quads");
  st.step();
  return static_cast<std::size_t>(st.int64(0)) == lues.size() && st.int64(1) == (lues.empty() ? 0 : lues.back().id);
}

ResultatRemplacement remplacer(Connexion& cx, Quads quads, std::vector<LigneQuad> lues,
                               const std::function<void(Connexion&)>& aussi) {
  cx.prepare("INSERT INTO rdf_change_log (at, kind, tripleCount) VALUES (?, 'graph_replace_rebuild', ?)")
      .bind(1, maintenant())
      .bind(2, static_cast<std::int64_t>(quads.size()))
      .run();
  // Restoring a copy of the store as it is, or as it was a while ago, changes few statements: only
  // those are written. When most of the table changes, its indexes are dropped and built once at the end.
  if (!toujoursStockees(cx, lues)) lues = lireToutesLignes(cx);
  const auto difference = comparer(lues, quads);
  lues = {};
  const bool enMasse = difference.ecritures > std::max<std::size_t>(10'000, quads.size() / 4);
  auto tables = tablesProjetees();
  if (enMasse) tables.push_back("rdf_quads");
  ResultatRemplacement r;
  db::sansIndexPendant(cx, tables, [&] {
    if (enMasse) {
      cx.exec("DELETE FROM rdf_quads");
      insererQuads(cx, quads);
    } else {
      auto suppression = cx.prepare("DELETE FROM rdf_quads WHERE id = ?");
      for (const auto id : difference.supprimes) {
        suppression.bind(1, id).run();
        suppression.reset();
      }
      EcrivainQuads ecrivain(cx);
      for (std::size_t k = 0; k < quads.size(); ++k)
        if (difference.nouveaux[k]) ecrivain.inserer({&quads[k], 1});
    }
    // The table now holds exactly these statements: the rebuild reads them here, in the text's order.
    IndexQuads idx(std::move(quads));
    r.comptes = reconstruireToutDepuisIndex(cx, idx);
    r.quads = std::move(idx).rendre();
  });
  r.triplets = r.quads.size();
  if (aussi) aussi(cx);
  return r;
}

}  // namespace

Quads lireGrapheComplet(std::string_view texte) {
  auto quads = lireLignesQuads(texte);
  if (quads.empty()) throw Erreur("Aucun triplet RDF reconnu dans le fichier.");
  exigerGrapheComplet(quads);
  return quads;
}

ResultatRemplacement remplacerGrapheComplet(ServiceGraphe& service, std::string_view texte,
                                            const std::function<void(Connexion&)>& aussi) {
  return remplacerGrapheComplet(service, lireGrapheComplet(texte), aussi);
}

ResultatRemplacement remplacerGrapheComplet(ServiceGraphe& service, Quads quads,
                                            const std::function<void(Connexion&)>& aussi,
                                            std::vector<LigneQuad> lues) {
  auto& db = service.base();
  auto res = service.aSonTour([&] {
    // The larger cache spans the commit too, so that written pages are not spilled before it.
    return db.lire([&](Connexion& lien) {
      db::CacheMasse cache(lien);
      return db.ecrire([&](Connexion& cx) { return remplacer(cx, std::move(quads), std::move(lues), aussi); });
    });
  });
  service.signalerTables(tablesProjetees());
  return res;
}

void runPhase5MigrationIfNeeded(ServiceGraphe& service) {
  auto& db = service.base();
  if (!db.lire([](Connexion& cx) { return db::lireMeta(cx, db::kMetaPhase5).has_value(); })) return;
  try {
    auto [parametres, clients, materiaux, ouvrages, devis] = db.lire([](Connexion& cx) {
      return std::tuple(db::lireLigne<Parametres>(cx, 1), db::lireTable<Client>(cx),
                        db::lireTable<Materiau>(cx), db::lireTable<Ouvrage>(cx),
                        db::lireTable<Devis>(cx));
    });
    if (parametres) synchroniserParametresVersRdf(service, *parametres);
    for (const auto& c : clients) synchroniserClientVersRdf(service, c);
    for (const auto& m : materiaux) synchroniserMateriauVersRdf(service, m);
    for (const auto& o : ouvrages) synchroniserOuvrageVersRdf(service, o);
    for (const auto& d : devis) synchroniserProjetVersRdf(service, d);
    db.ecrire([](Connexion& cx) { db::supprimerMeta(cx, db::kMetaPhase5); });
  } catch (const std::exception& e) {
    std::cerr << "[merovak] Migration phase 5 (JSON → RDF) échouée ; nouvel essai au prochain chargement. "
              << e.what() << std::endl;
    throw;
  }
}

void purgePointPResiduelSiBesoin(ServiceGraphe& service) {
  auto& db = service.base();
  if (db.lire([](Connexion& cx) { return db::lireMeta(cx, db::kMetaPurgePointP).has_value(); })) return;
  auto ids = db.lire([](Connexion& cx) {
    std::vector<std::string> res;
    auto st = cx.prepare("SELECT id FROM materiaux WHERE fournisseur = ? ORDER BY id");
    st.bind(1, "Point P Normandie");
    while (st.step()) res.push_back(st.text(0));
    return res;
  });
  for (const auto& id : ids) graphCommit(service, {DeleteSubject{iriMateriau(id)}});
  db.ecrire([](Connexion& cx) {
    for (auto cle : {"seed_materiaux_pointp_normandie_2026", "seed_outillage_pointp_2026",
                     "pointp_catalogue_supprime_par_user"})
      db::supprimerMeta(cx, cle);
    db::ecrireMeta(cx, db::kMetaPurgePointP, maintenant());
  });
}

bool reconcileProjectionsIfNeeded(ServiceGraphe& service) {
  const bool requis = service.base().lire([](Connexion& cx) {
    if (tableVide(cx, "rdf_quads")) return false;
    for (auto t : {"projets", "clients", "materiaux", "ouvrages"})
      if (!tableVide(cx, t)) return false;
    return true;
  });
  if (requis) reconstruireToutDepuisRdfQuads(service);
  return requis;
}

}  // namespace merovak::graph
