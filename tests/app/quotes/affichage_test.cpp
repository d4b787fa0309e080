/*
 * Checks how a flat list of quote lines becomes the tree on screen: which rows show for a set of
 * open branches, their depth and indentation, and the colour they inherit. Two tests feed it
 * extreme data, a very deep parent chain and parent loops, and the loop test compares the display
 * tree with the pricing tree line by line. The last test covers the category list that the colours
 * come from. The lines are built with the fixture helpers, and a child is tied to its parent by
 * id, not by its position in the list.
 */
#include "app/quotes/affichage.hpp"

#include <gtest/gtest.h>

#include "app/pricing/arbre.hpp"
#include "app/quotes/categories.hpp"
#include "tests/app/quotes/lignes_fixture.hpp"

namespace merovak::test {

using quotes::Lignes;

// L1 (lot) > s (sub-part) > g (line with a phase ph); L2 (lot, empty); listed out of `ordre`.
Lignes arbreAffiche() {
  return {prix("ph", "g", 5), lot("L2", 6), prix("g", "s", 4), sousPartie("s", "L1", 3), lot("L1", 1)};
}

TEST(Affichage, LignesAfficheesSelonLesBranchesOuvertes) {
  // Plain copy of the fields under test, with a defaulted comparison so that whole row lists can
  // be compared at once.
  struct Ligne {
    std::string id;
    int profondeur;
    bool aEnfants;
    std::optional<std::string> parent;
    std::size_t nbEnfants;
    bool operator==(const Ligne&) const = default;
  };
  struct Cas {
    const char* nom;
    std::set<std::string> ouvertes;
    std::vector<Ligne> attendu;
  };
  // Opening a branch shows its direct children, provided that its own ancestors are open too: with
  // s and g open but L1 closed, just the two lots appear. A row still reports its children while
  // closed, as L1 does with nbEnfants 1.
  const Cas cas[] = {
      {"tout fermé : les racines", {}, {{"L1", 0, true, std::nullopt, 1}, {"L2", 0, false, std::nullopt, 0}}},
      {"tout ouvert",
       {"L1", "s", "g"},
       {{"L1", 0, true, std::nullopt, 1},
        {"s", 1, true, "L1", 1},
        {"g", 2, true, "s", 1},
        {"ph", 3, false, "g", 0},
        {"L2", 0, false, std::nullopt, 0}}},
      {"une branche ouverte sous une fermée reste cachée",
       {"s", "g"},
       {{"L1", 0, true, std::nullopt, 1}, {"L2", 0, false, std::nullopt, 0}}},
  };
  for (const auto& c : cas) {
    std::vector<Ligne> vu;
    for (const auto& l : quotes::lignesAffichees(arbreAffiche(), c.ouvertes))
      vu.push_back({l.ligne.id, l.profondeur, l.aEnfants, l.parentId, l.nbEnfants});
    EXPECT_EQ(vu, c.attendu) << c.nom;
  }
}

// A stored quote of this shape used to overflow the stack at every opening.
TEST(Affichage, ChaineDeParentsTresProfonde) {
  // Deep enough that one call frame per level would be a risk, so the tree walks have to manage
  // without recursion. Every line is the child of the line before it.
  constexpr std::size_t kProfondeur = 100'000;
  Lignes lignes{lot("L", 0)};
  for (std::size_t i = 0; i < kProfondeur; ++i)
    lignes.push_back(prix("p" + std::to_string(i), i == 0 ? "L" : "p" + std::to_string(i - 1),
                          static_cast<std::int64_t>(i + 1)));
  // Every id must be open, otherwise the first closed branch would hide the rest of the chain.
  std::set<std::string> ouvertes;
  for (const auto& l : lignes) ouvertes.insert(l.id);
  const auto vues = quotes::lignesAffichees(lignes, ouvertes);
  ASSERT_EQ(vues.size(), lignes.size());
  // The lot sits at depth 0 and p0 at depth 1, so the last line, p99999, is at depth 100000.
  EXPECT_EQ(vues.back().profondeur, static_cast<int>(kProfondeur));
  EXPECT_EQ(quotes::rangeesArbre(lignes, {}).size(), lignes.size());
  // A branch includes its own root, so the branch of the lot at index 0 is the whole list.
  EXPECT_EQ(quotes::Arbre(lignes).branche(0).size(), lignes.size());
}

// Display and pricing cut a parent loop at the same line, so every line shows and counts once.
TEST(Affichage, BouclesDeParentsLuesCommeLeChiffrage) {
  struct Cas {
    const char* nom;
    Lignes lignes;
    std::vector<std::pair<std::string, std::string>> parents;  // id → parent id, "" for a root
  };
  // The cut falls on the loop's first line in list order, which becomes a root while the others
  // keep their parent. With b under a and a under b, b comes first: b is a root and a stays under
  // it.
  const Cas cas[] = {
      {"une ligne parente d'elle-même est une racine", {lot("L", 1), prix("a", "a", 2)}, {{"L", ""}, {"a", ""}}},
      {"une boucle à deux est coupée à sa première ligne de la liste",
       {lot("L", 1), prix("b", "a", 2), prix("a", "b", 3)},
       {{"L", ""}, {"b", ""}, {"a", "b"}}},
      {"une boucle à trois sous une branche saine",
       {lot("L", 1), prix("x", "L", 2), prix("c", "e", 3), prix("d", "c", 4), prix("e", "d", 5)},
       {{"L", ""}, {"x", "L"}, {"c", ""}, {"d", "c"}, {"e", "d"}}},
  };
  for (const auto& c : cas) {
    // Both trees are built from the same list, so an index means the same line in each and the
    // parents can be compared by position.
    const quotes::Arbre affiche(c.lignes);
    const pricing::ArbreLignes chiffre(c.lignes);
    std::vector<std::pair<std::string, std::string>> vus;
    for (std::size_t i = 0; i < c.lignes.size(); ++i) {
      EXPECT_EQ(affiche.parent(i), chiffre.parent(i)) << c.nom << " : " << c.lignes[i].id;
      vus.emplace_back(c.lignes[i].id, affiche.parent(i) ? c.lignes[*affiche.parent(i)].id : "");
    }
    EXPECT_EQ(vus, c.parents) << c.nom;
    // No line may be lost or repeated by the cut, so there are as many rows as lines.
    EXPECT_EQ(quotes::rangeesArbre(c.lignes, {}).size(), c.lignes.size()) << c.nom;
  }
}

TEST(Affichage, Indentation) {
  const Lignes lignes = arbreAffiche();
  // The base is 12 and each level adds 28: g at depth 2 gives 12 + 2 × 28 = 68, and ph at depth 3
  // gives 12 + 3 × 28 + 20 = 116.
  EXPECT_EQ(quotes::indentationLigne(lignes, trouver(lignes, "L1"), 0), 12);
  EXPECT_EQ(quotes::indentationLigne(lignes, trouver(lignes, "g"), 2), 68);
  EXPECT_EQ(quotes::indentationLigne(lignes, trouver(lignes, "ph"), 3), 116);  // a phase takes 20 more
}

TEST(Affichage, CouleurDeLaCategorieLaPlusProche) {
  Lignes lignes = arbreAffiche();
  // Changes the shared list in place, so the checks below depend on the order of the calls.
  auto poser = [&](const char* id, const char* categorie) {
    for (auto& l : lignes)
      if (l.id == id) l.categorie_id = categorie;
  };
  poser("L1", "elec");
  const auto& categories = quotes::categoriesParDefaut();
  // ph, g and s have no category of their own, so the search climbs to L1. L2 has none and no
  // parent either, hence no colour.
  EXPECT_EQ(quotes::couleurLigne(trouver(lignes, "ph"), lignes, categories), "#ea580c");
  EXPECT_EQ(quotes::couleurLigne(trouver(lignes, "L2"), lignes, categories), std::nullopt);
  poser("s", "plomberie");
  // The nearest category wins: g now takes the colour of s, while L1, above s, keeps its own.
  EXPECT_EQ(quotes::couleurLigne(trouver(lignes, "g"), lignes, categories), "#0284c7");
  EXPECT_EQ(quotes::couleurLigne(trouver(lignes, "L1"), lignes, categories), "#ea580c");
  poser("s", "supprimee");  // a category no longer in the list lets the lot's colour through
  EXPECT_EQ(quotes::couleurLigne(trouver(lignes, "g"), lignes, categories), "#ea580c");
}

TEST(Categories, ParDefautAjoutEtSuppressionJusquAUne) {
  // A quote with no list and a quote with an empty list both fall back to the defaults.
  EXPECT_EQ(quotes::categoriesDevis(std::nullopt), quotes::categoriesParDefaut());
  EXPECT_EQ(quotes::categoriesDevis(std::vector<CategorieDevis>{}), quotes::categoriesParDefaut());
  EXPECT_EQ(quotes::categoriesParDefaut().at(1), (CategorieDevis{"gros_oeuvre", "Gros œuvre", "#475569"}));

  // The new id is "cat_" followed by the time passed in, which keeps the result predictable here.
  auto liste = quotes::ajouterCategorie({{"a", "A", "#000000"}}, 1700000000123);
  EXPECT_EQ(liste.back(), (CategorieDevis{"cat_1700000000123", "Nouvelle catégorie", "#94a3b8"}));
  liste = quotes::supprimerCategorie(liste, "a");
  ASSERT_EQ(liste.size(), 1u);
  // The last category cannot be removed, so the list comes back as it was.
  EXPECT_EQ(quotes::supprimerCategorie(liste, "cat_1700000000123"), liste);
  // Both entries share the id, so removing it would empty the list. The rule holds on what would
  // remain, not on the list having more than one entry.
  const std::vector<CategorieDevis> memeId = {{"x", "X", "#111111"}, {"x", "Y", "#222222"}};
  EXPECT_EQ(quotes::supprimerCategorie(memeId, "x"), memeId);
}

}  // namespace merovak::test
