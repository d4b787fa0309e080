/*
 * Checks that wiping the application's data empties twelve tables, spares the local backups and a
 * stored preference, and changes nothing when one table refuses. Each test starts from a fixture
 * that fills a fresh database file with one row per table, so a count of 0 means emptied and 1
 * means untouched. The reset goes further than the wipe: it runs on the graph service and leaves
 * the default settings stored.
 */
#include "app/repo/reinitialisation.hpp"

#include <gtest/gtest.h>

#include "app/core/erreurs.hpp"
#include "app/graph/commit.hpp"

#include "app/core/erreurs.hpp"
#include "app/db/app_meta.hpp"
#include "app/repo/parametres.hpp"
#include "app/db/preferences.hpp"
#include "app/db/schema.hpp"
#include "app/db/tables.hpp"
#include "tests/app/db/bases_anciennes.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::repo {
namespace {

// local_backups is left out because it must survive the wipe; the tests count it separately.
const std::vector<std::string> kTablesEffacees{
    "clients",           "materiaux",    "engins",    "materiels_reutilisables", "ouvrages",
    "projets",           "parametres",   "rdf_quads", "rdf_change_log",          "app_meta",
    "drawing_documents", "drawing_blobs"};

// One row in each of the thirteen tables, and a preference.
class BaseRemplie : public ::testing::Test {
 protected:
  // Rows go straight into the tables, not through the graph service, so rdf_quads and
  // rdf_change_log hold just the one row inserted by hand.
  BaseRemplie() {
    db::preparerSchema(db);
    db.ecrire([](db::Connexion& cx) {
      Parametres p = parametresParDefaut();
      p.nom_entreprise = "Durand BTP";
      db::ecrireLigne(cx, p);
      db::ecrireLigne(cx, Client{.id = "c1"});
      db::ecrireLigne(cx, Materiau{.id = "m1"});
      db::ecrireLigne(cx, Engin{.id = "e1"});
      db::ecrireLigne(cx, MaterielReutilisable{.id = "t1"});
      db::ecrireLigne(cx, Ouvrage{.id = "o1"});
      db::ecrireLigne(cx, Devis{.id = "d1", .numero = "DEV-2026-0007"});
      db::ecrireLigne(cx, Plan{.id = "p1", .projet_id = "d1"});
      cx.exec(R"(
        INSERT INTO rdf_quads (subject, predicate, object, objectTerm) VALUES ('https://x/s', 'https://x/p', 'o', 'literal');
        INSERT INTO rdf_change_log (at, kind, tripleCount) VALUES (1, 'graph_commit', 1);
        INSERT INTO drawing_blobs VALUES ('p1', 'application/pdf', x'25504446', 1);
        INSERT INTO local_backups (cree_le, origine, triples, contenu) VALUES (1, 'auto', 1, '# sauvegarde');
      )");
      db::ecrireMeta(cx, db::cleSequenceDevis(2026), 7);
    });
    db::ecrirePreference(db, "merovak.desktop-zoom.v2", "0.85");
  }

  std::int64_t lignes(const std::string& table) {
    return db.lire([&](db::Connexion& cx) { return test::compterLignes(cx, table); });
  }

  // Must stay declared before db, which opens its file inside this directory and has to be
  // destroyed first.
  test::DossierTemp dir;
  db::Database db{dir / "base.sqlite3"};
};

TEST_F(BaseRemplie, LEffacementVideLesDouzeTablesEtGardeLesSauvegardes) {
  effacerToutesLesDonnees(db);
  for (const auto& t : kTablesEffacees) EXPECT_EQ(lignes(t), 0) << t;
  EXPECT_EQ(lignes("local_backups"), 1);
  EXPECT_EQ(db::lirePreference(db, "merovak.desktop-zoom.v2"), "0.85");
}

TEST_F(BaseRemplie, UnEffacementInterrompuNEffaceRien) {
  // The last table emptied refuses, after the eleven others were emptied in the same transaction.
  db.ecrire([](db::Connexion& cx) {
    // SQLite fires this trigger per deleted row, so the failure depends on the fixture's row in
    // drawing_blobs; with the table empty the wipe would succeed.
    cx.exec(
        "CREATE TRIGGER panne BEFORE DELETE ON drawing_blobs BEGIN SELECT RAISE(ABORT, 'panne simulée'); "
        "END;");
  });
  EXPECT_THROW(effacerToutesLesDonnees(db), Erreur);
  for (const auto& t : kTablesEffacees) EXPECT_EQ(lignes(t), 1) << t;
}

TEST_F(BaseRemplie, LaReinitialisationRemetLesParametresParDefaut) {
  graph::ServiceGraphe graphe(db);
  reinitialiserToutesLesDonnees(graphe);
  EXPECT_EQ(lireParametres(db), parametresParDefaut());
  // The settings and the pricing rules are back in the graph, through two commits.
  for (const auto& t : kTablesEffacees) {
    if (t == "rdf_quads") continue;
    // The log holds 2 rows, not 3, because the fixture's own entry was wiped before the two
    // commits. app_meta at 0 means the quote sequence, set to 7, is gone too.
    EXPECT_EQ(lignes(t), t == "parametres" ? 1 : t == "rdf_change_log" ? 2 : 0) << t;
  }
  EXPECT_GT(lignes("rdf_quads"), 0);
  EXPECT_EQ(lignes("local_backups"), 1);
}

}  // namespace
}  // namespace merovak::repo
