/*
 * Checks how lines of a quote move and disappear: the up and down buttons, drag and drop, and the
 * removal of a branch. The functions take a list and return a new one, and the tests read the
 * result through `idsParOrdre`, so it is the `ordre` values that count and not the position in the
 * list. Moves stay among lines with the same parent. A refused move gives the same order back
 * instead of an error.
 */
#include "app/quotes/deplacement.hpp"

#include <gtest/gtest.h>

#include "app/quotes/phases.hpp"
#include "tests/app/quotes/lignes_fixture.hpp"

namespace merovak::test {

using quotes::Lignes;
using Ids = std::vector<std::string>;

// Two lots: L1 holds a sub-part s1 (with a line a) and a direct line b; L2 holds c and d.
Lignes deuxLots() {
  return {lot("L1", 1),        sousPartie("s1", "L1", 2), prix("a", "s1", 3), prix("b", "L1", 4),
          lot("L2", 5),        prix("c", "L2", 6),        prix("d", "L2", 7)};
}

TEST(Deplacement, BoutonsMonterDescendre) {
  struct Cas {
    const char* nom;
    const char* id;
    int sens;
    Ids attendu;
  };
  // A direction of 1 goes down and -1 goes up. Inside a lot the two neighbours swap their `ordre`:
  // b (4) and s1 (2) trade places, so a, which keeps 3, now sorts between them although it is
  // still a child of s1.
  const Cas cas[] = {
      {"le premier lot descend avec toute sa branche", "L1", 1, {"L2", "c", "d", "L1", "s1", "a", "b"}},
      {"le dernier lot remonte avec sa branche", "L2", -1, {"L2", "c", "d", "L1", "s1", "a", "b"}},
      {"une ligne échange son ordre avec sa voisine", "d", -1, {"L1", "s1", "a", "b", "L2", "d", "c"}},
      {"une ligne directe remonte au-dessus d'une sous-partie", "b", -1, {"L1", "b", "a", "s1", "L2", "c", "d"}},
      {"rien au début", "L1", -1, {"L1", "s1", "a", "b", "L2", "c", "d"}},
      {"rien à la fin", "d", 1, {"L1", "s1", "a", "b", "L2", "c", "d"}},
      {"rien pour une ligne inconnue", "zz", 1, {"L1", "s1", "a", "b", "L2", "c", "d"}},
  };
  for (const auto& c : cas) EXPECT_EQ(idsParOrdre(quotes::deplacerLigne(deuxLots(), c.id, c.sens)), c.attendu) << c.nom;
}

// With two equal values a plain swap would change nothing, so the move has to leave b strictly
// before a.
TEST(Deplacement, OrdresEgauxEntreFreres) {
  Lignes lignes = {lot("L", 1), prix("a", "L", 2), prix("b", "L", 2)};
  auto r = quotes::deplacerLigne(lignes, "b", -1);
  EXPECT_LT(trouver(r, "b").ordre, trouver(r, "a").ordre);
}

TEST(Deplacement, PeutMonterPeutDescendre) {
  struct Cas {
    const char* id;
    bool monter;
    bool descendre;
  };
  // The limits are those of the siblings, not of the whole list: s1 is the first child of L1 and a
  // is the sole child of s1, so neither can go up. An unknown id can go nowhere.
  const Cas cas[] = {{"L1", false, true}, {"L2", true, false}, {"s1", false, true},
                     {"b", true, false},  {"a", false, false}, {"zz", false, false}};
  const Lignes lignes = deuxLots();
  for (const auto& c : cas) {
    EXPECT_EQ(quotes::peutMonter(lignes, c.id), c.monter) << c.id;
    EXPECT_EQ(quotes::peutDescendre(lignes, c.id), c.descendre) << c.id;
  }
}

TEST(Deplacement, GlisserDeposer) {
  struct Cas {
    const char* nom;
    const char* deplacee;
    const char* cible;
    Ids attendu;
  };
  const Ids inchange = {"L1", "s1", "a", "b", "L2", "c", "d"};
  // Dropping works between siblings and places the line just before the target. Unlike the
  // buttons, it keeps a branch together in `ordre`: with b dropped on s1, a still follows s1.
  // Dropping s1 on b changes nothing, since it is already before it.
  const Cas cas[] = {
      {"sur une ligne d'un autre lot : rien", "d", "b", inchange},
      {"un lot sur une ligne : rien", "L2", "a", inchange},
      {"sur elle-même : rien", "c", "c", inchange},
      {"un lot avant un autre emporte sa branche", "L2", "L1", {"L2", "c", "d", "L1", "s1", "a", "b"}},
      {"une ligne avant sa sœur", "d", "c", {"L1", "s1", "a", "b", "L2", "d", "c"}},
      {"une ligne avant une sous-partie, qui garde sa branche", "b", "s1", {"L1", "b", "s1", "a", "L2", "c", "d"}},
      {"une sous-partie après glissement reste suivie de ses lignes", "s1", "b", {"L1", "s1", "a", "b", "L2", "c", "d"}},
  };
  for (const auto& c : cas) {
    auto r = quotes::deposerAvant(deuxLots(), c.deplacee, c.cible);
    EXPECT_EQ(idsParOrdre(r), c.attendu) << c.nom;
  }
}

TEST(Deplacement, GlisserSousUnParentReecritToutLOrdre) {
  // Siblings with gaps and a foreign line between them: the siblings close ranks where the first stood.
  Lignes lignes = {lot("L", 10), prix("a", "L", 20), lot("M", 25), prix("b", "L", 30), prix("m", "M", 40)};
  auto r = quotes::deposerAvant(lignes, "b", "a");
  EXPECT_EQ(idsParOrdre(r), (Ids{"L", "b", "a", "M", "m"}));
  // The values are rewritten from 1 without gaps, so L goes from 10 to 1 and m, the last of five,
  // from 40 to 5.
  EXPECT_EQ(trouver(r, "L").ordre, 1);
  EXPECT_EQ(trouver(r, "m").ordre, 5);
}

TEST(Deplacement, SupprimerUneBrancheEtSesRegroupements) {
  Lignes lignes = {lot("L", 1), prix("g", "L", 2), prix("ph1", "g", 3), prix("ph2", "g", 4), prix("h", "L", 5),
                   prix("ph3", "h", 6)};
  // g has two phases and h has one, so removing a single phase empties h but not g.
  lignes[1].est_ligne_regroupement = true;
  lignes[4].est_ligne_regroupement = true;
  struct Cas {
    const char* nom;
    const char* id;
    Ids restent;
    bool gGroupe;
    bool hGroupe;
  };
  const Cas cas[] = {
      {"la dernière phase enlève le drapeau", "ph3", {"L", "g", "ph1", "ph2", "h"}, true, false},
      {"une phase sur deux le laisse", "ph1", {"L", "g", "ph2", "h", "ph3"}, true, true},
      {"un lot part avec toute sa branche", "L", {}, false, false},
      {"un id inconnu ne supprime rien", "zz", {"L", "g", "ph1", "ph2", "h", "ph3"}, true, true},
  };
  for (const auto& c : cas) {
    // The removal comes first: the clean-up looks at which grouping lines still have children, so
    // run earlier it would still find the removed phase. A cleared flag is absent, not false,
    // hence the `has_value` checks below.
    auto r = quotes::nettoyerRegroupements(quotes::supprimerBranche(lignes, c.id));
    EXPECT_EQ(idsParOrdre(r), c.restent) << c.nom;
    // `trouver` dereferences its search result without a check, so it must not be called for g or
    // h once the whole lot is gone.
    if (c.restent.empty()) continue;
    EXPECT_EQ(trouver(r, "g").est_ligne_regroupement.has_value(), c.gGroupe) << c.nom;
    EXPECT_EQ(trouver(r, "h").est_ligne_regroupement.has_value(), c.hGroupe) << c.nom;
  }
}

}  // namespace merovak::test
