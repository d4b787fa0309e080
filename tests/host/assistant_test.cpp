// The search and assistant commands through the bridge, on the host's own catalogue.
#include <gtest/gtest.h>

#include "tests/host/hote_test_support.hpp"
#include "tests/support/faux_ollama.hpp"

namespace merovak::test {

using nlohmann::json;

// Items written through the repository commands must be found by the very next search, without a
// restart or an explicit reload.
TEST(CommandesRecherche, LisentLeCatalogueDuDernierCommit) {
  HoteTest h;
  ASSERT_EQ(h.commande("repo/materiaux/upsert", {{"materiau", {{"nom", "Plaque de plâtre"}, {"ref", "BA13"}}}}).first, 200);
  // The lower-case query must match the reference "BA13"; the name does not contain it.
  auto r = h.commande("recherche/rechercherMateriaux", {{"texte", "ba13"}});
  ASSERT_EQ(r.first, 200) << r.second;
  ASSERT_EQ(r.second["result"].size(), 1u);
  EXPECT_EQ(r.second["result"][0]["ref"], "BA13");

  for (int k = 0; k < 3; ++k)
    h.commande("repo/ouvrages/upsert", {{"ouvrage", {{"nom", "Peinture " + std::to_string(k)}}}});
  // Three names match, so a result of two shows that the limit was applied.
  EXPECT_EQ(h.commande("recherche/rechercherOuvrages", {{"texte", "peinture"}, {"limite", 2}}).second["result"].size(), 2u);
  EXPECT_EQ(h.commande("recherche/rechercherOuvrages", {{"texte", "peinture"}, {"limite", -1}}).first, 422);

  // A blank description is answered with no match, a zero score and no candidates, not with an
  // error.
  auto vide = h.commande("recherche/associerIntention", {{"intention", {{"description_libre", "  "}}}});
  EXPECT_EQ(vide.second["result"], json({{"ouvrage", nullptr}, {"score", 0.0}, {"candidats", json::array()}}));
  // The three names differ only by their digit, so the keyword "2" has to decide between them.
  auto trouve = h.commande("recherche/associerIntention",
                           {{"intention", {{"description_libre", "peinture"}, {"mots_cles", {"2"}}}}});
  EXPECT_EQ(trouve.second["result"]["ouvrage"]["nom"], "Peinture 2");
}

TEST(CommandesAssistant, AnalyseEtAjoutAuDevis) {
  FauxOllama faux(avecModeles({"qwen2.5:7b"}));
  // The fake runtime must be started before the host is built, because its port goes into the
  // host's settings.
  int port = faux.demarrer();
  HoteTest h(host::Mode::SansFenetre, {}, [&](host::ReglagesApplication& r) { r.runtime.port = port; });

  // A blank description never reaches the runtime.
  auto blanc = h.commande("assistant/analyser", {{"description", " \n "}});
  EXPECT_EQ(blanc.second["result"], json({{"resume", ""}, {"propositions", json::array()}}));
  // No chat request was recorded, which shows that the empty answer came from the host itself.
  EXPECT_TRUE(faux.derniereRequeteChat().is_null());

  auto [statut, corps] = h.commande("assistant/analyser", {{"description", "Repeindre le séjour"}});
  ASSERT_EQ(statut, 200) << corps;
  EXPECT_EQ(corps["result"]["resume"], "Rafraîchir le séjour");
  // A modifiable copy: the proposals are sent back as received, then once more with one field
  // changed.
  json propositions = corps["result"]["propositions"];
  ASSERT_EQ(propositions.size(), 1u);
  EXPECT_EQ(propositions[0]["mode"], "recette");
  EXPECT_EQ(propositions[0]["intention"]["quantite"], 12.5);

  // No projetId is given, so the lines are only handed back to the caller. The recipe's work
  // package is stored in the catalogue along the way, as the listing below shows.
  auto lignes = h.commande("assistant/ajouterAuDevis", {{"propositions", propositions}});
  ASSERT_EQ(lignes.first, 200) << lignes.second;
  EXPECT_EQ(lignes.second["result"]["lignes"].size(), 1u);
  auto ouvrages = h.commande("repo/ouvrages/list").second["result"];
  ASSERT_EQ(ouvrages.size(), 1u);
  EXPECT_EQ(ouvrages[0]["nom"], "Peinture murs séjour");

  // The only proposal is now deselected, which leaves nothing to add, and the command refuses
  // instead of returning an empty list.
  propositions[0]["selectionne"] = false;
  auto aucune = h.commande("assistant/ajouterAuDevis", {{"propositions", propositions}});
  EXPECT_EQ(aucune.first, 422);
  EXPECT_EQ(aucune.second["error"]["message"],
            "Aucune ligne valide à ajouter. Complétez les propositions (recette, catalogue ou prix manuel).");
  // A number stands where the intention should be an object, so the request is refused as
  // malformed.
  EXPECT_EQ(h.commande("assistant/ajouterAuDevis", {{"propositions", {{{"intention", 3}}}}}).first, 422);
}

TEST(CommandesAssistant, AjoutDansLaSessionNommee) {
  HoteTest h;
  const json devis = h.commande("repo/projets/upsert", {{"devis", {{"nom_chantier", "Cuisine"}, {"statut", "brouillon"}}}})
                         .second["result"];
  const std::string id = devis["id"];
  // A manual proposal with 3 hours of labour and no price, so the price checked at the end has to
  // be worked out by the host. The catalogue flag makes the addition store a work package too, a
  // side effect that the refused attempt must not leave behind.
  const json manuelle = {{"id", "p1"},
                         {"intention", {{"description_libre", "Dépose cuisine"}, {"quantite", 2}, {"unite", "u"}}},
                         {"mode", "manuel"},
                         {"manuel", {{"designation", "Dépose cuisine"}, {"unite", "u"}, {"heures_mo", 3},
                                     {"ajouter_au_catalogue", true}}}};

  // No editor holds the quote: refused before the work package is stored.
  auto ferme = h.commande("assistant/ajouterAuDevis", {{"propositions", {manuelle}}, {"projetId", id}});
  EXPECT_EQ(ferme.first, 422);
  EXPECT_EQ(ferme.second["error"]["message"], "Ce devis n'est plus ouvert : rechargez la page.");
  EXPECT_TRUE(h.commande("repo/ouvrages/list").second["result"].empty());

  // Opening the quote as the editor page creates the session that the same request lacked before.
  ASSERT_EQ(h.commande("sessions/ouvrir", {{"id", id}, {"page", "editeur"}}).first, 200);
  auto [statut, corps] = h.commande("assistant/ajouterAuDevis", {{"propositions", {manuelle}}, {"projetId", id}});
  ASSERT_EQ(statut, 200) << corps;
  ASSERT_EQ(corps["result"]["lignes"].size(), 1u);
  EXPECT_TRUE(corps["result"]["patch"]["modifie"].get<bool>());
  // The session's copy holds the line under a lot, priced.
  const json copie = h.commande("sessions/copie", {{"id", id}}).second["result"];
  // Points into `copie`, which outlives it. The line is searched for by its designation because
  // the copy also holds the lot above it, so its position is not assumed.
  const json* insere = nullptr;
  for (const auto& l : copie["lignes"])
    if (l["ligne"]["designation"] == "Dépose cuisine") insere = &l["ligne"];
  ASSERT_NE(insere, nullptr) << copie.dump();
  EXPECT_EQ((*insere)["type_ligne"], "prestation");
  EXPECT_TRUE(insere->contains("ligne_parent_id"));
  EXPECT_GT((*insere)["prix_unitaire_ht"].get<double>(), 0);
  // Exactly one work package: the successful call stored it, and the refused one added none.
  EXPECT_EQ(h.commande("repo/ouvrages/list").second["result"].size(), 1u);
}

}  // namespace merovak::test
