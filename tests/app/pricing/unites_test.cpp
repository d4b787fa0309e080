#include "app/pricing/unites.hpp"

#include <gtest/gtest.h>

namespace merovak::pricing {
namespace {

TEST(Unites, Foisonnement) {
  const std::vector<std::pair<std::string, bool>> cas = {
      {"m3 foisonné", true}, {"M³  Foisonné", true}, {"  m3   FOISONNÉ ", true},
      {"m3 foisonne", true}, {"M3F", true},          {"m³\u00A0foisonné", true},
      {"m3", false},         {"m3foisonné", false},  {"m3 foisonnés", false},
      {"", false},           {"m2", false},
  };
  for (const auto& [unite, foisonnee] : cas) {
    EXPECT_EQ(facteurFoisonnement(unite), foisonnee ? 1.3 : 1.0) << unite;
    EXPECT_EQ(noteFoisonnement(unite).has_value(), foisonnee) << unite;
  }
  EXPECT_EQ(noteFoisonnement("m3f"), "Matériaux majorés ×1.3 (volume foisonné)");
}

TEST(Unites, ListesSelonLeMode) {
  const auto& ligne = unitesPourMode("ligne");
  ASSERT_EQ(ligne.size(), 12u);
  EXPECT_EQ(ligne[5].valeur, "m3 foisonné");
  EXPECT_EQ(ligne[5].libelle, "m³ foisonné (×1,3 matériaux)");
  const auto& recette = unitesPourMode("recette");
  ASSERT_EQ(recette.size(), 13u);
  EXPECT_EQ(recette[9].valeur, "rotation");
  EXPECT_EQ(recette[10].libelle, "j (jour)");
  EXPECT_EQ(recette.front().libelle, "u (unité)");
  for (const auto& u : recette) EXPECT_FALSE(estUniteFoisonnee(u.valeur)) << u.valeur;
}

}  // namespace
}  // namespace merovak::pricing
