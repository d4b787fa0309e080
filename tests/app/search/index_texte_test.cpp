#include "app/search/index_texte.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace merovak::search {
namespace {

std::vector<std::string> termes(std::string_view texte) {
  std::vector<std::string> r;
  for (const auto& t : decouperTermes(texte)) r.push_back(versUtf8(t));
  return r;
}

TEST(DecouperTermes, CoupuresEtMinuscules) {
  struct Cas {
    const char* pourquoi;
    std::string texte;
    std::vector<std::string> attendu;
  };
  const Cas cas[] = {
      {"line breaks and blanks, lower case", "Plaque BA13\r\nPlâtre", {"plaque", "ba13", "plâtre"}},
      {"accents stay, capitals lower-cased", "ÉCHAFAUDAGE Béton", {"échafaudage", "béton"}},
      {"no-break and narrow no-break spaces are separators", "a\u00A0b\u202Fc", {"a", "b", "c"}},
      {"apostrophes, slashes, commas are punctuation", "l’enduit,d'accrochage C25/30", {"l", "enduit", "d", "accrochage", "c25", "30"}},
      {"an underscore is punctuation too", "engin_chantier", {"engin", "chantier"}},
      {"a tab is neither a line break, a separator nor punctuation", "a\tb", {"a\tb"}},
      {"symbols and superscripts stay in the term", "m² 10€", {"m²", "10€"}},
      {"only separators", " ,;\n ", {}},
      {"a term keeps its first 64 characters", std::string(70, 'a') + " b", {std::string(64, 'a'), "b"}},
      {"only the first 10 000 characters make terms", std::string(9999, ' ') + "ab cd", {"a"}},
  };
  for (const auto& c : cas) EXPECT_EQ(termes(c.texte), c.attendu) << c.pourquoi;
}

// The ranking formula, written out once for the expected values below.
double bm25(double tf, double n, double N, double longueur, double moyenne) {
  const double idf = std::log(1 + (N - n + 0.5) / (n + 0.5));
  return idf * (0.5 + tf * 2.2 / (tf + 1.2 * (0.3 + 0.7 * longueur / moyenne)));
}

double score(const std::vector<Resultat>& r, const std::string& id) {
  for (const auto& x : r)
    if (x.id == id) return x.score;
  return -1;
}

TEST(IndexTexte, PoidsDesCorrespondances) {
  // One field, boost 2. Field lengths: 1, 2, 1, 0 (distinct terms): average 1.
  IndexTexte index({{"nom", 2}});
  index.ajouter("exact", {"peinture peinture"});
  index.ajouter("prefixe", {"peintures murs"});
  index.ajouter("flou", {"pointure"});
  index.ajouter("vide", {""});
  const auto r = index.rechercher("Peinture", {0.2, true, false});
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].id, "exact");
  // "peinture" occurs twice in a field of one distinct term.
  EXPECT_NEAR(score(r, "exact"), 2 * bm25(2, 1, 4, 1, 1), 1e-12);
  // Found both as a prefix (a = 1) and at distance 1: the prefix weight wins.
  EXPECT_NEAR(score(r, "prefixe"), 2 * 0.375 * 9 / (9 + 0.3) * bm25(1, 1, 4, 2, 1), 1e-12);
  // Distance 1 of at most round(8 × 0.2) = 2.
  EXPECT_NEAR(score(r, "flou"), 2 * 0.45 * 8 / (8 + 1.0) * bm25(1, 1, 4, 1, 1), 1e-12);
}

