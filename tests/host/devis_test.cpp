/*
 * Checks the quote commands and the glossary by posting to a real host and reading the JSON it
 * answers. The first test feeds the lines returned by one command into the next, so numbering,
 * parent links and display depth are checked on the same tree. The second runs a table of bad
 * arguments that must all answer 422.
 */
#include <gtest/gtest.h>

#include "tests/host/hote_test_support.hpp"

namespace merovak::test {

using nlohmann::json;

TEST(CommandesDevis, NormaliserPuisRenumeroter) {
  HoteTest h;
  json lignes = json::array({{{"id", "a"}, {"designation", "Fouilles"}, {"ordre", 1}},
                             {{"id", "b"}, {"designation", "Remblai"}, {"ordre", 2}}});
  auto [statut, corps] = h.commande("quotes/normaliserLots", {{"lignes", lignes}, {"tva", 20}});
  ASSERT_EQ(statut, 200) << corps.dump();
  // A reference into corps, still read by the second call below, hence the separate names statut2
  // and corps2.
  const auto& r = corps["result"];
  // Two loose lines come back as three rows: a new section, number 1, is put in front and the
  // lines go under it.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0]["type_ligne"], "section");
  EXPECT_EQ(r[0]["numero"], "1");
  EXPECT_EQ(r[0]["id"].get<std::string>().size(), 36u);
  EXPECT_EQ(r[1]["numero"], "1.1");
  EXPECT_EQ(r[2]["ligne_parent_id"], r[0]["id"]);

  auto [statut2, corps2] = h.commande("quotes/lignesAffichees", {{"lignes", r}, {"ouvertes", {r[0]["id"]}}});
  ASSERT_EQ(statut2, 200) << corps2.dump();
  EXPECT_EQ(corps2["result"][2]["profondeur"], 1);
  EXPECT_EQ(corps2["result"][2]["ligne"]["designation"], "Remblai");
}

TEST(CommandesDevis, ArgumentsMalformesEnFrancais) {
  HoteTest h;
  struct Cas {
    const char* commande;
    json arguments;
    const char* message;
  };
  const Cas cas[] = {
      {"quotes/renumeroter", {{"lignes", "pas une liste"}}, "Argument « lignes » invalide : une liste est attendue."},
      {"quotes/renumeroter", json::object(), "Argument manquant : « lignes »."},
      {"quotes/deplacerLigne", {{"lignes", json::array()}, {"id", "a"}, {"sens", 2}},
       "L'argument sens doit valoir 1 ou -1."},
      {"quotes/supprimerBranche", {{"lignes", json::array({{{"id", "a"}, {"ordre", "deux"}}})}, {"id", "a"}}, nullptr},
  };
  for (const auto& c : cas) {
    auto [statut, corps] = h.commande(c.commande, c.arguments);
    EXPECT_EQ(statut, 422) << c.commande << " " << corps.dump();
    EXPECT_EQ(corps["error"]["name"], "Erreur") << corps.dump();
    // A null message leaves the wording open, as for the text given in ordre: the status and error
    // name are still checked.
    if (c.message) {
      EXPECT_EQ(corps["error"]["message"], c.message);
    }
  }
}

TEST(CommandesDevis, Glossaire) {
  HoteTest h;
  auto [statut, corps] = h.commande("catalogues/glossaire");
  ASSERT_EQ(statut, 200);
  EXPECT_EQ(corps["result"][0]["abreviation"], "D.S");
  EXPECT_FALSE(corps["result"][7].contains("abreviation"));  // "structure" has none
}

}  // namespace merovak::test
