// The schema versions on real files: a fresh file, files left by every older version, a newer file,
// and upgrades that fail.
#include "app/db/schema.hpp"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "app/core/erreurs.hpp"
#include "app/core/horloge.hpp"
#include "app/db/app_meta.hpp"
#include "app/graph/etapes_graphe.hpp"
#include "app/repo/parametres.hpp"
#include "tests/app/db/bases_anciennes.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::db {
namespace {

using nlohmann::json;
using test::compterLignes;
using test::decrireSchema;
using test::versionDe;

// The reference layout for the upgrade test: what preparerSchema creates in an empty file.
// Comparing upgraded files with it keeps the two routes to the current version in step.
std::string schemaNeuf() {
  test::DossierTemp dir;
  Database db(dir / "neuve.sqlite3");
  preparerSchema(db, graph::etapesMonteeGraphe());
  return db.lire([](Connexion& cx) { return decrireSchema(cx); });
}

// Index columns of each table (compound ones joined by "+"), leaving out primary keys.
std::map<std::string, std::set<std::string>> indexParTable(Connexion& cx) {
  // Origin 'c' keeps the indexes made by CREATE INDEX and drops those SQLite adds for primary
  // keys. Grouping by table and index joins the columns of a compound index, as in
  // "subject+predicate". A table without such an index gets no entry in the map.
  std::map<std::string, std::set<std::string>> res;
  auto st = cx.prepare(
      "SELECT m.name, group_concat(ii.name, '+') FROM sqlite_master m, pragma_index_list(m.name) il, "
      "pragma_index_info(il.name) ii WHERE m.type = 'table' AND il.origin = 'c' GROUP BY m.name, il.name");
  while (st.step()) res[st.text(0)].insert(st.text(1));
  return res;
}

TEST(Schema, UneBaseNeuveAToutesSesTablesEtSesIndexEnVersion11) {
  test::DossierTemp dir;
  Database db(dir / std::string(kNomFichierBase));
  preparerSchema(db, graph::etapesMonteeGraphe());
  db.lire([](Connexion& cx) {
    EXPECT_EQ(versionDe(cx), 11);
    std::set<std::string> tables;
    for (auto st = cx.prepare("SELECT name FROM sqlite_master WHERE type = 'table'"); st.step();)
      tables.insert(st.text(0));
    // sqlite_sequence is SQLite's own table, present because some tables use AUTOINCREMENT. The
    // comparison is exact, so a new table has to be added here too.
    EXPECT_EQ(tables,
              (std::set<std::string>{"parametres", "clients", "materiaux", "engins",
                                     "materiels_reutilisables", "ouvrages", "projets", "rdf_quads",
                                     "rdf_change_log", "app_meta", "drawing_documents", "drawing_blobs",
                                     "local_backups", "kv_settings", "sqlite_sequence", "factures"}));
    using S = std::set<std::string>;
    // The unique index on factures.numero is listed as well: it comes from a CREATE UNIQUE INDEX
    // statement, so its origin is also 'c'.
    EXPECT_EQ(indexParTable(cx), (std::map<std::string, S>{
                                     {"clients", S{"nom", "type_client", "region", "cree_le"}},
                                     {"materiaux", S{"nom", "ref", "fournisseur", "cree_le"}},
                                     {"engins", S{"nom", "famille", "cree_le"}},
                                     {"materiels_reutilisables", S{"nom", "fournisseur", "cree_le"}},
                                     {"ouvrages", S{"nom", "code", "cree_le"}},
                                     {"projets", S{"numero", "nom_chantier", "statut", "client_id", "region",
                                                   "modifie_le", "date_envoi", "date_facturation"}},
                                     {"rdf_quads", S{"subject+predicate", "predicate+object"}},
                                     {"rdf_change_log", S{"at", "kind"}},
                                     {"drawing_documents", S{"projet_id", "modifie_le"}},
                                     {"drawing_blobs", S{"cree_le"}},
                                     {"local_backups", S{"cree_le"}},
                                     {"factures", S{"numero", "projet_id", "statut", "type", "date_emission"}},
                                 }));
    // A fresh file runs no upgrade step.
    EXPECT_EQ(compterLignes(cx, "app_meta"), 0);
  });
}

// Each starting version must end with the same layout as a fresh file. Version 11 is the case with
// no step left to run, yet kv_settings, which none of the old layouts contains, must still appear;
// preparerSchema therefore has to create it even when the version number is already current.
TEST(Schema, UneBaseDeChaqueVersionAnterieureMonteALaVersion11) {
  const std::string attendu = schemaNeuf();
  for (int version = 1; version <= 11; ++version) {
    SCOPED_TRACE("version " + std::to_string(version));
    test::DossierTemp dir;
    test::creerBaseALaVersion(dir / "base.sqlite3", version);
    Database db(dir / "base.sqlite3");
    // The two readings bracket the upgrade, so the stored time can be checked without controlling
    // the clock.
    Horodatage avant = maintenant();
    preparerSchema(db, graph::etapesMonteeGraphe());
    Horodatage apres = maintenant();
    db.lire([&](Connexion& cx) {
      EXPECT_EQ(versionDe(cx), 11);
      EXPECT_EQ(decrireSchema(cx), attendu);
      // The version 6 step flags the graph resynchronisation, with the time of the upgrade.
      auto drapeau = lireMeta(cx, kMetaPhase5);
      // Files from versions 1 to 5 pass through step 6 and get the flag. Files that start at 6 or
      // later skip that step, and their app_meta was created empty, so nothing may be there.
      if (version < 6) {
        // The value is dereferenced just below, so its absence has to stop here. The assertion
        // leaves the lambda, and the loop goes on with the next version.
        ASSERT_TRUE(drapeau.has_value());
        EXPECT_GE(*drapeau, avant);
        EXPECT_LE(*drapeau, apres);
      } else {
        EXPECT_EQ(drapeau, std::nullopt);
      }
    });
  }
}

// Step 2 fills in the percentages that a version 1 settings record does not have yet. Three get
// fixed values, 12, 4 and 8; the fourth, ba, depends on the old materials margin.
TEST(Schema, LaVersion2CompleteLesMajorationsSelonLAncienneMargeMateriaux) {
  struct Cas {
    const char* stocke;
    double fc, fop, fg, ba;
  };
  // A margin of 20 gives ba = 8, 30 gives 16 and 40 gives 26, while a missing margin counts as 30.
  // Percentages already stored win: the fifth case keeps 10 and 5 although its margin of 20 would
  // give 12 and 8, and fills in the other two.
  const std::vector<Cas> cas{
      {R"({"id": 1, "marge_defaut_materiaux": 20})", 12, 4, 8, 8},
      {R"({"id": 1, "marge_defaut_materiaux": 30})", 12, 4, 8, 16},
      {R"({"id": 1})", 12, 4, 8, 16},
      {R"({"id": 1, "marge_defaut_materiaux": 40})", 12, 4, 8, 26},
      {R"({"id": 1, "marge_defaut_materiaux": 20, "frais_chantier_pct_defaut": 10, "benefice_aleas_pct_defaut": 5})",
       10, 4, 8, 5},
      {R"({"id": 1, "frais_chantier_pct_defaut": 15, "frais_operation_pct_defaut": 5,
           "benefice_aleas_pct_defaut": 20})",
       15, 5, 8, 20},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.stocke);
    test::DossierTemp dir;
    test::creerBaseALaVersion(dir / "base.sqlite3", 1);
    json doc = json::parse(c.stocke);
    // A field the step has no business with, added to check that rewriting the record does not
    // lose it.
    doc["nom_entreprise"] = "Durand BTP";
    {
      Database db(dir / "base.sqlite3");
      db.ecrire([&](Connexion& cx) {
        // The row is inserted as raw JSON into the two columns version 1 has, because the current
        // repository code expects the current layout.
        cx.prepare("INSERT INTO parametres VALUES (1, ?)").bind(1, doc.dump()).run();
      });
    }
    Database db(dir / "base.sqlite3");
    preparerSchema(db, graph::etapesMonteeGraphe());
    Parametres p = repo::lireParametres(db);
    EXPECT_EQ(p.frais_chantier_pct_defaut, c.fc);
    EXPECT_EQ(p.frais_operation_pct_defaut, c.fop);
    EXPECT_EQ(p.frais_generaux_pct_defaut, c.fg);
    EXPECT_EQ(p.benefice_aleas_pct_defaut, c.ba);
    EXPECT_EQ(p.nom_entreprise, "Durand BTP");
  }
}

