/*
 * Pins the French display of amounts, numbers and percentages, the plain formats with a decimal
 * point, and the reading of numbers typed in French. Expected texts are assembled from two
 * constants, because the special spaces could not be told from ordinary ones in the source.
 * Rounding is judged on the double as stored, with exact ties going away from zero. The reading
 * test takes its cases from a JSON file instead of a table written here.
 */
#include "app/core/formats.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

namespace merovak {
namespace {

// Narrow no-break space between digit groups, no-break space before the euro sign.
const std::string G = "\u202F";
const std::string E = "\u00A0€";

struct CasTexte {
  double valeur;
  int decimales;
  std::string attendu;
};

TEST(Formats, Montant) {
  const std::vector<std::pair<double, std::string>> cas = {
      {2500, "2" + G + "500,00" + E},
      {0, "0,00" + E},
      {-0.0, "0,00" + E},
      {-0.004, "0,00" + E},  // shows as zero, so no sign
      {-1234567.891, "-1" + G + "234" + G + "567,89" + E},
      {1.005, "1,00" + E},                // the double is just below the tie
      {999.995, "1" + G + "000,00" + E},  // just above the tie, carries into a new group
      {0.125, "0,13" + E},                // exact tie, away from zero
      {-0.125, "-0,13" + E},
      {12, "12,00" + E},
      {1234, "1" + G + "234,00" + E},
  };
  for (const auto& [valeur, attendu] : cas) EXPECT_EQ(formaterMontant(valeur), attendu) << valeur;
}

TEST(Formats, NombreEtPourcentage) {
  // Exact ties tell the rounding rule apart: 2.5 gives 3 and 1234.5 gives 1 235, where rounding to
  // even would give 2 and 1 234. A negative count of decimals acts as zero, so 7 with -2 stays
  // "7".
  const std::vector<CasTexte> nombres = {
      {1234.5, 2, "1" + G + "234,50"},
      {1234.5, 0, "1" + G + "235"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.5, 1, "0,5"},
      {1e6, 1, "1" + G + "000" + G + "000,0"},
      {3.14159, 3, "3,142"},
      {7, -2, "7"},
  };
  for (const auto& c : nombres) EXPECT_EQ(formaterNombre(c.valeur, c.decimales), c.attendu) << c.valeur;
  EXPECT_EQ(formaterNombre(1.005), "1,00");  // 1.005 is stored below the tie

  const std::vector<CasTexte> pourcentages = {
      {12.5, 1, "12,5\u00A0%"}, {12, 1, "12,0\u00A0%"}, {0.05, 1, "0,1\u00A0%"},
      {-0.04, 1, "0,0\u00A0%"}, {12345.678, 2, "12" + G + "345,68\u00A0%"},
  };
  for (const auto& c : pourcentages)
    EXPECT_EQ(formaterPourcentage(c.valeur, c.decimales), c.attendu) << c.valeur;
  // Left out, the number of decimals is one for a percentage, against two for formaterNombre.
  EXPECT_EQ(formaterPourcentage(33.333), "33,3\u00A0%");
}

TEST(Formats, FixeEtSimple) {
  EXPECT_EQ(formaterFixe(12.5, 2), "12.50");
  EXPECT_EQ(formaterFixe(-3, 2), "-3.00");
  EXPECT_EQ(formaterFixe(137.5, 2), "137.50");
  EXPECT_EQ(formaterNombreSimple(12.5), "12.5");
  EXPECT_EQ(formaterNombreSimple(12.0), "12");
  // The digits are those needed to read the same double back, so the sum does not show as 0.3.
  EXPECT_EQ(formaterNombreSimple(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(formaterNombreSimple(-0.0), "0");
  EXPECT_EQ(formaterNombreSimple(1e6), "1000000");
}

// Non-finite values still carry their unit, and only the infinities show a sign.
TEST(Formats, NonFinis) {
  EXPECT_EQ(formaterMontant(std::numeric_limits<double>::quiet_NaN()), "NaN" + E);
  EXPECT_EQ(formaterNombre(-std::numeric_limits<double>::infinity()), "-∞");
  EXPECT_EQ(formaterPourcentage(std::numeric_limits<double>::infinity()), "∞\u00A0%");
}

// The page reads typed numbers by the same table (ui/src/ui/nombreSaisi.test.ts): one rule.
TEST(LireNombreFrancais, TableDeCasPartageeAvecLaPage) {
  std::ifstream f(MEROVAK_SOURCE_DIR "/ui/src/ui/nombresFrancais.cas.json");
  // Stops the test here, since parsing an unopened file would throw and hide the real cause.
  ASSERT_TRUE(f) << "table of cases not found";
  const auto cas = nlohmann::json::parse(f);
  // An empty table would run no check and pass.
  ASSERT_FALSE(cas.empty());
  for (const auto& c : cas) {
    const std::string texte = c.at("texte");
    const auto lu = lireNombreFrancais(texte);
    // A null "valeur" marks a text that must be refused, which differs from one that reads as 0.
    const std::optional<double> attendu =
        c.at("valeur").is_null() ? std::nullopt : std::optional(c.at("valeur").get<double>());
    EXPECT_EQ(lu, attendu) << texte << " : " << c.at("pourquoi");
  }
}

}  // namespace
}  // namespace merovak
