/*
 * Checks the cost of reusable tools, by year of life or by use, and the margin and text built on
 * it. The purchase price is divided by the lifetime or by the number of uses, and the modes
 * offered are those whose division is possible. One builder feeds both tests.
 */
#include "app/pricing/outils.hpp"

#include <gtest/gtest.h>

#include "tests/app/pricing/fixtures.hpp"

namespace merovak::pricing {
namespace {

using test::_;
constexpr auto kAnnuel = ModeCalculMateriel::amortissement_annuel;
constexpr auto kParUsage = ModeCalculMateriel::cout_par_utilisation;

MaterielReutilisable outil(double achat, std::optional<double> annees, std::optional<std::int64_t> usages) {
  MaterielReutilisable m;
  m.nom = "Bétonnière";
  m.cout_achat_ht = achat;
  m.duree_vie_annees = annees;
  m.nombre_utilisations = usages;
  return m;
}

TEST(Outils, ModesEtCouts) {
  struct Cas {
    MaterielReutilisable outil;
    std::optional<double> annuel, parUsage;
    std::vector<ModeCalculMateriel> modes;
  };
  // 1000 over 3 years gives 333.33 and over 7 uses 142.86. A zero or negative price, lifetime or
  // use count makes the mode unavailable.
  const std::vector<Cas> cas = {
      {outil(1000, 4, _), 250, _, {kAnnuel}},
      {outil(1000, _, 80), _, 12.5, {kParUsage}},
      {outil(1000, 3, 7), 333.33, 142.86, {kAnnuel, kParUsage}},
      {outil(0, 4, 80), _, _, {}},
      {outil(1000, 0, -2), _, _, {}},
      {outil(-1000, 4, 8), _, _, {}},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(amortissementAnnuel(c.outil), c.annuel);
    EXPECT_EQ(coutParUtilisation(c.outil), c.parUsage);
    EXPECT_EQ(modesCalculDisponibles(c.outil), c.modes);
    // The default is the first available mode, so yearly depreciation goes before cost per use
    // when both exist.
    EXPECT_EQ(modeCalculParDefaut(c.outil), c.modes.empty() ? std::nullopt : std::optional(c.modes.front()));
  }
}

TEST(Outils, MargeEtTexte) {
  const auto perceuse = outil(1000, 4, _);
  EXPECT_EQ(coutOutil(perceuse, kAnnuel, 10), 275);
  EXPECT_EQ(coutOutil(perceuse, kAnnuel), 250);
  EXPECT_EQ(coutOutil(perceuse, kParUsage, 10), std::nullopt);
  // The margin applies to the rounded cost. Starting from the unrounded 1000 / 3 would give
  // 366.67.
  EXPECT_EQ(coutOutil(outil(1000, 3, _), kAnnuel, 10), 366.66);  // 333.33 × 1.1 = 366.663
  // A margin of -100 % brings the cost to zero.
  EXPECT_EQ(coutOutil(perceuse, kAnnuel, -100), 0);

  EXPECT_EQ(texteCoutOutil(outil(500, 4, _), kAnnuel, 10), "137.50 €/an (marge 10 %)");
  EXPECT_EQ(texteCoutOutil(outil(1000, _, 80), kParUsage), "12.50 €/utilisation");
  // 12.5 × 1.125 = 14.0625 shows as 14.06. Amounts keep two decimals, while the margin drops
  // needless zeros.
  EXPECT_EQ(texteCoutOutil(outil(1000, _, 80), kParUsage, 12.5), "14.06 €/utilisation (marge 12.5 %)");
  EXPECT_EQ(texteCoutOutil(perceuse, kParUsage, 10), "Coût non calculable");

  EXPECT_EQ(libelleModeCalcul(kAnnuel), "Amortissement annuel");
  EXPECT_EQ(libelleModeCalcul(kParUsage), "Coût par utilisation");
  EXPECT_EQ(uniteModeCalcul(kAnnuel), "an");
  EXPECT_EQ(uniteModeCalcul(kParUsage), "u");
}

}  // namespace
}  // namespace merovak::pricing
