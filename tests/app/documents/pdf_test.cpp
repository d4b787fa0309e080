#include "app/documents/pdf.hpp"

#include <gtest/gtest.h>

#include "app/core/formats.hpp"
#include "tests/app/documents/exemples.hpp"

namespace merovak::documents {
namespace {

// The embedded font draws the money format's narrow no-break space, no-break space and euro sign, the
// minus sign and the French punctuation; a character it lacks is counted.
TEST(DocumentPdf, GlyphesDeLaPolice) {
  DocumentPdf pdf;
  for (bool gras : {false, true}) {
    pdf.police(gras, 10);
    pdf.texte("− " + formaterMontant(2500) + " · l’Œuvre « N° » — àéèêëîïôöùûüÿç", 15, 20);
  }
  EXPECT_EQ(pdf.glyphesInconnus(), 0);
  pdf.texte("\u65E5\u672C", 15, 30);
  EXPECT_EQ(pdf.glyphesInconnus(), 2);
  EXPECT_EQ(pdf.terminer().substr(0, 5), "%PDF-");
}

TEST(DocumentPdf, DecoupageALaLargeur) {
  DocumentPdf pdf;
  pdf.police(false, 10);
  EXPECT_EQ(pdf.decouper("Une phrase courte", 100), std::vector<std::string>{"Une phrase courte"});
  const auto lignes = pdf.decouper("mot mot mot mot mot mot mot mot mot mot mot mot mot mot mot mot", 30);
  ASSERT_GT(lignes.size(), 2u);
  for (const auto& l : lignes) EXPECT_EQ(l.back(), 't') << "no trailing space: " << l;
  EXPECT_EQ(pdf.decouper("ligne 1\nligne 2", 100), (std::vector<std::string>{"ligne 1", "ligne 2"}));
}

}  // namespace
}  // namespace merovak::documents