// Step 2 adds columns for fields that already sit in the JSON documents. Adding the columns alone
// would leave them NULL for existing rows and queries on them would miss those records, so the
// step also has to copy the values over.
TEST(Schema, LaVersion2IndexeLesChampsQueLesEnregistrementsPortentDeja) {
  test::DossierTemp dir;
  test::creerBaseALaVersion(dir / "base.sqlite3", 1);
  {
    Database db(dir / "base.sqlite3");
    db.ecrire([](Connexion& cx) {
      cx.exec(R"(INSERT INTO clients (id, doc, nom) VALUES
                   ('c1', '{"id":"c1","nom":"A","region":"Bretagne","type_client":"syndic"}', 'A'),
                   ('c2', '{"id":"c2","nom":"B"}', 'B');
                 INSERT INTO projets (id, doc, numero) VALUES
                   ('d1', '{"id":"d1","numero":"DEV-2026-0001","region":"Corse","date_envoi":1767225600000}',
                    'DEV-2026-0001');)");
    });
  }
  Database db(dir / "base.sqlite3");
  preparerSchema(db, graph::etapesMonteeGraphe());
  db.lire([](Connexion& cx) {
    // The filter uses the new columns, not the document, so c1 is found only if both values were
    // copied. c2 has neither field and must not match.
    auto st = cx.prepare("SELECT id FROM clients WHERE region = 'Bretagne' AND type_client = 'syndic'");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), "c1");
    EXPECT_FALSE(st.step());
    // The d1 document has no invoicing date, so that column must stay NULL; the expression turns
    // this into 1. The sending date must come back as the same integer.
    auto p = cx.prepare("SELECT region, date_envoi, date_facturation IS NULL FROM projets WHERE id = 'd1'");
    ASSERT_TRUE(p.step());
    EXPECT_EQ(p.text(0), "Corse");
    EXPECT_EQ(p.int64(1), 1767225600000);
    EXPECT_EQ(p.int64(2), 1);
  });
}

