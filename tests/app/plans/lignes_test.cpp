// Lines fed by plan measurements: sums per line, shared units, lines taken back by the user.
#include "app/plans/lignes.hpp"

#include <gtest/gtest.h>

namespace merovak::plans {
namespace {

// Checks how reconcilierLignes() carries plan measurements into quote lines. The builders make a
// measurement, a line and a plan from their few relevant fields. One table then pairs a plan and a
// starting line with the expected quantity, unit, driven flag and return value.
MesurePlan mesure(double quantite, UniteMesure unite, std::optional<std::string> ligne) {
  MesurePlan m;
  m.quantity = quantite;
  m.unit = unite;
  m.feeds_ligne_id = std::move(ligne);
  return m;
}

// The flag has three states: unset when nothing has been decided, true when measurements drive the
// line, false when the user took it back. False blocks any update.
LigneDevis ligne(std::string id, double quantite, std::string unite, std::optional<bool> pilotee = std::nullopt) {
  LigneDevis l;
  l.id = std::move(id);
  l.quantite = quantite;
  l.unite = std::move(unite);
  l.quantite_pilotee_par_plan = pilotee;
  return l;
}

Plan planAvec(std::vector<std::vector<MesurePlan>> pages) {
  Plan p;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    PagePlan page;
    // Page indexes are zero-based and follow the order of the outer list.
    page.index = static_cast<std::int64_t>(i);
    page.measurements = std::move(pages[i]);
    p.pages.push_back(std::move(page));
  }
  return p;
}

TEST(Alimentation, LignesSuiventLeursMesures) {
  struct Cas {
    const char* pourquoi;
    Plan plan;
    LigneDevis avant;
    bool change;
    double quantite;
    std::string unite;
    std::optional<bool> pilotee;
  };
  const auto m2 = UniteMesure::m2;
  // Matching measurements are added across pages and rounded to four decimals: 1.23456 + 1 gives
  // 2.2346. Mixing m and m² has no common unit, so the line keeps its old values.
  const Cas cas[] = {
      {"12 + 8 m² sur deux pages", planAvec({{mesure(12, m2, "l1")}, {mesure(8, m2, "l1")}}), ligne("l1", 1, "u"), true, 20,
       "m2", true},
      {"une troisième mesure en m laisse la ligne",
       planAvec({{mesure(12, m2, "l1"), mesure(8, m2, "l1"), mesure(3, UniteMesure::m, "l1")}}), ligne("l1", 20, "m2", true),
       false, 20, "m2", true},
      {"ligne reprise par l'utilisateur", planAvec({{mesure(12, m2, "l1")}}), ligne("l1", 4, "u", false), false, 4, "u", false},
      {"aucune mesure liée", planAvec({{mesure(12, m2, "autre")}}), ligne("l1", 4, "u"), false, 4, "u", std::nullopt},
      {"quatre décimales", planAvec({{mesure(1.23456, m2, "l1"), mesure(1, m2, "l1")}}), ligne("l1", 1, "u"), true, 2.2346,
       "m2", true},
      {"déjà à jour", planAvec({{mesure(20, m2, "l1")}}), ligne("l1", 20, "m2", true), false, 20, "m2", true},
      {"même total mais pas encore pilotée", planAvec({{mesure(20, m2, "l1")}}), ligne("l1", 20, "m2"), true, 20, "m2", true},
      {"quantité non finie ignorée dans la somme",
       planAvec({{mesure(5, m2, "l1"), mesure(std::numeric_limits<double>::infinity(), m2, "l1")}}), ligne("l1", 1, "u"), true,
       5, "m2", true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.pourquoi);
    std::vector<LigneDevis> lignes{c.avant, ligne("l2", 7, "ml")};
    // The result tells whether a line was modified. Setting the flag alone counts, even when
    // quantity and unit already match.
    EXPECT_EQ(reconcilierLignes(lignes, c.plan), c.change);
    EXPECT_DOUBLE_EQ(lignes[0].quantite, c.quantite);
    EXPECT_EQ(lignes[0].unite, c.unite);
    EXPECT_EQ(lignes[0].quantite_pilotee_par_plan, c.pilotee);
    EXPECT_EQ(lignes[1], ligne("l2", 7, "ml"));  // a line no measurement names is never touched
  }
}

}  // namespace
}  // namespace merovak::plans
