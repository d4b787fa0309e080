/*
 * Checks the unit helpers that pricing relies on: the ×1,3 factor for bulked volume, the unit
 * lists offered per mode, and the conversion of a recipe quantity into an article's own unit. Each
 * test calls free functions directly and shares no state. The spelling and conversion tests run
 * over tables, and a failing row is named by its unit or by its reason.
 */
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
  // Factor and note are checked together so that they cannot disagree on which spellings count.
  // Case, accents, runs of spaces and the no-break space are ignored, but a missing space
  // ("m3foisonné") or a plural is another unit.
  for (const auto& [unite, foisonnee] : cas) {
    EXPECT_EQ(facteurFoisonnement(unite), foisonnee ? 1.3 : 1.0) << unite;
    EXPECT_EQ(noteFoisonnement(unite).has_value(), foisonnee) << unite;
  }
  EXPECT_EQ(noteFoisonnement("m3f"), "Matériaux majorés ×1,3 (volume foisonné)");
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
  // No recipe unit may be a bulked one, whereas line mode offers it at index 5.
  for (const auto& u : recette) EXPECT_FALSE(estUniteFoisonnee(u.valeur)) << u.valeur;
}


// An article's price is per its own unit: a recipe quantity is counted in it only where the two
// convert, else nothing (the caller must not price 4.5 kg as 4.5 sacks).
TEST(Unites, QuantiteEnUniteArticle) {
  struct Cas {
    const char* pourquoi;
    double quantite;
    const char* recette;
    const char* article;
    const char* nom;
    std::optional<double> attendu;
  };
  // A pack converts through the content read in its unit or in the article's name: 4.5 kg of a 25
  // kg sack gives 4.5 / 25 = 0.18. A quantity already counted in that pack passes through
  // unchanged, so 3 sacs stay 3.
  const Cas cas[] = {
      {"same unit once normalised", 2, "M²", "m2", "Carrelage", 2},
      {"L and l", 0.16, "L", "l", "Peinture", 0.16},
      {"g to kg", 500, "g", "kg", "Colle", 0.5},
      {"kg to t", 250, "kg", "t", "Sable", 0.25},
      {"l to m3", 50, "l", "m³", "Béton", 0.05},
      {"cm to ml", 30, "cm", "ml", "Plinthe", 0.3},
      {"sack whose content is in the name", 4.5, "kg", "sac", "Colle carrelage C2 (25kg)", 0.18},
      {"pot whose content is in the name", 0.16, "L", "pot", "Peinture acrylique blanche mate 10L", 0.016},
      {"content in the unit, decimal comma", 2.5, "kg", "sac 2,5 kg", "Joint", 1},
      {"content in the unit, counted in that pack", 3, "sac", "sac 25 kg", "Colle", 3},
      {"pack counted in its own unit", 2, "sac", "sac", "Colle carrelage C2 (25kg)", 2},
      {"the 2 of C2 is no content", 4.5, "kg", "sac", "Colle C2", std::nullopt},
      {"60x60 is no content", 1, "m2", "u", "Carreau 60x60", std::nullopt},
      {"content of another kind", 1, "m2", "sac", "Colle (25kg)", std::nullopt},
      {"mass against volume", 1, "kg", "l", "Primaire", std::nullopt},
      {"unit without a factor", 1, "u", "kg", "Colle", std::nullopt},
      {"measured article, recipe in packs", 1, "sac", "kg", "Colle (25kg)", std::nullopt},
      {"hours against days", 8, "h", "j", "Mini-pelle", std::nullopt},
  };
  for (const auto& c : cas) {
    const auto q = quantiteEnUniteArticle(c.quantite, c.recette, c.article, c.nom);
    // Stops on a mismatch, because the next step dereferences both optionals.
    ASSERT_EQ(q.has_value(), c.attendu.has_value()) << c.pourquoi;
    if (q) {
      EXPECT_NEAR(*q, *c.attendu, 1e-12) << c.pourquoi;
    }
  }
}

}  // namespace
}  // namespace merovak::pricing
