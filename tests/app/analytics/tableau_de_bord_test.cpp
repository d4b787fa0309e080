// The start page's figures: money sums over every quote through the pricing's totals, the five latest
// quotes, the status counts and the getting-started steps.
#include "app/analytics/tableau_de_bord.hpp"

#include <gtest/gtest.h>

#include "app/pricing/totaux.hpp"
#include "tests/app/analytics/devis_exemples.hpp"

namespace merovak::analytics {
namespace {

using namespace test;


// Feeds hand-built quotes, settings and catalogue counters to tableauDeBord, with no database
// involved, and checks the figures it returns. The tests go from an empty store to seven quotes of
// mixed status, then to real markups, where the expected sums come from pricing::totauxDevis
// instead of being written by hand. The last one runs the getting-started steps through a table of
// settings and counters.
TEST(TableauDeBord, SansDevis) {
  const auto t = tableauDeBord({}, Parametres{}, {});
  EXPECT_EQ(t.volume_devis, 0);
  EXPECT_EQ(t.marge_brute, 0);
  EXPECT_EQ(t.statuts, ComptesStatuts{});
  EXPECT_TRUE(t.derniers_devis.empty());
  EXPECT_EQ(t.premiers_pas, PremiersPas{});
  EXPECT_EQ(t.premiers_pas.faits(), 0);
}

TEST(TableauDeBord, SeptDevisDontUnRefuse) {
  // Quote i is worth 100 × i with no markups; their changes are out of order.
  const StatutDevis statuts[] = {StatutDevis::brouillon, StatutDevis::envoye,  StatutDevis::refuse,
                                 StatutDevis::accepte,   StatutDevis::facture, StatutDevis::envoye,
                                 StatutDevis::brouillon};
  // Ages are in days and all different, so the order of the latest quotes has no ties. The quotes
  // at index 3 and 1, six and seven days old, are the two that fall off the list of five.
  const int ages[] = {3, 7, 1, 6, 2, 5, 4};
  std::vector<Devis> liste;
  // The prices add up to 100 × (1 + 2 + … + 7) = 2800.
  for (int i = 0; i < 7; ++i) liste.push_back(devis(statuts[i], {ligne("o1", 100.0 * (i + 1))}, ages[i]));

  const auto t = tableauDeBord(liste, sansMarges(), {});
  EXPECT_EQ(t.volume_devis, 2800);  // the refused 300 included
  EXPECT_EQ(t.marge_brute, 0);
  EXPECT_EQ(t.nb_devis, 7);
  // The counts run draft, sent, accepted, refused, invoiced.
  EXPECT_EQ(t.statuts, (ComptesStatuts{2, 2, 1, 1, 1}));
  ASSERT_EQ(t.derniers_devis.size(), 5u);
  const int attendus[] = {2, 4, 0, 6, 5};  // ages 1, 2, 3, 4, 5 days
  for (int k = 0; k < 5; ++k) EXPECT_EQ(t.derniers_devis[k].id, liste[attendus[k]].id) << k;
  EXPECT_EQ(t.derniers_devis[0].statut, StatutDevis::refuse);
  EXPECT_EQ(t.derniers_devis[0].total_vente_ht, 300);
  EXPECT_EQ(t.derniers_devis[0].numero, liste[2].numero);
}

TEST(TableauDeBord, MontantsDesTotauxDuChiffrage) {
  // Company markups, one quote with its own markups and a discount: the figures are the pricing's.
  Devis a = devis(StatutDevis::accepte, {ligne("o1", 1234.56, 3), ligne({}, 99.99, 2)});
  Devis b = devis(StatutDevis::brouillon, {ligne("o2", 410.1)}, 2);
  b.remise_globale_pct = 5;
  // An engaged pricing gives the quote its own markups; the optional has to be filled before one
  // of its fields can be changed on the next line.
  b.pricing = ParametresMarge{};
  b.pricing->benefice_aleas_pct = 20;
  Parametres p;
  const auto ta = pricing::totauxDevis(a, {}, p), tb = pricing::totauxDevis(b, {}, p);
  // Without a positive margin the sums below could agree at zero and prove nothing.
  ASSERT_GT(ta.marge_brute_ht, 0);

  const auto t = tableauDeBord({a, b}, p, {});
  EXPECT_DOUBLE_EQ(t.volume_devis, ta.total_vente_ht + tb.total_vente_ht);
  EXPECT_DOUBLE_EQ(t.marge_brute, ta.marge_brute_ht + tb.marge_brute_ht);
  ASSERT_EQ(t.derniers_devis.size(), 2u);
  // b is two days old and a one day old, so b comes second.
  EXPECT_EQ(t.derniers_devis[1].total_vente_ht, tb.total_vente_ht);
  EXPECT_EQ(t.derniers_devis[1].marge_pct, tb.marge_pct);
}

// The settings step needs both a name that is not blank and an hourly rate above zero: a name of
// spaces and a tab fails, and so does a rate of 0. The work package and material steps follow
// their own counters, while machines and clients leave the steps untouched.
TEST(TableauDeBord, PremiersPas) {
  struct Cas {
    const char* nom;
    const char* entreprise;
    double taux;
    CompteursCatalogue catalogue;
    bool avecDevis;
    PremiersPas attendu;
  };
  const Cas cas[] = {
      {"rien de fait", "", 35, {}, false, {}},
      {"nom blanc", "  \t", 35, {}, false, {}},
      {"taux nul", "SARL Dupont", 0, {}, false, {}},
      {"paramètres faits", "SARL Dupont", 35, {}, false, {true, false, false, false}},
      {"matériaux sans ouvrage", "", 35, {0, 3, 0, 0, 0}, false, {false, true, false, false}},
      {"engins et clients ne comptent pas", "", 35, {0, 0, 2, 2, 2}, false, {}},
      {"tout fait", "SARL Dupont", 35, {1, 1, 0, 0, 0}, true, {true, true, true, true}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    Parametres p;
    p.nom_entreprise = c.entreprise;
    p.taux_horaire_moyen = c.taux;
    std::vector<Devis> liste;
    // A draft without lines is enough for the quote step.
    if (c.avecDevis) liste.push_back(devis(StatutDevis::brouillon, {}));
    const auto t = tableauDeBord(liste, p, c.catalogue);
    EXPECT_EQ(t.premiers_pas, c.attendu);
    EXPECT_EQ(t.nb_materiaux, c.catalogue.materiaux);
    EXPECT_EQ(t.nb_engins, c.catalogue.engins);
  }
}

}  // namespace
}  // namespace merovak::analytics