TEST(IndexTexte, DistanceMaximale) {
  IndexTexte index({{"nom", 1}});
  index.ajouter("1", {"vise"});
  index.ajouter("2", {"carrelage"});
  index.ajouter("3", {"béton"});
  index.ajouter("4", {"polyuréthanes"});
  struct Cas {
    const char* pourquoi;
    const char* requete;
    double flou;
    bool trouve;
  };
  const Cas cas[] = {
      {"4 × 0.1 rounds to 0", "vice", 0.1, false},
      {"4 × 0.3 rounds to 1", "vice", 0.3, true},
      {"9 × 0.1 rounds to 1", "carrelaje", 0.1, true},
      {"5 × 0.1 = 0.5 rounds up to 1", "beton", 0.1, true},
      {"5 × 0.2 = 1 tolerates no second error", "betin", 0.2, false},
      {"distance is capped at 6 even with fuzziness 0.9", "pxxxxxxxxhanes", 0.9, false},
      {"fuzziness 1 or more is no fuzzy matching", "vice", 1.0, false},
  };
  for (const auto& c : cas)
    EXPECT_EQ(!index.rechercher(c.requete, {c.flou, false, false}).empty(), c.trouve) << c.pourquoi;
}

TEST(IndexTexte, SommeSansMultiplicateurEtCombinaison) {
  IndexTexte index({{"nom", 1}, {"tags", 3}});
  index.ajouter("a", {"enduit mur", ""});
  index.ajouter("b", {"enduit", "mur"});
  index.ajouter("c", {"plinthe", ""});
  const OptionsRecherche ou{0.2, false, false};
  const auto enduit = index.rechercher("enduit", ou);
  const auto mur = index.rechercher("mur", ou);
  const auto deux = index.rechercher("enduit mur", ou);
  // The two-word score is the plain sum of the one-word scores, for every document.
  for (const char* id : {"a", "b"})
    EXPECT_NEAR(score(deux, id), score(enduit, id) + score(mur, id), 1e-12) << id;
  // A match in a boosted field counts with its boost: "b" ranks first.
  ASSERT_EQ(deux.size(), 2u);
  EXPECT_EQ(deux[0].id, "b");

  EXPECT_EQ(index.rechercher("enduit plinthe", ou).size(), 3u);
  EXPECT_TRUE(index.rechercher("enduit plinthe", {0.2, false, true}).empty());
  EXPECT_EQ(index.rechercher("mur enduit", {0.2, false, true}).size(), 2u);
  // The same word twice is two terms, each satisfied.
  EXPECT_EQ(index.rechercher("plinthe plinthe", {0.2, false, true}).size(), 1u);
  EXPECT_TRUE(index.rechercher("  ", ou).empty());
}

// Asking for the best few gives the head of the whole ranking, equal scores included (they keep the
// order of addition).
TEST(IndexTexte, LesMeilleursSontLaTeteDuClassement) {
  IndexTexte index({{"nom", 1}});
  for (int i = 0; i < 40; ++i) index.ajouter("d" + std::to_string(i), {i % 3 ? "enduit mur" : i % 2 ? "enduit" : "mur enduit plâtre"});
  const OptionsRecherche ou{0.2, true, false};
  for (const char* requete : {"enduit", "mur plâtre", "endui"}) {
    const auto tout = index.rechercher(requete, ou);
    for (std::size_t k : {0, 1, 8, 39, 40, 100}) {
      const auto tete = index.rechercher(requete, ou, k);
      ASSERT_EQ(tete.size(), std::min(k, tout.size())) << requete << " " << k;
      for (std::size_t i = 0; i < tete.size(); ++i) EXPECT_EQ(tete[i].id, tout[i].id) << requete << " " << k << " " << i;
    }
  }
}

TEST(IndexTexte, PrefixeSeulementQuandDemande) {
  IndexTexte index({{"nom", 1}});
  index.ajouter("1", {"placoplâtre"});
  EXPECT_EQ(index.rechercher("placo", {0, true, false}).size(), 1u);
  EXPECT_TRUE(index.rechercher("placo", {0, false, false}).empty());
  // The query longer than the term is no prefix match.
  EXPECT_TRUE(index.rechercher("placoplâtres", {0, true, false}).empty());
}

}  // namespace
}  // namespace merovak::search
