/*
 * Checks the preview of the default rates, with one table row per set of four percentages. Each
 * row fills a fresh Parametres, then compares K as text, the selling price of 100 € of direct cost
 * and that price as text.
 */
#include "app/pricing/apercu.hpp"

#include <gtest/gtest.h>

namespace merovak::pricing {
namespace {

struct CasApercu {
  double fc, fop, fg, ba;
  const char* coefficient;
  double prixVente;
  const char* exemple;
  const char* pourquoi;
};

// K is shown as French readers write it, with a decimal comma.
TEST(ApercuParametres, CoefficientEtExemplePour100Euros) {
  const CasApercu cas[] = {
      {12, 4, 8, 12, "1,390", 138.88, "138,88\u00a0€", "1.24 × 1.12 = 1.3888: K rounded to 1.39, shown with three decimals"},
      {10, 3, 8, 12, "1,360", 135.52, "135,52\u00a0€", "1.21 × 1.12 = 1.3552 rounds up to 1.36"},
      {0, 0, 0, 0, "1,000", 100, "100,00\u00a0€", "no markup: the price is the direct cost"},
      {12.5, 0, 0, 0, "1,130", 112.5, "112,50\u00a0€", "K 1.125 rounds to 1.13; the 100 € example keeps the cents"},
  };
  for (const auto& c : cas) {
    Parametres p;
    p.frais_chantier_pct_defaut = c.fc;
    p.frais_operation_pct_defaut = c.fop;
    p.frais_generaux_pct_defaut = c.fg;
    p.benefice_aleas_pct_defaut = c.ba;
    const auto a = apercuParametres(p);
    EXPECT_EQ(a.coefficient, c.coefficient) << c.pourquoi;
    // The price comes from the unrounded rates: 12.5 % gives 112.50, while the shown 1.130 would
    // give 113.
    EXPECT_DOUBLE_EQ(a.prix_vente_ht, c.prixVente) << c.pourquoi;
    EXPECT_EQ(a.exemple, c.exemple) << c.pourquoi;
  }
}

}  // namespace
}  // namespace merovak::pricing
