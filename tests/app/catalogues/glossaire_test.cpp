/*
 * Checks the glossary of terms: which text a key yields, short or full, and that keys are unique,
 * closed to unknown names and serialised with fixed field names.
 */
#include "app/catalogues/glossaire.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "app/core/erreurs.hpp"

namespace merovak::test {

using catalogues::termeBtp;
using catalogues::texteTerme;

TEST(Glossaire, TexteAbregeOuLibelle) {
  struct Cas {
    const char* cle;
    bool abrege;
    const char* attendu;
  };
  const Cas cas[] = {
      {"structure", true, "Frais d’opération + généraux"},  // no abbreviation: the label stays, named as in the settings
      {"ds", true, "D.S"},
      {"ds", false, "Coût direct"},
      {"ba", true, "B&a"},
      {"marge_brute", false, "Marge brute HT"},
  };
  for (const auto& c : cas) EXPECT_EQ(texteTerme(termeBtp(c.cle), c.abrege), c.attendu) << c.cle;
}

TEST(Glossaire, ClesUniquesEtFermees) {
  std::set<std::string> cles;
  // insert().second is false on a repeated key, so a duplicate is reported by name.
  for (const auto& t : catalogues::glossaire()) EXPECT_TRUE(cles.insert(t.cle).second) << t.cle;
  EXPECT_EQ(cles.size(), 19u);
  EXPECT_THROW(termeBtp("inconnu"), Erreur);
  // Whole objects are compared, so an extra JSON field fails as surely as a missing one.
  EXPECT_EQ(nlohmann::json(termeBtp("remise")),
            (nlohmann::json{{"cle", "remise"},
                            {"libelle", "Remise"},
                            {"aide", "Réduction commerciale appliquée sur le prix client HT du devis."}}));
}

}  // namespace merovak::test
