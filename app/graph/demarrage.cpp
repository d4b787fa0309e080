#include "app/graph/demarrage.hpp"

#include <algorithm>
#include <iostream>

#include "app/core/erreurs.hpp"
#include "app/core/horloge.hpp"
#include "app/graph/iri.hpp"
#include "app/graph/lecture_lignes.hpp"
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

bool memeStatement(const db::Statement& st, const Quad& q) {
  return st.text(1) == q.subject && st.text(2) == q.predicate && st.text(3) == q.object &&
         st.text(4) == texteTerme(q.objectTerm) && st.textOpt(5) == q.datatype && st.textOpt(6) == q.lang &&
         st.text(7) == q.graph;
}

// The stored statements that already begin the new sequence, in table order: how many, and the id of
// the last of them (0 for none).
std::pair<std::size_t, std::int64_t> debutCommun(Connexion& cx, const Quads& quads) {
  auto st = cx.prepare(
      "SELECT id, subject, predicate, object, objectTerm, datatype, lang, graph FROM rdf_quads ORDER BY id");
  std::size_t n = 0;
  std::int64_t dernier = 0;
  while (n < quads.size() && st.step() && memeStatement(st, quads[n])) {
    dernier = st.int64(0);
    ++n;
  }
  return {n, dernier};
}

ResultatRemplacement remplacer(Connexion& cx, Quads quads, const std::function<void(Connexion&)>& aussi) {
  cx.prepare("INSERT INTO rdf_change_log (at, kind, tripleCount) VALUES (?, 'graph_replace_rebuild', ?)")
      .bind(1, maintenant())
      .bind(2, static_cast<std::int64_t>(quads.size()))
      .run();
  // Reads follow table order (the tags of a material, the lines of a quote), so the table must end up
  // holding the statements in the text's order. The stored statements that already begin that order
  // stay; only the rest is deleted and written again. Restoring the store's own latest copy writes
  // next to nothing; when most of the table changes, its indexes are dropped and built once at the end.
  const auto [communs, dernierCommun] = debutCommun(cx, quads);
  const auto apres = [&] {
    auto st = cx.prepare("SELECT count(*) FROM rdf_quads WHERE id > ?");
    st.bind(1, dernierCommun).step();
    return static_cast<std::size_t>(st.int64(0));
  }();
  const auto ecritures = apres + (quads.size() - communs);
  const bool enMasse = ecritures > std::max<std::size_t>(10'000, quads.size() / 4);
  auto tables = tablesProjetees();
  if (enMasse) tables.push_back("rdf_quads");
  ResultatRemplacement r;
  db::sansIndexPendant(cx, tables, [&] {
    const std::size_t gardes = enMasse ? 0 : communs;
    if (enMasse)
      cx.exec("DELETE FROM rdf_quads");
    else
      cx.prepare("DELETE FROM rdf_quads WHERE id > ?").bind(1, dernierCommun).run();
    insererQuads(cx, std::span<const Quad>(quads).subspan(gardes));
    // The table now holds exactly these statements, in this order: the rebuild reads them here.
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
                                            const std::function<void(Connexion&)>& aussi) {
  auto& db = service.base();
  auto res = service.aSonTour([&] {
    // The larger cache spans the commit too, so that written pages are not spilled before it.
    return db.lire([&](Connexion& lien) {
      db::CacheMasse cache(lien);
      return db.ecrire([&](Connexion& cx) { return remplacer(cx, std::move(quads), aussi); });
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
