// The search and assistant commands through the bridge, on the host's own catalogue.
#include <gtest/gtest.h>

#include "tests/host/hote_test_support.hpp"
#include "tests/support/faux_ollama.hpp"

namespace merovak::test {

using nlohmann::json;

TEST(CommandesRecherche, LisentLeCatalogueDuDernierCommit) {
  HoteTest h;
  ASSERT_EQ(h.commande("repo/materiaux/upsert", {{"materiau", {{"nom", "Plaque de plâtre"}, {"ref", "BA13"}}}}).first, 200);
  auto r = h.commande("recherche/rechercherMateriaux", {{"texte", "ba13"}});
  ASSERT_EQ(r.first, 200) << r.second;
  ASSERT_EQ(r.second["result"].size(), 1u);
  EXPECT_EQ(r.second["result"][0]["ref"], "BA13");

  for (int k = 0; k < 3; ++k)
    h.commande("repo/ouvrages/upsert", {{"ouvrage", {{"nom", "Peinture " + std::to_string(k)}}}});
  EXPECT_EQ(h.commande("recherche/rechercherOuvrages", {{"texte", "peinture"}, {"limite", 2}}).second["result"].size(), 2u);
  EXPECT_EQ(h.commande("recherche/rechercherOuvrages", {{"texte", "peinture"}, {"limite", -1}}).first, 422);

  auto vide = h.commande("recherche/associerIntention", {{"intention", {{"description_libre", "  "}}}});
  EXPECT_EQ(vide.second["result"], json({{"ouvrage", nullptr}, {"score", 0.0}, {"candidats", json::array()}}));
  auto trouve = h.commande("recherche/associerIntention",
                           {{"intention", {{"description_libre", "peinture"}, {"mots_cles", {"2"}}}}});
  EXPECT_EQ(trouve.second["result"]["ouvrage"]["nom"], "Peinture 2");
}

TEST(CommandesAssistant, AnalyseEtAjoutAuDevis) {
  FauxOllama faux(avecModeles({"qwen2.5:7b"}));
  int port = faux.demarrer();
  HoteTest h(host::Mode::SansFenetre, {}, [&](host::ReglagesApplication& r) { r.runtime.port = port; });

  // A blank description never reaches the runtime.
  auto blanc = h.commande("assistant/analyser", {{"description", " \n "}});
  EXPECT_EQ(blanc.second["result"], json({{"resume", ""}, {"propositions", json::array()}}));
  EXPECT_TRUE(faux.derniereRequeteChat().is_null());

  auto [statut, corps] = h.commande("assistant/analyser", {{"description", "Repeindre le séjour"}});
  ASSERT_EQ(statut, 200) << corps;
  EXPECT_EQ(corps["result"]["resume"], "Rafraîchir le séjour");
  json propositions = corps["result"]["propositions"];
  ASSERT_EQ(propositions.size(), 1u);
  EXPECT_EQ(propositions[0]["mode"], "recette");
  EXPECT_EQ(propositions[0]["intention"]["quantite"], 12.5);

  auto lignes = h.commande("assistant/ajouterAuDevis", {{"propositions", propositions}});
  ASSERT_EQ(lignes.first, 200) << lignes.second;
  EXPECT_EQ(lignes.second["result"]["lignes"].size(), 1u);
  auto ouvrages = h.commande("repo/ouvrages/list").second["result"];
  ASSERT_EQ(ouvrages.size(), 1u);
  EXPECT_EQ(ouvrages[0]["nom"], "Peinture murs séjour");

  propositions[0]["selectionne"] = false;
  auto aucune = h.commande("assistant/ajouterAuDevis", {{"propositions", propositions}});
  EXPECT_EQ(aucune.first, 422);
  EXPECT_EQ(aucune.second["error"]["message"],
            "Aucune ligne valide à ajouter. Complétez les propositions (recette, catalogue ou prix manuel).");
  EXPECT_EQ(h.commande("assistant/ajouterAuDevis", {{"propositions", {{{"intention", 3}}}}}).first, 422);
}

}  // namespace merovak::test
