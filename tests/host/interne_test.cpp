// The corpus lab's command through the bridge: the figures of a seed, and a store left as it was.
#include <gtest/gtest.h>

#include "tests/host/hote_test_support.hpp"

namespace merovak::test {
namespace {

using nlohmann::json;

TEST(CorpusLab, GenereSansToucherALaBase) {
  HoteTest h;
  const auto [statut, corps] = h.commande("interne/genererCorpus", {{"seed", 42}});
  ASSERT_EQ(statut, 200) << corps.dump();
  const json& r = corps["result"];
  EXPECT_EQ(r["statistiques"]["companySettingsSubjectCount"], 10);
  EXPECT_EQ(r["statistiques"]["issuedByCompanyCount"], 100);
  EXPECT_GT(r["statistiques"]["tripleCount"].get<int>(), 10000);
  ASSERT_EQ(r["instances"].size(), 10u);
  const json& premiere = r["instances"][0];
  for (const char* cle : {"instance", "entreprise", "fc_pct", "devis", "lignes", "materiaux", "clients", "avecRecette", "vente_ht"})
    EXPECT_TRUE(premiere.contains(cle)) << cle;
  EXPECT_EQ(premiere["entreprise"], "Entreprise synthétique 0 (fixture)");
  EXPECT_EQ(premiere["fc_pct"], 10);
  EXPECT_EQ(premiere["materiaux"], 16);
  EXPECT_EQ(r["totaux"]["devis"], 100);
  EXPECT_EQ(r["parInstance"].size(), 10u);
  EXPECT_EQ(r["materiaux"].size(), r["totaux"]["materiaux"]);

  // Same seed, same answer; the default seed is 42; another seed differs.
  EXPECT_EQ(h.commande("interne/genererCorpus", {{"seed", 42}}).second, corps);
  EXPECT_EQ(h.commande("interne/genererCorpus").second, corps);
  EXPECT_NE(h.commande("interne/genererCorpus", {{"seed", 43}}).second["result"]["statistiques"], r["statistiques"]);
  EXPECT_EQ(h.commande("interne/genererCorpus", {{"seed", "quarante-deux"}}).first, 422);

  for (const char* table : {"materiaux", "clients", "projets"})
    EXPECT_EQ(h.commande(std::string("repo/") + table + "/list").second["result"].size(), 0u) << table;
}

}  // namespace
}  // namespace merovak::test
