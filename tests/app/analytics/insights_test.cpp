// The insight rules, each with its threshold and its text, and their order.
#include "app/analytics/insights.hpp"

#include <gtest/gtest.h>

#include "app/analytics/tendances.hpp"
#include "tests/app/analytics/devis_exemples.hpp"

namespace merovak::analytics {
namespace {

using namespace test;
using S = StatutDevis;
using N = NiveauInsight;

// A line of o1 with a 30 % margin, so that the margin rule stays quiet.
LigneDevis o1(double prix) { return ligne("o1", prix, 1, prix * 0.7); }

// Goes through devis() n times, so each quote gets its own id. Their line costs 70 for a price of
// 100, a 30 % margin, well above the 15 where the low-margin rule starts. Left without a work
// package the line is a free one, so the global acceptance is what the rules can still speak
// about.
std::vector<Devis> repetes(S statut, int n, std::optional<std::string> ouvrage = {}) {
  std::vector<Devis> liste;
  for (int i = 0; i < n; ++i) liste.push_back(devis(statut, {ligne(ouvrage, 100, 1, 70)}));
  return liste;
}

// Copies the parts one after the other, keeping their order; the elements of an initializer_list
// are const and cannot be moved out.
std::vector<Devis> joindre(std::initializer_list<std::vector<Devis>> parties) {
  std::vector<Devis> tout;
  for (const auto& p : parties) tout.insert(tout.end(), p.begin(), p.end());
  return tout;
}

// The gap is given, not worked out from the two prices. The invoiced price is set because a work
// package's gap is taken from quotes that have one.
Devis facture(double ecart) {
  Devis d = devis(S::facture, {o1(100)});
  d.prix_facture_ht = 1000;
  d.ecart_prix_pct = ecart;
  return d;
}

// The whole list of insights is compared, so a case fails on an extra insight as much as on a
// missing one, and an empty list checks that the rules stay silent. The cases named "pile" sit
// exactly on a threshold, where nothing is reported.
TEST(Insights, Regles) {
  struct Cas {
    const char* nom;
    std::vector<Devis> devis;
    std::vector<Insight> attendu;
  };
  const std::string fin = " devis. Envisagez de réviser le prix ou de réduire les coûts d'achat.";
  // Worked figures: margins of 10 and 15 average 12.5; (4 × 100 + 150) ÷ 5 gives the mean price
  // 110; gaps of 12 and 8.5 average 10.25, written 10,3; one invoiced quote out of six is 16.67 %,
  // written 17. Four quotes out of draft give no global insight while five do, so the last case
  // fails if its three drafts are counted.
  const Cas cas[] = {
      {"marge basse", {devis(S::envoye, {ligne("o1", 100, 1, 90), ligne("o1", 200, 1, 170)})},
       {{N::attention, "Marge basse sur \"Ligne o1\"", "Marge moyenne 12,5\u00A0% sur 2" + fin}}},
      {"marge basse sur une seule ligne", {devis(S::envoye, {ligne("o1", 100, 1, 95)})}, {}},
      {"marge de 15 pile", {devis(S::envoye, {ligne("o1", 100, 1, 85), ligne("o1", 100, 1, 85)})}, {}},
      {"prix en baisse",
       {devis(S::envoye, {o1(90)}, 10), devis(S::envoye, {o1(100)}, 40), devis(S::envoye, {o1(100)}, 45)},
       {{N::attention, "Prix en baisse sur \"Ligne o1\"", "-10,0\u00A0% sur 30j vs mois précédent. Pression concurrentielle ?"}}},
      {"baisse de 5 pile", {devis(S::envoye, {o1(95)}, 10), devis(S::envoye, {o1(100)}, 40), devis(S::envoye, {o1(100)}, 45)},
       {}},
      // One accepted out of five: 20 % on o1 and globally.
      {"faible acceptation",
       {devis(S::accepte, {o1(100)}), devis(S::refuse, {o1(100)}), devis(S::refuse, {o1(100)}),
        devis(S::refuse, {o1(100)}), devis(S::refuse, {o1(150)})},
       {{N::critique, "Faible acceptation sur \"Ligne o1\"",
         "Taux d'acceptation 20\u00A0%. Le prix moyen 110€ est peut-être trop haut."},
        {N::critique, "Taux d’acceptation global faible",
         "20\u00A0% de vos devis sont acceptés. Étudiez les refusés pour identifier les blocages prix."}}},
      {"écart devis/réel", {facture(12), facture(8.5)},
       {{N::info, "Écart prix devis vs réel sur \"Ligne o1\"",
         "Écart moyen 10,3\u00A0% entre devis et facture. Affinez l'estimation initiale."}}},
      {"écart négatif", {facture(-12)},
       {{N::info, "Écart prix devis vs réel sur \"Ligne o1\"",
         "Écart moyen -12,0\u00A0% entre devis et facture. Affinez l'estimation initiale."}}},
      {"écart de 10 pile", {facture(10)}, {}},
      {"quatre envoyés et un refusé", joindre({repetes(S::envoye, 4), repetes(S::refuse, 1)}),
       {{N::critique, "Taux d’acceptation global faible",
         "0\u00A0% de vos devis sont acceptés. Étudiez les refusés pour identifier les blocages prix."}}},
      {"quatre facturés seuls", repetes(S::facture, 4), {}},
      {"cinq envoyés et un facturé", joindre({repetes(S::envoye, 5), repetes(S::facture, 1)}),
       {{N::critique, "Taux d’acceptation global faible",
         "17\u00A0% de vos devis sont acceptés. Étudiez les refusés pour identifier les blocages prix."}}},
      {"acceptation élevée", repetes(S::accepte, 5),
       {{N::info, "Taux d’acceptation élevé",
         "100\u00A0% acceptés — vous laissez peut-être de la marge sur la table. Testez des prix plus élevés."}}},
      {"40 % pile", joindre({repetes(S::accepte, 2), repetes(S::refuse, 3)}), {}},
      {"80 % pile", joindre({repetes(S::accepte, 4), repetes(S::refuse, 1)}), {}},
      {"brouillons hors compte", joindre({repetes(S::envoye, 4), repetes(S::brouillon, 3)}), {}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // The fixed now keeps the ages of 10, 40 and 45 days in the same 30-day windows whatever day
    // the test runs.
    EXPECT_EQ(tendances(c.devis, sansMarges(), kMaintenant).insights, c.attendu);
  }
}

TEST(Insights, OrdreDesReglesPuisDesOuvrages) {
  // o2 has three lines and o1 two, both at 5 % margin; o2's price fell from 120 to 100.
  const auto faible = [](const char* ouvrage, double prix) { return ligne(ouvrage, prix, 1, prix * 0.95); };
  // Three quotes are too few for the acceptance rules. o1 comes first in this list, yet o2 must
  // lead the insights because it has more lines.
  const std::vector<Devis> liste{
      devis(S::envoye, {faible("o1", 100), faible("o1", 100)}),
      devis(S::envoye, {faible("o2", 100)}),
      devis(S::envoye, {faible("o2", 120), faible("o2", 120)}, 40),
  };
  const auto r = tendances(liste, sansMarges(), kMaintenant).insights;
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].title, "Marge basse sur \"Ligne o2\"");
  // substr counts bytes: the no-break space takes two in UTF-8, so 30 bytes end right after "dev".
  EXPECT_EQ(r[0].detail.substr(0, 30), "Marge moyenne 5,0\u00A0% sur 3 dev");
  EXPECT_EQ(r[1].title, "Marge basse sur \"Ligne o1\"");
  EXPECT_EQ(r[2].title, "Prix en baisse sur \"Ligne o2\"");
  // (100 − 120) ÷ 120 = −16.67 %, written with one decimal.
  EXPECT_EQ(r[2].detail, "-16,7\u00A0% sur 30j vs mois précédent. Pression concurrentielle ?");
}

}  // namespace
}  // namespace merovak::analytics
