// One work package's monthly mean price and its acceptance by price band.
#include "app/analytics/detail_ouvrage.hpp"

#include <gtest/gtest.h>

#include "tests/app/analytics/devis_exemples.hpp"

namespace merovak::analytics {
namespace {

using namespace test;
using S = StatutDevis;

// Works on its own copy of the quote. An envoi of 0 means no sending date, which leaves the last
// change as the only date.
Devis date(Devis d, Horodatage envoi, Horodatage modification) {
  d.date_envoi = envoi ? std::optional(envoi) : std::nullopt;
  d.modifie_le = modification;
  return d;
}

TEST(DetailOuvrage, SerieMensuelle) {
  const Horodatage mars10 = midiLocal(2026, 3, 10), mars28 = midiLocal(2026, 3, 28);
  // A quote belongs to the month it was sent, or of its last change when it was never sent. The
  // invoiced one therefore counts in December although it changed in January, and the draft is
  // left out, so February has no point.
  const std::vector<Devis> liste{
      date(devis(S::envoye, {ligne("o1", 100), ligne("o1", 200), ligne("o2", 7)}), mars10, mars10),
      date(devis(S::accepte, {ligne("o1", 120), ligne("o1", 100.01)}), 0, mars28),  // no sending date
      // Sent in January, changed in May: January counts.
      date(devis(S::refuse, {ligne("o1", 50)}), midiLocal(2026, 1, 5), midiLocal(2026, 5, 2)),
      date(devis(S::brouillon, {ligne("o1", 999)}), 0, midiLocal(2026, 2, 14)),
      date(devis(S::facture, {ligne("o1", 80)}), midiLocal(2025, 12, 31), midiLocal(2026, 1, 2)),
  };
  // Months come in order, and the mean is taken over lines, not quotes: March has four o1 lines
  // from two quotes, the o2 line being ignored, and is rounded to cents.
  const std::vector<PointMensuel> attendu{
      {"2025-12", 80, 1},
      {"2026-01", 50, 1},
      {"2026-03", 130, 4},  // 520.01 ÷ 4 = 130.0025
  };
  EXPECT_EQ(serieMensuelle(liste, sansMarges(), "o1"), attendu);
  // An unknown package gives an empty series, not an error.
  EXPECT_TRUE(serieMensuelle(liste, sansMarges(), "inconnu").empty());
}

TEST(DetailOuvrage, TranchesDePrix) {
  struct Cas {
    const char* nom;
    std::vector<Devis> devis;
    std::vector<TranchePrix> attendu;
  };
  // The span from lowest to highest price is cut into five equal bands: 10 to 60 gives a width of
  // 10. A price on a boundary goes to the upper band, so 20 falls in 20–30, except the highest,
  // which stays in the last. Drafts are ignored, and fewer than two distinct prices give no bands.
  // Only a quote's first matching line counts; otherwise the 1000 would stretch the scale. In the
  // final case 2 won out of 3 gives 66.67.
  const Cas cas[] = {
      {"10, 20 et 60 : largeur 10, 60 dans la dernière",
       {devis(S::accepte, {ligne("o1", 10)}), devis(S::refuse, {ligne("o1", 20)}), devis(S::envoye, {ligne("o1", 60)})},
       {{"10€ – 20€", 1, 1, 0, 100},
        {"20€ – 30€", 1, 0, 1, 0},
        {"30€ – 40€", 0, 0, 0, 0},
        {"40€ – 50€", 0, 0, 0, 0},
        {"50€ – 60€", 1, 0, 0, 0}}},
      {"un seul devis décidé", {devis(S::envoye, {ligne("o1", 10)}), devis(S::brouillon, {ligne("o1", 60)})}, {}},
      {"un seul prix", {devis(S::envoye, {ligne("o1", 50)}), devis(S::refuse, {ligne("o1", 50)})}, {}},
      {"première ligne du devis",
       {devis(S::accepte, {ligne("o2", 5), ligne("o1", 10), ligne("o1", 1000)}), devis(S::refuse, {ligne("o1", 20)})},
       {{"10€ – 12€", 1, 1, 0, 100},
        {"12€ – 14€", 0, 0, 0, 0},
        {"14€ – 16€", 0, 0, 0, 0},
        {"16€ – 18€", 0, 0, 0, 0},
        {"18€ – 20€", 1, 0, 1, 0}}},
      // 3 × 0.2 is 0.6000000000000001 in doubles; invoiced counts as won.
      {"bornes à deux décimales",
       {devis(S::envoye, {ligne("o1", 0)}), devis(S::facture, {ligne("o1", 1)}), devis(S::refuse, {ligne("o1", 0.99)}),
        devis(S::accepte, {ligne("o1", 0.98)})},
       {{"0€ – 0.2€", 1, 0, 0, 0},
        {"0.2€ – 0.4€", 0, 0, 0, 0},
        {"0.4€ – 0.6€", 0, 0, 0, 0},
        {"0.6€ – 0.8€", 0, 0, 0, 0},
        {"0.8€ – 1€", 3, 2, 1, 66.67}}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(tranchesPrix(c.devis, sansMarges(), "o1"), c.attendu);
  }
}

// The client's price, not the direct cost: a line read at its decomposition's selling price, another
// through the quote's markups.
TEST(DetailOuvrage, PrixDeVente) {
  const Horodatage mars10 = midiLocal(2026, 3, 10);
  LigneDevis decomposee = ligne("o1", 100);
  decomposee.prix_decompose = PrixDecompose{};
  // This selling price replaces the line's 100, so the quote counts at 150.
  decomposee.prix_decompose->prix_vente_ht = 150;
  Devis avecMarge = date(devis(S::refuse, {ligne("o1", 100)}), mars10, mars10);
  avecMarge.pricing = ParametresMarge{};
  // The quote's own markup applies although the call passes sansMarges(): 100 plus 10 percent is
  // 110.
  avecMarge.pricing->frais_chantier_pct = 10;
  const std::vector<Devis> liste{date(devis(S::accepte, {decomposee}), mars10, mars10), avecMarge};
  // (150 + 110) ÷ 2 = 130; at direct cost both lines would be 100.
  EXPECT_EQ(serieMensuelle(liste, sansMarges(), "o1"), (std::vector<PointMensuel>{{"2026-03", 130, 2}}));
  const auto tranches = tranchesPrix(liste, sansMarges(), "o1");
  // The width is (150 − 110) ÷ 5 = 8. At direct cost the two prices would be equal and there would
  // be no band at all.
  ASSERT_EQ(tranches.size(), 5u);
  EXPECT_EQ(tranches.front().label, "110€ – 118€");
  EXPECT_EQ(tranches.back().label, "142€ – 150€");
}

}  // namespace
}  // namespace merovak::analytics
