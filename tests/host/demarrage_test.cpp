// The store chain at start: a fresh directory ends with the settings row; a refused store leaves the
// start-up message, and the next start runs the chain again.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <thread>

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
  executerSql(fichier, "PRAGMA user_version = 10");
  {
    HoteTest h(host::Mode::SansFenetre, donnees);
    EXPECT_EQ(attendreFinDemarrage(h), (json{{"etat", "ok"}}));
  }
}

TEST(ChaineDeDemarrage, ReinitialisationRendLesValeursParDefaut) {
  HoteTest h;
  attendreFinDemarrage(h);
  EXPECT_EQ(h.commande("repo/parametres/resetAll").first, 200);
  EXPECT_EQ(h.commande("repo/parametres/get").second["result"]["taux_horaire_moyen"], 35);
}

}  // namespace merovak::test
