/*
 * Checks how a machine's unit cost is worked out, either from monthly depreciation spread over
 * days and rotations or from a fixed price, then scaled by site conditions. Small builders supply
 * an owned truck, a rented crane and a set of conditions, so that a case names just what it
 * varies. Tables drive the cost and distance functions; the later tests cover the display text,
 * the conditions offered per family and the defaults of enginVide(), on which the truck's expected
 * costs rest.
 */
#include "app/pricing/engins.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/app/pricing/fixtures.hpp"

namespace merovak::pricing {
namespace {

using test::_;

// Keeps the 22 working days and 8 rotations a day of enginVide(), so the base cost is 2200 / (22 ×
// 8) = 12.5 per rotation. Changing those defaults moves the expected values below.
Engin camionPropre(double coutUnitaire = 0) {
  Engin e = enginVide();
  e.nom = "Camion benne";
  e.amortissement_mensuel_ht = 2200;
  e.cout_unitaire_ht = coutUnitaire;
  return e;
}

// Starts from a plain Engin, not enginVide(), so ownership, family, billing mode and unit are set
// here.
Engin grueLouee() {
  Engin e;
  e.nom = "Grue mobile";
  e.propriete = Propriete::location;
  e.famille = FamilleEngin::levage;
  e.mode_facturation = ModeFacturation::jour;
  e.unite = "j";
  e.cout_unitaire_ht = 300;
  return e;
}

ConditionsEngin conditions(std::optional<double> km, std::optional<Accessibilite> acces,
                           std::optional<double> rotations) {
  ConditionsEngin c;
  c.distance_decharge_km = km;
  c.accessibilite = acces;
  c.rotations_jour_estimees = rotations;
  return c;
}

TEST(Engins, CoutUnitaireSurChantier) {
  struct Cas {
    const char* nom;
    Engin engin;
    std::optional<ConditionsEngin> conditions;
    double attendu;
  };
  // Same monthly amount under two billing modes: 1760 / 22 days = 80 a day, and 1760 / (22 × 8) =
  // 10 an hour.
  Engin horaire = enginVide();
  horaire.mode_facturation = ModeFacturation::heure;
  horaire.amortissement_mensuel_ht = 1760;
  Engin journalier = horaire;
  journalier.mode_facturation = ModeFacturation::jour;
  Engin sansRien = enginVide();
  Engin joursNuls = camionPropre();
  joursNuls.jours_ouvrables_mois = 0;
  Engin reference4 = camionPropre();
  reference4.rotations_jour_reference = 4;
  Engin camionLoue = camionPropre(90);
  camionLoue.propriete = Propriete::location;
  // For an owned truck a positive rotation estimate beats the fixed price: 2200 / (22 × 5) = 20
  // wins over 15. Without one, the fixed price stands before depreciation is tried. An estimate of
  // 0.5 is raised to 1, giving 2200 / 22 = 100. Distance scales the trucks and access the crane:
  // 300 × 1.25 = 375 when difficult, 300 × 1.1 = 330 when medium.
  const std::vector<Cas> cas = {
      {"camion amorti, ni prix ni estimation", camionPropre(), _, 12.5},
      {"camion amorti, 5 rotations estimées", camionPropre(), conditions(_, _, 5), 20},
      {"prix fixé battu par l'estimation", camionPropre(15), conditions(_, _, 5), 20},
      {"prix fixé sans estimation", camionPropre(15), _, 15},
      {"prix fixé, conditions sans rotations", camionPropre(15), conditions(_, Accessibilite::difficile, _),
       15},
      {"rotations de référence", reference4, _, 25},
      {"estimation nulle ignorée", camionPropre(), conditions(_, _, 0), 12.5},
      {"moins d'une rotation par jour comptée 1", camionPropre(), conditions(_, _, 0.5), 100},
      {"jours ouvrables nuls comptés 22", joursNuls, _, 12.5},
      {"camion à 50 km", camionPropre(), conditions(50, _, _), 25},
      {"camion à 10 km", camionPropre(), conditions(10, _, _), 12.5},
      {"camion à 25 km", camionPropre(15), conditions(25, _, _), 20.7},  // 15 × 1.38
      {"camion loué, l'estimation ne joue pas", camionLoue, conditions(_, _, 5), 90},
      {"grue louée difficile", grueLouee(), conditions(_, Accessibilite::difficile, _), 375},
      {"grue louée moyenne", grueLouee(), conditions(_, Accessibilite::moyenne, _), 330},
      {"grue louée facile", grueLouee(), conditions(_, Accessibilite::facile, _), 300},
      {"grue : la distance ne joue pas", grueLouee(), conditions(50, _, _), 300},
      {"horaire amorti", horaire, _, 10},
      {"journalier amorti", journalier, _, 80},
      {"ni amortissement ni prix", sansRien, _, 0},
  };
  for (const auto& c : cas) EXPECT_DOUBLE_EQ(coutUnitaireEngin(c.engin, c.conditions), c.attendu) << c.nom;
}

TEST(Engins, CoefficientDistance) {
  // From 10 to 50 km the expected values follow 1 + (km - 10) / 40, rounded to two decimals: 25 km
  // gives 1.375, so 1.38. Shorter, negative, absent, infinite and NaN distances all give the
  // neutral 1.
  const std::vector<std::pair<std::optional<double>, double>> cas = {
      {30, 1.5},         {50, 2},      {25, 1.38},
      {10, 1},           {10.4, 1.01}, {0, 1},
      {-20, 1},          {_, 1},       {std::numeric_limits<double>::infinity(), 1},
      {std::nan(""), 1},
  };
  for (const auto& [km, attendu] : cas) EXPECT_DOUBLE_EQ(coefficientDistance(km), attendu) << km.value_or(-1);
  EXPECT_DOUBLE_EQ(appliquerConditionsChantier(camionPropre(), 100, conditions(30, _, _)), 150);
  EXPECT_DOUBLE_EQ(appliquerConditionsChantier(camionPropre(), 100, _), 100);
}

TEST(Engins, TexteDuCout) {
  EXPECT_EQ(texteCoutEngin(camionPropre()), "12.5 €/rotation (entreprise)");
  // Both conditions combine: 5 rotations give 20, and 50 km doubles it to 40. The arrow appears
  // when conditions change the cost, so the easy-access crane below shows a single price.
  EXPECT_EQ(texteCoutEngin(camionPropre(), conditions(50, _, 5)), "12.5 → 40 €/rotation (entreprise)");
  EXPECT_EQ(texteCoutEngin(grueLouee(), conditions(_, Accessibilite::difficile, _)),
            "300 → 375 €/j (location)");
  EXPECT_EQ(texteCoutEngin(grueLouee(), conditions(_, Accessibilite::facile, _)), "300 €/j (location)");
}

TEST(Engins, FamillesEtEnginVide) {
  EXPECT_EQ(conditionsApplicables(FamilleEngin::camion), (std::vector<std::string>{"distance", "rotations"}));
  EXPECT_EQ(conditionsApplicables(FamilleEngin::levage), (std::vector<std::string>{"accessibilite"}));
  EXPECT_EQ(conditionsApplicables(FamilleEngin::engin_chantier), (std::vector<std::string>{"accessibilite"}));
  EXPECT_TRUE(conditionsApplicables(FamilleEngin::autre).empty());
  EXPECT_TRUE(estCamion(FamilleEngin::camion));
  EXPECT_FALSE(estLevageOuEnginChantier(FamilleEngin::camion));
  EXPECT_TRUE(estLevageOuEnginChantier(FamilleEngin::engin_chantier));

  const Engin e = enginVide();
  EXPECT_EQ(e.id, "");
  EXPECT_EQ(e.nom, "");
  EXPECT_EQ(e.propriete, Propriete::entreprise);
  EXPECT_EQ(e.famille, FamilleEngin::camion);
  EXPECT_EQ(e.mode_facturation, ModeFacturation::rotation);
  EXPECT_EQ(e.unite, "rotation");
  EXPECT_EQ(e.cout_unitaire_ht, 0);
  EXPECT_EQ(e.jours_ouvrables_mois, 22);
  EXPECT_EQ(e.rotations_jour_reference, 8);
  EXPECT_FALSE(e.amortissement_mensuel_ht);
  EXPECT_GT(e.cree_le, 1'700'000'000'000);
}

}  // namespace
}  // namespace merovak::pricing
