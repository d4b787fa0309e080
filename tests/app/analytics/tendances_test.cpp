// The trends: global figures, per-work-package statistics, breakdowns, with figures computed by hand.
#include "app/analytics/tendances.hpp"

#include <gtest/gtest.h>

#include "app/analytics/tableau_de_bord.hpp"
#include "app/pricing/lignes.hpp"
#include "app/pricing/totaux.hpp"
#include "tests/app/analytics/devis_exemples.hpp"

namespace merovak::analytics {
namespace {

using namespace test;
using S = StatutDevis;

// Runs the trend calculations on hand-built quotes and compares them with figures worked out on
// paper. The global figures, the statistics per work package and the breakdowns are first tested
// through their own functions, mostly with sansMarges() so that a line's price is also its selling
// price. One test uses the default markups instead and takes its expected values from the pricing
// functions and the dashboard, to show that the three agree. Ages count back from kMaintenant, so
// the 30-day windows do not move with the clock.
Devis facture(std::vector<LigneDevis> lignes, std::optional<double> ecart, std::optional<double> prixFacture = 1000) {
  Devis d = devis(S::facture, std::move(lignes));
  d.ecart_prix_pct = ecart;
  d.prix_facture_ht = prixFacture;
  return d;
}

// Acceptance is accepted plus invoiced quotes over those out of draft: in the second case 2 ÷ 4 =
// 50 %. Its volume is 100 × 2 + 50 = 250, and both won lines have a 20 % margin; the refused line,
// with a cost of 0, would pull that mean up if it counted. The global gap needs no invoiced price:
// −3 is kept although that quote has none.
TEST(Tendances, ChiffresGlobaux) {
  struct Cas {
    const char* nom;
    std::vector<Devis> devis;
    ComptesStatuts statuts;
    double acceptance, volume, marge, ecart;
  };
  LigneDevis lot = ligne({}, 0);
  lot.type_ligne = TypeLigne::section;
  LigneDevis regroupement = ligne("o1", 100, 1, 80);
  // The parent ids build a three-level tree: section, grouping line, phase. Adding the phase's 60
  // to the grouping line's 100 would give 160 instead of the expected 100.
  regroupement.ligne_parent_id = lot.id;
  LigneDevis phase = ligne("o1", 60);
  phase.ligne_parent_id = regroupement.id;
  const Cas cas[] = {
      {"que des brouillons", {devis(S::brouillon, {ligne("o1", 100, 2, 50)}), devis(S::brouillon, {ligne("o1", 80)})},
       {2, 0, 0, 0, 0}, 0, 0, 0, 0},
      {"volume et marges des gagnés seulement",
       {devis(S::accepte, {ligne("o1", 100, 2, 80)}), facture({ligne({}, 50, 1, 40)}, 5),
        devis(S::refuse, {ligne("o1", 200, 1, 0)}), devis(S::envoye, {ligne("o1", 300)})},
       {0, 1, 1, 1, 1}, 50, 250, 20, 5},
      {"écart des facturés qui en ont un", {facture({ligne({}, 10)}, {}), facture({ligne({}, 10)}, -3, {})},
       {0, 0, 0, 0, 2}, 100, 20, 0, -3},
      // A phase's price is already in its grouping line's: counted once.
      {"lot et phase hors volume", {devis(S::accepte, {lot, regroupement, phase})}, {0, 0, 1, 0, 0}, 100, 100, 20, 0},
      {"acceptation arrondie", {devis(S::accepte, {}), devis(S::envoye, {}), devis(S::refuse, {})},
       {0, 1, 1, 1, 0}, 33.33, 0, 0, 0},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const auto g = statistiquesGlobales(c.devis, sansMarges());
    EXPECT_EQ(g.statuts, c.statuts);
    EXPECT_DOUBLE_EQ(g.acceptance_rate, c.acceptance);
    EXPECT_DOUBLE_EQ(g.volume, c.volume);
    EXPECT_DOUBLE_EQ(g.marge_moyenne, c.marge);
    EXPECT_DOUBLE_EQ(g.ecart_moyen, c.ecart);
  }
}

// Lines as the pricing stores them (unit price = direct cost, the selling price in the decomposition)
// under the company's markups: every selling figure of the trends is a selling figure, and the volume
// is the dashboard's for the same won quotes.
TEST(Tendances, ChiffresDeVenteCommeLeTableauDeBord) {
  const Parametres p;  // default markups: K = 1.39
  // Builds a line from a manual direct cost alone and lets the pricing fill in the rest. The unit
  // price of 0 passed to ligne() is replaced by rechiffrerLigne, which also sets the unit cost
  // that the margin loop below dereferences.
  auto chiffree = [&](const char* ouvrage, double ds, double quantite) {
    LigneDevis l = ligne(std::string(ouvrage), 0, quantite);
    l.manuel_ds = DebourseSecManuel{ds, 0, 0, std::nullopt};
    return pricing::rechiffrerLigne(l, {}, p);
  };
  Devis a = devis(S::accepte, {chiffree("o1", 100, 2), chiffree("o2", 50, 1)});
  a.region = Region::IleDeFrance;
  Devis b = devis(S::accepte, {chiffree("o1", 100, 1)});
  // The discount and the different quantities make the two quotes differ, so an agreement between
  // trends, dashboard and pricing is not a matter of identical lines.
  b.remise_globale_pct = 10;
  b.region = Region::IleDeFrance;
  const std::vector<Devis> liste = {a, b};
  ASSERT_DOUBLE_EQ(liste[0].lignes[0].prix_unitaire_ht, 100) << "the stored unit price is the direct cost";

  const auto t = tendances(liste, p, kMaintenant);
  const auto tableau = tableauDeBord(liste, p, {});
  EXPECT_DOUBLE_EQ(t.global.volume, tableau.volume_devis);
  EXPECT_DOUBLE_EQ(t.global.volume, pricing::totauxDevis(a, {}, p).total_vente_ht + pricing::totauxDevis(b, {}, p).total_vente_ht);
  // Each line's selling price, as the client reads it, and its margin on it.
  std::vector<double> prix, montants, marges;
  // The order of this walk matters for the indexes used below: prix[0] is o1 in a, prix[1] is o2
  // in a and prix[2] is o1 in b.
  for (const Devis& d : liste)
    for (const auto& l : d.lignes) {
      prix.push_back(pricing::prixVenteUnitaire(l, d, p));
      montants.push_back(prix.back() * l.quantite);
      marges.push_back((prix.back() - *l.cout_unitaire_ht) / prix.back() * 100);
    }
  ASSERT_GT(prix[0], 130) << "a selling price, not the direct cost of 100";
  // A plain mean over the lines, without weighting by quantity or amount, rounded to two decimals.
  EXPECT_DOUBLE_EQ(t.global.marge_moyenne, r2(moyenne(marges)));
  EXPECT_GT(t.global.marge_moyenne, 25);
  ASSERT_FALSE(t.ouvrages.empty());
  // o1 has two lines and o2 one, so o1 is sorted first.
  EXPECT_EQ(t.ouvrages[0].ouvrage_id, "o1");
  EXPECT_DOUBLE_EQ(t.ouvrages[0].prix_moyen, r2((prix[0] + prix[2]) / 2));
  ASSERT_EQ(t.parRegion.size(), 1u);
  // A breakdown averages line amounts, price times quantity, whereas prix_moyen of a work package
  // above averages unit prices.
  EXPECT_DOUBLE_EQ(t.parRegion[0].prix_moyen, r2(moyenne(montants)));
  EXPECT_DOUBLE_EQ(t.parRegion[0].marge_moyenne, r2(moyenne(marges)));
}

TEST(Tendances, QueDesBrouillons) {
  const auto t = tendances({devis(S::brouillon, {ligne("o1", 100)}), devis(S::brouillon, {ligne("o1", 120)})},
                           sansMarges(), kMaintenant);
  EXPECT_EQ(t.global.volume, 0);
  EXPECT_EQ(t.global.acceptance_rate, 0);
  EXPECT_EQ(t.global.ecart_moyen, 0);
  EXPECT_TRUE(t.ouvrages.empty());
  EXPECT_TRUE(t.parRegion.empty());
  EXPECT_TRUE(t.insights.empty());
}

TEST(Tendances, StatistiquesParOuvrage) {
  struct Attendu {
    // Counts lines, not quotes: the first case has two quotes and expects 3.
    std::int64_t count;
    double moyen, min, max, median, acceptance, marge, ecart, evolution;
  };
  struct Cas {
    const char* nom;
    std::vector<Devis> devis;
    Attendu attendu;
  };
  // A gap without an invoiced price. If it were counted, the mean in its case would be (12 + 12 +
  // 6) ÷ 3 = 10 instead of 12.
  Devis sansPrixFacture = facture({ligne("o1", 100)}, 6, {});
  // The change over 30 days compares the mean price of the last 30 days with that of the 30 days
  // before: (100 − 80) ÷ 80 = 25 %. The price of 500 from 70 days ago is outside both windows but
  // still counts in the mean, 680 ÷ 3 = 226.67. With no price in the earlier window the change is
  // 0. In the last case one line out of three gives a margin: the second has no cost, and the
  // third has a price of 0, which cannot be divided by.
  const Cas cas[] = {
      // Sent once, accepted once: 1 ÷ 2, not 1 ÷ 3.
      {"deux lignes d'un devis envoyé",
       {devis(S::envoye, {ligne("o1", 100), ligne("o1", 120)}), devis(S::accepte, {ligne("o1", 110)})},
       {3, 110, 100, 120, 110, 50, 0, 0, 0}},
      {"prix de 100 à 10 jours et 80 à 40 jours",
       {devis(S::envoye, {ligne("o1", 100)}, 10), devis(S::envoye, {ligne("o1", 80)}, 40),
        devis(S::envoye, {ligne("o1", 500)}, 70)},
       {3, 226.67, 80, 500, 100, 0, 0, 0, 25}},
      {"sans prix du mois précédent", {devis(S::envoye, {ligne("o1", 100)}, 10), devis(S::refuse, {ligne("o1", 50)}, 70)},
       {2, 75, 50, 100, 75, 0, 0, 0, 0}},
      {"brouillons et lignes libres ignorés",
       {devis(S::brouillon, {ligne("o1", 999)}), devis(S::refuse, {ligne({}, 50), ligne("o1", 100)})},
       {1, 100, 100, 100, 100, 0, 0, 0, 0}},
      // The gap once per line, only with an invoiced price.
      {"écart des lignes facturées", {facture({ligne("o1", 100), ligne("o1", 100)}, 12), sansPrixFacture},
       {3, 100, 100, 100, 100, 100, 0, 12, 0}},
      {"marge des lignes avec coût et prix",
       {devis(S::envoye, {ligne("o1", 100, 1, 75), ligne("o1", 200), ligne("o1", 0, 1, 10)})},
       {3, 100, 0, 200, 100, 0, 25, 0, 0}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const auto liste = statistiquesOuvrages(c.devis, sansMarges(), kMaintenant);
    // Drafts and free lines must not create an entry of their own, so each case leaves o1 alone in
    // the list.
    ASSERT_EQ(liste.size(), 1u);
    const auto& o = liste[0];
    const auto& a = c.attendu;
    EXPECT_EQ(o.ouvrage_id, "o1");
    EXPECT_EQ(o.count_devis, a.count);
    EXPECT_DOUBLE_EQ(o.prix_moyen, a.moyen);
    EXPECT_DOUBLE_EQ(o.prix_min, a.min);
    EXPECT_DOUBLE_EQ(o.prix_max, a.max);
    EXPECT_DOUBLE_EQ(o.prix_median, a.median);
    EXPECT_DOUBLE_EQ(o.acceptance_rate, a.acceptance);
    EXPECT_DOUBLE_EQ(o.marge_moyenne, a.marge);
    EXPECT_DOUBLE_EQ(o.ecart_moyen, a.ecart);
    EXPECT_DOUBLE_EQ(o.evolution_30j_pct, a.evolution);
  }
}

// The three work packages have two lines each, so the sort by count cannot separate them and the
// order of first use shows through. The name comes from the line's snapshot when there is one, the
// first one met winning ("Chape" over "Autre nom"), and otherwise from the line's designation.
TEST(Tendances, OuvragesTriesEtNommes) {
  LigneDevis chape = ligne("o2", 30);
  chape.ouvrage_snapshot = Ouvrage{};
  chape.ouvrage_snapshot->nom = "Chape";
  LigneDevis autreNom = ligne("o2", 40);
  autreNom.ouvrage_snapshot = Ouvrage{};
  autreNom.ouvrage_snapshot->nom = "Autre nom";
  const Devis ancien = devis(S::envoye, {ligne("o1", 10)}, 20);
  const Devis recent = devis(S::envoye, {chape, autreNom, ligne("o1", 12), ligne("o3", 5), ligne("o3", 6)}, 2);
  const auto liste = statistiquesOuvrages({ancien, recent}, sansMarges(), kMaintenant);
  ASSERT_EQ(liste.size(), 3u);
  // Ties keep the order of first use.
  EXPECT_EQ(liste[0].ouvrage_id, "o1");
  EXPECT_EQ(liste[0].nom, "Ligne o1");
  EXPECT_EQ(liste[0].derniere_utilisation, *recent.date_envoi);
  EXPECT_EQ(liste[1].nom, "Chape");
  EXPECT_EQ(liste[2].ouvrage_id, "o3");
}

// Bretagne has line amounts of 200, 50 and 300: mean 183.33, median 200. One of its two quotes is
// won, 50 %, and its margins of 50 and 20 average 35, the free line having no cost. A quote
// without a value on the chosen axis is left out of that breakdown, and the draft is left out of
// all three.
TEST(Tendances, Repartitions) {
  Devis bretagneGagne = devis(S::accepte, {ligne("o1", 100, 2, 50), ligne({}, 50)});
  bretagneGagne.region = Region::Bretagne;
  bretagneGagne.type_client = TypeClient::particulier;
  Devis bretagnePerdu = devis(S::refuse, {ligne("o1", 300, 1, 240)});
  bretagnePerdu.region = Region::Bretagne;
  Devis occitanie = devis(S::envoye, {ligne({}, 10, 3)});
  occitanie.region = Region::Occitanie;
  occitanie.saison = Saison::ete;
  Devis sansRegion = devis(S::accepte, {ligne({}, 1000)});
  Devis brouillon = devis(S::brouillon, {ligne({}, 1000)});
  brouillon.region = Region::Corse;
  brouillon.saison = Saison::hiver;
  const std::vector<Devis> liste{occitanie, bretagneGagne, sansRegion, bretagnePerdu, brouillon};

  struct Cas {
    AxeRepartition axe;
    std::vector<Repartition> attendu;
  };
  const Cas cas[] = {
      {AxeRepartition::region,
       {{"Bretagne", 2, 183.33, 200, 50, 35}, {"Occitanie", 1, 30, 30, 0, 0}}},
      {AxeRepartition::segment, {{"particulier", 1, 125, 125, 100, 50}}},
      {AxeRepartition::saison, {{"ete", 1, 30, 30, 0, 0}}},
  };
  for (const auto& c : cas) {
    const auto r = repartition(liste, sansMarges(), c.axe);
    // The sizes must match before the loop indexes both lists.
    ASSERT_EQ(r.size(), c.attendu.size()) << static_cast<int>(c.axe);
    for (std::size_t i = 0; i < r.size(); ++i) {
      SCOPED_TRACE(c.attendu[i].cle);
      EXPECT_EQ(r[i].cle, c.attendu[i].cle);
      EXPECT_EQ(r[i].count, c.attendu[i].count);
      EXPECT_DOUBLE_EQ(r[i].prix_moyen, c.attendu[i].prix_moyen);
      EXPECT_DOUBLE_EQ(r[i].prix_median, c.attendu[i].prix_median);
      EXPECT_DOUBLE_EQ(r[i].acceptance_rate, c.attendu[i].acceptance_rate);
      EXPECT_DOUBLE_EQ(r[i].marge_moyenne, c.attendu[i].marge_moyenne);
    }
  }
}

// Empty input gives 0 rather than a division by zero. The median sorts its values first, and an
// even count takes the mean of the middle two: 2 and 3 give 2.5.
TEST(Tendances, Mesures) {
  EXPECT_EQ(mediane({}), 0);
  EXPECT_EQ(mediane({3, 1, 2}), 2);
  EXPECT_EQ(mediane({4, 1, 3, 2}), 2.5);
  EXPECT_EQ(moyenne({}), 0);
  // 0.125 has an exact binary form, so this is a true half and not a rounding accident. Going up
  // means towards plus infinity, which is why −0.125 becomes −0.12 on the next line.
  EXPECT_EQ(r2(0.125), 0.13);  // halves go up
  EXPECT_EQ(r2(-0.125), -0.12);
}

}  // namespace
}  // namespace merovak::analytics
