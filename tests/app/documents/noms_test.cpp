/*
 * Checks the names given to generated files. slugNomFichier turns free text into a short ASCII
 * slug, nomFichierDevisPdf and nomFichierBordereauPdf build names around a quote number, and
 * nomFichierSur makes an arbitrary string usable as a single file name.
 */
#include "app/documents/noms.hpp"

#include <gtest/gtest.h>

namespace merovak::documents {
namespace {

TEST(SlugNomFichier, Cas) {
  // Runs of other characters become one hyphen, with none at the ends. The slug stops at 40
  // characters: "maison-" takes 7, leaving room for 33 digits.
  const struct {
    const char* nom;
    const char* slug;
  } cas[] = {
      {"Rénovation cuisine – Mme Dupré", "renovation-cuisine-mme-dupre"},
      {"  --Salle de BAINS__n°2--  ", "salle-de-bains-n-2"},
      {"Ÿvette à l’Haÿ-les-Roses", "yvette-a-l-hay-les-roses"},
      {"Cre\u0301che", "creche"},  // already decomposed
      {"Œuvre & cœur", "uvre-c-ur"},  // œ has no decomposition
      {"Maison 12345678901234567890123456789012345678901234567890", "maison-123456789012345678901234567890123"},
      {"", ""},
      {"—", ""},
  };
  for (const auto& c : cas) EXPECT_EQ(slugNomFichier(c.nom), c.slug) << c.nom;
}

TEST(NomsFichiers, DevisEtBordereau) {
  EXPECT_EQ(nomFichierDevisPdf("DEV-2026-0001", "Rénovation cuisine – Mme Dupré"),
            "DEV-2026-0001-renovation-cuisine-mme-dupre.pdf");
  // A site name with no usable character gives an empty slug, and "devis" takes its place.
  EXPECT_EQ(nomFichierDevisPdf("DEV-2026-0002", "!!!"), "DEV-2026-0002-devis.pdf");
  EXPECT_EQ(nomFichierBordereauPdf("DEV-2026-0003"), "DEV-2026-0003-bordereau.pdf");
  // A number from the input never makes a path.
  EXPECT_EQ(nomFichierBordereauPdf("../../etc/x"), "_.._etc_x-bordereau.pdf");
}

// Leading dots and spaces are dropped, then separators, reserved and control characters each
// become an underscore. If nothing is left, the name is "document".
TEST(NomFichierSur, NeSortJamaisDuDossier) {
  EXPECT_EQ(nomFichierSur("devis (1).pdf"), "devis (1).pdf");
  EXPECT_EQ(nomFichierSur("..\\a:b*c?.pdf"), "_a_b_c_.pdf");
  EXPECT_EQ(nomFichierSur(" .cache"), "cache");
  EXPECT_EQ(nomFichierSur("a\nb\x01.pdf"), "a_b_.pdf");
  EXPECT_EQ(nomFichierSur("...."), "document");
  // 206 bytes in all, as é takes two in UTF-8. The cut to 120 has to come out of the stem, so that
  // the extension survives.
  const std::string long_ = std::string(200, 'e') + "é.pdf";
  const std::string sur = nomFichierSur(long_);
  EXPECT_LE(sur.size(), 120u);
  EXPECT_EQ(sur.substr(sur.size() - 4), ".pdf");
}

}  // namespace
}  // namespace merovak::documents
