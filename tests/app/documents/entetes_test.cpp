// Header normalisation, the synonym lookup and the cell readers shared by every import.
#include "app/documents/entetes.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace merovak::documents {
namespace {

TEST(Entetes, Normalisation) {
  // Accents fall away, letters go to lower case, and a run of other characters becomes one
  // underscore, with none left at either end. In "  Prix (€) HT " the spaces, brackets and euro
  // sign between the words collapse into a single one, hence "prix_ht"; "°°" leaves nothing.
  const std::vector<std::pair<const char*, const char*>> cas = {
      {"Désignation", "designation"}, {"h T.U", "h_t_u"},   {"N°", "n"},          {"_niveau", "niveau"},
      {"  Prix (€) HT ", "prix_ht"},  {"QUANTITÉ", "quantite"}, {"e\xCC\x81t\xC3\xA9", "ete"},  // decomposed é
      {"°°", ""},
  };
  for (const auto& [entree, attendu] : cas) EXPECT_EQ(normaliserEntete(entree), attendu) << entree;
}

// One lookup: headers in column order, synonyms in order of preference. Both orders can change the
// result.
struct CasRecherche {
  const char* nom;
  std::vector<std::string> entetes;
  // A vector: an initializer_list member would not outlive the table's initialisation.
  std::vector<std::string_view> synonymes;
  // Zero-based column. Column 0 is a valid answer, so a miss has to be nullopt and not zero.
  std::optional<std::size_t> attendu;
};

// Equality is tried for the whole synonym list before any containment. With headers nom_ouvrage,
// type, designation and synonyms nom, designation, the answer is 2, although "nom" is contained in
// column 0.
TEST(Entetes, RechercheParSynonymes) {
  const std::vector<CasRecherche> cas = {
      {"égalité", {"Désignation", "Qté"}, {"qte", "qté"}, 1},
      {"en-tête contenant le synonyme", {"Désignation", "Quantité (m2)"}, {"qte", "quantite"}, 1},
      {"en-tête contenu dans le synonyme (réel)", {"Prix achat"}, {"prix achat ht"}, 0},
      {"l'égalité d'un synonyme passe avant la contenance", {"Numéro de lot", "Numéro"}, {"numero"}, 1},
      {"l'égalité d'un synonyme suivant passe avant la contenance du premier",
       {"nom_ouvrage", "type", "designation"}, {"nom", "designation"}, 2},
      {"les synonymes dans leur ordre", {"cout", "prix_ht"}, {"prix_ht", "cout"}, 1},
      {"première colonne par contenance", {"quantite_a", "quantite_b"}, {"quantite"}, 0},
      // Short texts match only by equality: N° is not the level, u is not in "fournisseur".
      {"« N° » n'est pas le niveau", {"N°", "Désignation"}, {"_niveau", "niveau"}, std::nullopt},
      {"« _niveau » est le niveau", {"N°", "_niveau"}, {"_niveau", "niveau"}, 1},
      {"synonyme court : égalité seulement", {"fournisseur"}, {"unite", "u"}, std::nullopt},
      {"synonyme court égal", {"fournisseur", "U"}, {"unite", "u"}, 1},
      {"« _id » par égalité", {"Désignation", "_id"}, {"_id", "id_ligne", "id"}, 1},
      {"rien", {"a", "b"}, {"designation"}, std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(Entetes(c.entetes).colonne(c.synonymes), c.attendu) << c.nom;
}

TEST(Entetes, LectureDesNombres) {
  // Spaces and the euro sign are dropped and the first comma becomes a point: "1 234,50 €" reads
  // as 1234.5. What remains must be a number to its last character, so "12 m2" gives nullopt.
  const std::vector<std::pair<Cellule, std::optional<double>>> cas = {
      {Cellule(12.5), 12.5},
      {Cellule(std::string("1 234,50 €")), 1234.5},
      {Cellule(std::string("12,5 €")), 12.5},
      {Cellule(std::string("1\xC2\xA0" "200")), 1200.0},  // no-break space
      {Cellule(std::string("1,5,3")), std::nullopt},      // only the first comma is a decimal point
      {Cellule(std::string("+3")), 3.0},
      {Cellule(std::string("-0.25")), -0.25},
      {Cellule(std::string("1e3")), 1000.0},
      {Cellule(std::string("12 m2")), std::nullopt},
      {Cellule(std::string("")), std::nullopt},
      {Cellule(std::string(" € ")), std::nullopt},
      {Cellule(std::numeric_limits<double>::infinity()), std::nullopt},
      {Cellule(true), std::nullopt},
      {Cellule(), std::nullopt},
  };
  // The optionals are compared whole, so a 0 returned for an unreadable cell would fail against
  // nullopt.
  for (const auto& [c, attendu] : cas) EXPECT_EQ(lireNombre(c), attendu) << texteCellule(c);
}

TEST(Entetes, LectureDesTextes) {
  EXPECT_EQ(lireTexte(Cellule(std::string("  Sable 0/4 "))), "Sable 0/4");
  EXPECT_EQ(lireTexte(Cellule(std::string("   "))), std::nullopt);
  // A whole number held as a double becomes text without a decimal part.
  EXPECT_EQ(lireTexte(Cellule(35.0)), "35");
  EXPECT_EQ(lireTexte(Cellule()), std::nullopt);
}

}  // namespace
}  // namespace merovak::documents
