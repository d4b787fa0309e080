// The store chain at start: a fresh directory ends with the settings row; a refused store leaves the
// start-up message, and the next start runs the chain again.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/graph/mapping.hpp"
#include "app/graph/stockage_quads.hpp"
#include "app/db/app_meta.hpp"
#include "app/db/schema.hpp"
#include "app/db/tables.hpp"
#include "host/demarrage.hpp"
#include "tests/host/hote_test_support.hpp"

namespace merovak::test {

using nlohmann::json;

namespace {

json attendreFinDemarrage(HoteTest& h) {
  for (int i = 0; i < 500; ++i) {
    auto [statut, r] = h.commande("boot/etat");
    if (statut == 200 && r["result"]["etat"] != "en_cours") return r["result"];
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return nullptr;
}

void executerSql(const std::filesystem::path& fichier, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(fichier.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

}  // namespace

TEST(ChaineDeDemarrage, DossierNeufPuisBaseRefuseePuisReprise) {
  DossierTemp d;
  auto donnees = d.chemin() / "donnees";
  auto fichier = donnees / "merovak_local.sqlite3";
  {
    HoteTest h(host::Mode::SansFenetre, donnees);
    EXPECT_EQ(attendreFinDemarrage(h), (json{{"etat", "ok"}}));
    auto parametres = h.commande("repo/parametres/get").second["result"];
    EXPECT_EQ(parametres["id"], 1);
    EXPECT_EQ(parametres["frais_chantier_pct_defaut"], 12);
    EXPECT_EQ(parametres["benefice_aleas_pct_defaut"], 12);
  }
  // A store written by a newer program is refused: the chain stops with the start-up message and
  // the store's commands fail, the interface itself is still served.
  executerSql(fichier, "PRAGMA user_version = 42");
  {
    HoteTest h(host::Mode::SansFenetre, donnees);
    EXPECT_EQ(attendreFinDemarrage(h), (json{{"etat", "echec"}, {"message", host::kMessageEchecDemarrage}}));
    EXPECT_EQ(h.commande("repo/parametres/get").first, 422);
    EXPECT_EQ(h.client().Get("/")->status, 200);
  }
  executerSql(fichier, "PRAGMA user_version = 11");
  {
    HoteTest h(host::Mode::SansFenetre, donnees);
    EXPECT_EQ(attendreFinDemarrage(h), (json{{"etat", "ok"}}));
  }
}

// The chain runs once per process, but a failed one runs again on request (a page reload, the
// banner's "Réessayer"), without restarting the host; a successful one does not.
TEST(ChaineDeDemarrage, UnEchecSeRejoueSurDemande) {
  DossierTemp d;
  auto donnees = d.chemin() / "donnees";
  { HoteTest h(host::Mode::SansFenetre, donnees); attendreFinDemarrage(h); }
  executerSql(donnees / "merovak_local.sqlite3", "PRAGMA user_version = 42");
  HoteTest h(host::Mode::SansFenetre, donnees);
  ASSERT_EQ(attendreFinDemarrage(h)["etat"], "echec");
  // Still refused: the new run fails the same way.
  EXPECT_EQ(h.commande("boot/relancer").second["result"]["etat"], "echec");

  executerSql(donnees / "merovak_local.sqlite3", "PRAGMA user_version = 11");
  Flux flux(h, "page");
  ASSERT_NE(flux.attendre(": ouvert").find(": ouvert"), std::string::npos);
  EXPECT_EQ(h.commande("boot/relancer").second["result"], (json{{"etat", "ok"}}));
  EXPECT_EQ(attendreFinDemarrage(h), (json{{"etat", "ok"}}));
  const auto recu = flux.attendre("\"ok\"");
  EXPECT_NE(recu.find("\"etat\":\"en_cours\""), std::string::npos) << recu;
  EXPECT_NE(recu.find("\"etat\":\"ok\""), std::string::npos) << recu;
  EXPECT_EQ(h.commande("repo/parametres/get").first, 200);
  EXPECT_EQ(h.commande("boot/relancer").second["result"], (json{{"etat", "ok"}}));
}

TEST(ChaineDeDemarrage, ReinitialisationRendLesValeursParDefaut) {
  HoteTest h;
  attendreFinDemarrage(h);
  EXPECT_EQ(h.commande("repo/parametres/resetAll").first, 200);
  EXPECT_EQ(h.commande("repo/parametres/get").second["result"]["taux_horaire_moyen"], 35);
}

// The graph steps of the chain: rows without statements are written to the graph (phase 5), statements
// without rows are projected (reconciliation), and the first start of the day makes a backup.
TEST(ChaineDeDemarrage, EtapesDuGrapheEtSauvegardeDuJour) {
  DossierTemp d;
  auto donnees = d.chemin() / "donnees";
  std::filesystem::create_directories(donnees);
  Materiau ligne, statements;
  ligne.id = "m-ligne";
  ligne.nom = "Seulement en table";
  statements.id = "m-graphe";
  statements.nom = "Seulement dans le graphe";
  {
    db::Database db(donnees / std::string(db::kNomFichierBase));
    db::preparerSchema(db);
    db.ecrire([&](db::Connexion& cx) {
      graph::insererQuads(cx, graph::quadsMateriau(statements));
    });
  }
  {
    HoteTest h(host::Mode::SansFenetre, donnees);
    ASSERT_EQ(attendreFinDemarrage(h)["etat"], "ok");
    auto liste = h.commande("repo/materiaux/list").second["result"];
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0]["nom"], "Seulement dans le graphe");
    EXPECT_EQ(h.commande("backup/dernierBackupInterne").second["result"]["origine"], "auto");
  }
  {
    db::Database db(donnees / std::string(db::kNomFichierBase));
    db.ecrire([&](db::Connexion& cx) {
      db::ecrireLigne(cx, ligne);
      db::ecrireMeta(cx, db::kMetaPhase5, 1);
    });
  }
  HoteTest h(host::Mode::SansFenetre, donnees);
  ASSERT_EQ(attendreFinDemarrage(h)["etat"], "ok");
  auto c = h.client();
  auto texte = c.Post("/api/backup/telechargerBackupLocal", h.entetesSession(), "{}", "application/json")->body;
  EXPECT_NE(texte.find("/material/m-ligne>"), std::string::npos);
  EXPECT_EQ(h.commande("repo/materiaux/list").second["result"].size(), 2u);
  EXPECT_FALSE(h.app->base().lire([](db::Connexion& cx) { return db::lireMeta(cx, db::kMetaPhase5); }));
}

TEST(Ontologie, TroisDocumentsTurtleLisibles) {
  HoteTest h;
  DossierTemp d;
  for (const char* nom : {"tbox.ttl", "tbox-integrated.ttl", "VIROZirur.ttl"}) {
    SCOPED_TRACE(nom);
    auto r = h.client().Get((std::string("/ontology/") + nom).c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/turtle; charset=utf-8");
    auto fichier = d / nom;
    std::ofstream(fichier) << r->body;
    EXPECT_EQ(std::system(("serdi -i turtle -o ntriples " + fichier.string() + " > /dev/null 2>&1").c_str()), 0);
  }
}

}  // namespace merovak::test