// The refusal has to come before any change. The file holds a single table of its own, so anything
// preparerSchema created first, kv_settings included, would show up in the comparison at the end.
TEST(Schema, UneBaseDUneVersionPlusRecenteEstRefuseeSansEtreTouchee) {
  test::DossierTemp dir;
  std::string avant;
  {
    Database db(dir / "base.sqlite3");
    db.ecrire([&](Connexion& cx) {
      cx.exec("CREATE TABLE future (x); PRAGMA user_version = 12;");
      avant = decrireSchema(cx);
    });
  }
  Database db(dir / "base.sqlite3");
  // The exception is caught by hand so that its text, which is shown to the user, can be compared
  // word for word. FAIL() returns from the test without throwing, so the handler does not catch
  // it.
  try {
    preparerSchema(db, graph::etapesMonteeGraphe());
    FAIL() << "une base en version 12 a été ouverte";
  } catch (const Erreur& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "La base de données locale est en version 12, plus récente que celle que ce programme sait ouvrir "
        "(11) : mettez Merovak à jour.");
  }
  db.lire([&](Connexion& cx) {
    EXPECT_EQ(versionDe(cx), 12);
    EXPECT_EQ(decrireSchema(cx), avant);
  });
}

// All the steps of one upgrade stand or fall together. A file that fails on the way to 11 goes
// back to the version it started from, not to the last step that worked, and a later start can run
// the whole chain again.
TEST(Schema, UneMiseAJourEnEchecLaisseLaBaseASaVersionAvecSesDonneesPuisReussitAuDemarrageSuivant) {
  struct Cas {
    const char* panne;       // makes one upgrade fail
    const char* reparation;  // undoes it
    const char* message;
  };
  // The message names the version whose step failed, 2 or 7, and the version the file keeps, which
  // is 1 in both cases. In the second case this shows that the finished steps 2 to 6 are undone as
  // well.
  const std::vector<Cas> cas{
      // The version 2 step fails on its update of the settings row.
      {"CREATE TRIGGER panne BEFORE UPDATE ON parametres BEGIN SELECT RAISE(ABORT, 'panne simulée'); END;",
       "DROP TRIGGER panne;",
       "Mise à jour de la base de données locale vers la version 2 impossible, elle reste en version 1 : "
       "Erreur de la base de données (exécution) : panne simulée"},
      // The version 7 schema change fails after the steps of versions 2 and 6 have run.
      {"CREATE TABLE engins (x);", "DROP TABLE engins;",
       "Mise à jour de la base de données locale vers la version 7 impossible, elle reste en version 1 : "
       "Erreur de la base de données : table engins already exists"},
  };
  const std::string stocke = R"({"id":1,"nom_entreprise":"Durand BTP","marge_defaut_materiaux":20})";
  for (const auto& c : cas) {
    SCOPED_TRACE(c.panne);
    test::DossierTemp dir;
    test::creerBaseALaVersion(dir / "base.sqlite3", 1);
    std::string schemaAvant;
    {
      Database db(dir / "base.sqlite3");
      db.ecrire([&](Connexion& cx) {
        cx.prepare("INSERT INTO parametres VALUES (1, ?)").bind(1, stocke).run();
        cx.exec(c.panne);
        // The layout is recorded after the fault is planted, so in the second case it includes the
        // one-column engins table, which must still be there after the failure.
        schemaAvant = decrireSchema(cx);
      });
      try {
        preparerSchema(db, graph::etapesMonteeGraphe());
        FAIL() << "la mise à jour aurait dû échouer";
      } catch (const Erreur& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
      }
    }
    {
      // Opening the file again makes the checks read what was really left on disk, not the state
      // held by the connection that failed.
      Database db(dir / "base.sqlite3");
      db.ecrire([&](Connexion& cx) {
        EXPECT_EQ(versionDe(cx), 1);
        EXPECT_EQ(decrireSchema(cx), schemaAvant);
        {
          // The inner block ends this SELECT, still standing on its row after one step, before the
          // repair runs: SQLite refuses to drop a table while a statement on the same connection
          // is reading.
          auto st = cx.prepare("SELECT doc FROM parametres");
          ASSERT_TRUE(st.step());
          // The text must match exactly. In the second case step 2 had already rewritten this row,
          // so equality shows that its change was rolled back.
          EXPECT_EQ(st.text(0), stocke);
        }
        cx.exec(c.reparation);
      });
    }
    Database db(dir / "base.sqlite3");
    preparerSchema(db, graph::etapesMonteeGraphe());
    EXPECT_EQ(db.lire([](Connexion& cx) { return versionDe(cx); }), 11);
    // A margin of 20 gives 8, so this value shows that step 2 really ran on the second attempt and
    // did not just have its number passed over.
    EXPECT_EQ(repo::lireParametres(db).benefice_aleas_pct_defaut, 8);
  }
}

}  // namespace
}  // namespace merovak::db
