#include "app/quotes/affichage.hpp"

#include <gtest/gtest.h>

#include "app/quotes/categories.hpp"
#include "tests/app/quotes/lignes_fixture.hpp"

namespace merovak::test {

using quotes::Lignes;

// L1 (lot) > s (sub-part) > g (line with a phase ph); L2 (lot, empty); listed out of `ordre`.
Lignes arbreAffiche() {
  return {prix("ph", "g", 5), lot("L2", 6), prix("g", "s", 4), sousPartie("s", "L1", 3), lot("L1", 1)};
}

TEST(Affichage, LignesAfficheesSelonLesBranchesOuvertes) {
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

TEST(Affichage, Indentation) {
  const Lignes lignes = arbreAffiche();
  EXPECT_EQ(quotes::indentationLigne(lignes, trouver(lignes, "L1"), 0), 12);
  EXPECT_EQ(quotes::indentationLigne(lignes, trouver(lignes, "g"), 2), 68);
  EXPECT_EQ(quotes::indentationLigne(lignes, trouver(lignes, "ph"), 3), 116);  // a phase takes 20 more
}

TEST(Affichage, CouleurDeLaCategorieLaPlusProche) {
  Lignes lignes = arbreAffiche();
  auto poser = [&](const char* id, const char* categorie) {
    for (auto& l : lignes)
      if (l.id == id) l.categorie_id = categorie;
  };
  poser("L1", "elec");
  const auto& categories = quotes::categoriesParDefaut();
  EXPECT_EQ(quotes::couleurLigne(trouver(lignes, "ph"), lignes, categories), "#ea580c");
  EXPECT_EQ(quotes::couleurLigne(trouver(lignes, "L2"), lignes, categories), std::nullopt);
  poser("s", "plomberie");
  EXPECT_EQ(quotes::couleurLigne(trouver(lignes, "g"), lignes, categories), "#0284c7");
  EXPECT_EQ(quotes::couleurLigne(trouver(lignes, "L1"), lignes, categories), "#ea580c");
  poser("s", "supprimee");  // a category no longer in the list lets the lot's colour through
  EXPECT_EQ(quotes::couleurLigne(trouver(lignes, "g"), lignes, categories), "#ea580c");
}

TEST(Categories, ParDefautAjoutEtSuppressionJusquAUne) {
  EXPECT_EQ(quotes::categoriesDevis(std::nullopt), quotes::categoriesParDefaut());
  EXPECT_EQ(quotes::categoriesDevis(std::vector<CategorieDevis>{}), quotes::categoriesParDefaut());
  EXPECT_EQ(quotes::categoriesParDefaut().at(1), (CategorieDevis{"gros_oeuvre", "Gros œuvre", "#475569"}));

  auto liste = quotes::ajouterCategorie({{"a", "A", "#000000"}}, 1700000000123);
  EXPECT_EQ(liste.back(), (CategorieDevis{"cat_1700000000123", "Nouvelle catégorie", "#94a3b8"}));
  liste = quotes::supprimerCategorie(liste, "a");
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(quotes::supprimerCategorie(liste, "cat_1700000000123"), liste);
  const std::vector<CategorieDevis> memeId = {{"x", "X", "#111111"}, {"x", "Y", "#222222"}};
  EXPECT_EQ(quotes::supprimerCategorie(memeId, "x"), memeId);
}

}  // namespace merovak::test
