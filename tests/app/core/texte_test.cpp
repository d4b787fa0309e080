#include "app/core/texte.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace merovak {
namespace {

TEST(Texte, Rogner) {
  EXPECT_EQ(rogner("  Mur en parpaing \t"), "Mur en parpaing");
  EXPECT_EQ(rogner("\u00A0m²\u202F"), "m²");
  EXPECT_EQ(rogner(" \n "), "");
  EXPECT_EQ(rogner("a  b"), "a  b");
  // The ends read backwards must cut where reading from the start does.
  EXPECT_EQ(rogner("mur \r"), "mur");
  EXPECT_EQ(rogner("a\xC2 "), "a");  // a lead byte takes the space: U+00A0
  EXPECT_EQ(rogner("\xE2\x80z"), "\xE2\x80z");
  EXPECT_EQ(rogner("é  "), "é");
  EXPECT_EQ(rognerVue(" x\t"), "x");
}

TEST(Texte, OrdreFrancais) {
  std::vector<std::string> noms = {"Sable", "béton", "Béton",  "Zinc",  "enduit", "Éponge", "oeuf", "Œillet",
                                   "bois",  "2 vis", "10 vis", "Agglo", "Étai",   "ete",    "été"};
  std::stable_sort(noms.begin(), noms.end(),
                   [](const std::string& a, const std::string& b) { return comparerTexte(a, b) < 0; });
  EXPECT_EQ(noms,
            (std::vector<std::string>{"10 vis", "2 vis", "Agglo", "béton", "Béton", "bois", "enduit",
                                      "Éponge", "Étai", "ete", "été", "Œillet", "oeuf", "Sable", "Zinc"}));
  EXPECT_EQ(comparerTexte("abc", "abc"), 0);
  EXPECT_LT(comparerTexte("a", "ab"), 0);
  EXPECT_LT(comparerTexte("a b", "ab"), 0);  // a blank sorts before letters
}

}  // namespace
}  // namespace merovak
