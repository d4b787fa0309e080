/*
 * Checks how free text finds catalogue records, on a small index built in memory without a
 * database. Matching an intention returns one work package with its score and candidates, after a
 * strict pass and, if needed, a looser one; the plain searches return ranked lists that point at
 * the indexed records. The last test runs in a child process, so that its time and peak memory can
 * be bounded.
 */
#include "app/search/catalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/enfant_borne.hpp"

namespace merovak::search {
namespace {

Ouvrage ouvrage(std::string id, std::string nom, std::vector<std::string> composants = {}) {
  Ouvrage o;
  o.id = std::move(id);
  o.nom = std::move(nom);
  // The names are moved out of the loop's elements, which is fine because composants is this
  // function's own copy.
  for (auto& c : composants) {
    Composant k;
    k.nom = std::move(c);
    o.composants.push_back(k);
  }
  return o;
}

Materiau materiau(std::string id, std::string nom, std::optional<std::string> ref = std::nullopt) {
  Materiau m;
  m.id = std::move(id);
  m.nom = std::move(nom);
  m.ref = std::move(ref);
  return m;
}

// Four work packages and two materials, no machines. The tests rely on which words occur where:
// "treillis" stands only in a component of o-dalle, "finition" only in a tag of o-peinture, "BA13"
// only in a reference.
IndexCatalogue catalogue() {
  IndexCatalogue index;
  Ouvrage peinture = ouvrage("o-peinture", "Peinture murs intérieurs", {"Peinture acrylique", "Rouleau"});
  peinture.tags = std::vector<std::string>{"finition"};
  index.indexer({peinture, ouvrage("o-dalle", "Dalle béton armé", {"Treillis soudé"}),
                 ouvrage("o-carrelage", "Pose carrelage sol"), ouvrage("o-vide", "Nettoyage", {"Ponceuse orbitale"})},
                {materiau("m-plaque", "Plaque de plâtre standard", "BA13"), materiau("m-colle", "Colle C2")});
  return index;
}

TEST(AssocierIntention, DeuxPasses) {
  const IndexCatalogue index = catalogue();
  struct Cas {
    const char* pourquoi;
    std::string description;
    std::vector<std::string> motsCles;
    std::optional<std::string> categorie;
    std::optional<std::string> attendu;
  };
  const Cas cas[] = {
      {"every word in one name: the strict pass", "peinture murs", {}, std::nullopt, "o-peinture"},
      {"keywords and category join the query", "", {"dalle"}, "béton", "o-dalle"},
      {"four letters, one wrong: only the loose pass (4 × 0.1 rounds to 0)", "dale", {}, std::nullopt, "o-dalle"},
      {"nine letters, one wrong: the strict pass already tolerates it", "carrelaje", {}, std::nullopt, "o-carrelage"},
      {"found by a component's name", "treillis", {}, std::nullopt, "o-dalle"},
      {"a tag counts", "finition", {}, std::nullopt, "o-peinture"},
      {"nothing matches", "zinguerie", {}, std::nullopt, std::nullopt},
      {"empty query", "", {"", "  "}, " ", std::nullopt},
  };
  for (const auto& c : cas) {
    const auto r = index.associerIntention(c.description, c.motsCles, c.categorie);
    // Stops the test on a mismatch, since the lines below dereference both optionals.
    ASSERT_EQ(r.ouvrage.has_value(), c.attendu.has_value()) << c.pourquoi;
    if (!c.attendu) {
      EXPECT_EQ(r.score, 0) << c.pourquoi;
      EXPECT_TRUE(r.candidats.empty()) << c.pourquoi;
      continue;
    }
    EXPECT_EQ(r.ouvrage->id, *c.attendu) << c.pourquoi;
    EXPECT_GT(r.score, 0) << c.pourquoi;
    ASSERT_FALSE(r.candidats.empty()) << c.pourquoi;
    // The chosen work package must also head the candidate list, so the two answers cannot
    // disagree.
    EXPECT_EQ(r.candidats.front().id, *c.attendu) << c.pourquoi;
  }
}

TEST(AssocierIntention, LaPassePermissiveAccepteUnSeulTerme) {
  // "peinture" and "zinguerie": no work package holds both, the loose pass keeps the one that matches.
  const auto r = catalogue().associerIntention("peinture zinguerie", {}, std::nullopt);
  ASSERT_TRUE(r.ouvrage);
  EXPECT_EQ(r.ouvrage->id, "o-peinture");
}

TEST(RechercheCatalogue, ReferencesEtLimites) {
  const IndexCatalogue index = catalogue();
  // The lower-case query has to reach the reference "BA13"; the material's name does not contain
  // it.
  const auto ba13 = index.rechercherMateriaux("ba13");
  ASSERT_EQ(ba13.size(), 1u);
  EXPECT_EQ(ba13[0].record->id, "m-plaque");
  // Any term suffices; the limit cuts the list.
  EXPECT_EQ(index.rechercherOuvrages("peinture dalle carrelage", 8).size(), 3u);
  // Each word hits a different work package, o-peinture, o-dalle and o-carrelage, so 3 match and a
  // limit of 2 drops one.
  EXPECT_EQ(index.rechercherOuvrages("peinture dalle carrelage", 2).size(), 2u);
  EXPECT_TRUE(index.rechercherEngins("pelle").empty());
  ASSERT_NE(index.getMateriauById("m-colle"), nullptr);
  EXPECT_EQ(index.getMateriauById("absent"), nullptr);
}

TEST(RechercheCatalogue, IndexerRemplaceTout) {
  IndexCatalogue index = catalogue();
  // The new name shares "peinture" with the old o-peinture, so a leftover record would make the
  // count 2. The empty second list must clear the materials as well.
  index.indexer({ouvrage("o-neuf", "Peinture plafond")}, {});
  const auto r = index.rechercherOuvrages("peinture");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].record->id, "o-neuf");
  EXPECT_TRUE(index.rechercherMateriaux("ba13").empty());
}

// One material name of 7.5 MB without a break, as an old import could store: each search builds its
// index anew (as the host does for every command) and stays fast and small, and still finds it.
TEST(RechercheCatalogue, UnTexteDeMegaOctetsNEmpoisonnePasLaRecherche) {
  // Built once, outside the loop, so the rounds repeat the indexing and the search but not the
  // creation of the long text.
  const std::vector<Materiau> materiaux = {materiau("m-long", std::string(7500000, 'x')),
                                           materiau("m-colle", "Colle C2")};
  const auto issue = test::executerDansEnfant(
      [&] {
        std::vector<std::string> trouves;
        // 24 rounds put 180 million characters through indexing, so a cost that grows badly with
        // word length would overrun the 60 seconds.
        for (int i = 0; i < 24; ++i) {
          IndexCatalogue index;
          index.indexer({}, materiaux);
          trouves.clear();
          // Ten x's are only the start of the long name, so m-long has to be found by part of its
          // single word, while "colle" finds the other material.
          for (const auto& t : index.rechercherMateriaux("colle xxxxxxxxxx")) trouves.push_back(t.record->id);
        }
        // Sorting by id makes the expected text independent of the ranking: "m-colle" comes before
        // "m-long".
        std::sort(trouves.begin(), trouves.end());
        std::string r;
        for (const auto& id : trouves) r += id + " ";
        return r;
      },
      std::chrono::seconds(60));
  // Checked first, because the message and the memory peak say nothing useful if the child did not
  // finish.
  ASSERT_TRUE(issue.termine);
  EXPECT_EQ(issue.message, "m-colle m-long ");
  EXPECT_LT(issue.creteMio, 256u);
}

}  // namespace
}  // namespace merovak::search
