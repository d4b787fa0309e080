// Small hostile workbooks against the spreadsheet reader and the three importers built on it: each
// ends within a deadline, under a memory bound measured in a child process, and a refusal writes
// nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/catalogues/imports.hpp"
#include "app/documents/classeur.hpp"
#include "app/documents/tableur.hpp"
#include "tests/support/enfant_borne.hpp"
#include "tests/support/zip_brut.hpp"

namespace merovak::documents {
namespace {

using ::testing::StartsWith;

// One shared string of `taille` bytes, referenced `parLigne` times on each of `lignes` rows.
std::string chaineRepetee(std::size_t taille, std::size_t lignes, std::size_t parLigne) {
  std::string cellules;
  for (std::size_t i = 0; i < parLigne; ++i) cellules += "<c t=\"s\"><v>0</v></c>";
  std::string feuille;
  for (std::size_t r = 1; r <= lignes; ++r) feuille += "<row r=\"" + std::to_string(r) + "\">" + cellules + "</row>";
  return test::classeurZip({{"F", feuille}}, "<si><t>" + std::string(taille, 'a') + "</t></si>");
}

// `lignes` rows holding one number each, in column AMJ (the 1024th).
std::string colonneLointaine(std::size_t lignes) {
  std::string feuille;
  for (std::size_t r = 1; r <= lignes; ++r) {
    const std::string n = std::to_string(r);
    feuille += "<row r=\"" + n + "\"><c r=\"AMJ" + n + "\"><v>1</v></c></row>";
  }
  return test::classeurZip({{"F", feuille}});
}

struct CasHostile {
  const char* nom;
  std::string octets;
  std::function<std::string(const std::string&)> lire;
  std::string attendu;  // start of the answer
  std::size_t creteMaxMio;
};

std::string lireSeul(const std::string& octets) {
  std::size_t lignes = 0;
  for (const auto& f : lireTableur(octets)) lignes += f.lignes.size();
  return "lu : " + std::to_string(lignes) + " lignes";
}

std::string importerMateriaux(const std::string& octets) {
  std::size_t ecritures = 0;
  try {
    catalogues::importerMateriaux(octets, "prix.xlsx", [&](std::vector<Materiau>) { ++ecritures; });
  } catch (const std::exception& e) {
    return std::string(e.what()) + (ecritures ? " (des lots ont été écrits)" : "");
  }
  return "importé";
}

TEST(TableurBorne, ClasseursHostiles) {
  const std::string bombe = chaineRepetee(50u << 20, 1000, 300);  // 300 000 references to 50 MB
  ASSERT_LT(bombe.size(), 1u << 20);
  const std::string refusTexte = "Classeur refusé : plus de 128 Mo de texte dans ses cellules";
  const std::vector<CasHostile> cas = {
      {"une chaîne de 1 Mo dans 300 cellules", chaineRepetee(1u << 20, 1, 300), lireSeul, refusTexte, 256},
      {"50 000 lignes d'une cellule en colonne AMJ", colonneLointaine(50000), lireSeul, "lu : 50000 lignes", 256},
      {"bombe de chaîne partagée : lecture", bombe, lireSeul, refusTexte, 512},
      {"bombe de chaîne partagée : import de matériaux", bombe, importerMateriaux, refusTexte, 512},
      {"bombe de chaîne partagée : import d'ouvrages", bombe,
       [](const std::string& o) {
         catalogues::lireOuvragesAplat(o);
         return std::string("importé");
       },
       refusTexte, 512},
      {"bombe de chaîne partagée : import du classeur d'un devis", bombe,
       [](const std::string& o) {
         importerClasseurDepuisFichier(o, Parametres{}, 10);
         return std::string("importé");
       },
       refusTexte, 512},
  };
  for (const auto& c : cas) {
    const auto issue = test::executerDansEnfant([&] { return c.lire(c.octets); }, std::chrono::seconds(60));
    ASSERT_TRUE(issue.termine) << c.nom;
    EXPECT_THAT(issue.message, StartsWith(c.attendu)) << c.nom;
    EXPECT_LT(issue.creteMio, c.creteMaxMio) << c.nom;
  }
}

// A shared string is held once whatever the number of cells that show it.
TEST(TableurBorne, ChainePartageeTenueUneFois) {
  const auto feuilles = lireTableur(chaineRepetee(1000, 2, 3));
  ASSERT_EQ(feuilles.at(0).lignes.size(), 2u);
  const auto& a = std::get<Texte>(feuilles[0].lignes[0][0]).str();
  const auto& b = std::get<Texte>(feuilles[0].lignes[1][2]).str();
  EXPECT_EQ(a, std::string(1000, 'a'));
  EXPECT_EQ(&a, &b);
}

}  // namespace
}  // namespace merovak::documents
