// Follow-up gaps and the fields stored with each save.
#include "app/quotes/suivi.hpp"

#include <gtest/gtest.h>

namespace merovak::quotes {
namespace {

// A gap is the difference from the planned figure, in percent of that figure: (10500 - 10000) /
// 10000 gives 5, and 12.5 hours against 10 give 25. A planned figure of zero gives no gap.
TEST(Suivi, EcartsStockesALaSauvegarde) {
  struct Cas {
    const char* nom;
    StatutDevis statut;
    std::optional<double> facture, heures, ecartPrixStocke;
    double vente, heuresPrevues;
    std::optional<double> prix, ecartHeures;
  };
  // The price gap is computed only for an invoiced quote, while a stored one passes through, as
  // 4.2 does. For rounding, (100 - 300) / 300 gives -66.67.
  const Cas cas[] = {
      {"facturé 10 500 sur 10 000", StatutDevis::facture, 10500, {}, {}, 10000, 0, 5, {}},
      {"même chiffres, accepté", StatutDevis::accepte, 10500, {}, {}, 10000, 0, {}, {}},
      {"sans prix facturé", StatutDevis::facture, {}, {}, {}, 10000, 0, {}, {}},
      {"vente nulle", StatutDevis::facture, 500, {}, {}, 0, 0, {}, {}},
      {"heures quel que soit le statut", StatutDevis::brouillon, {}, 12.5, {}, 0, 10, {}, 25},
      {"arrondi à deux décimales", StatutDevis::facture, 100, 1, {}, 300, 3, -66.67, -66.67},
      {"un écart stocké reste", StatutDevis::envoye, {}, {}, 4.2, 10000, 0, 4.2, {}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    Devis d;
    d.statut = c.statut;
    d.prix_facture_ht = c.facture;
    d.heures_reelles = c.heures;
    d.ecart_prix_pct = c.ecartPrixStocke;
    const auto r = champsSuivi(d, c.vente, c.heuresPrevues);
    EXPECT_EQ(r.ecart_prix_pct, c.prix);
    EXPECT_EQ(r.ecart_heures_pct, c.ecartHeures);
  }
}

TEST(Suivi, SaisonDeLaCreation) {
  Devis d;
  // The creation date is in milliseconds since the Unix epoch, not seconds.
  d.cree_le = 1'780'000'000'000;  // 28 May 2026
  EXPECT_EQ(champsSuivi(d, 0, 0).saison, Saison::printemps);
}

}  // namespace
}  // namespace merovak::quotes
