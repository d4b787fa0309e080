#include "app/documents/pdf.hpp"

#include <gtest/gtest.h>

#include <set>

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

// What the main font lacks comes from the fallback font; what no font has is named in a warning.
TEST(DocumentPdf, PoliceDeSecoursEtCaracteresImpossibles) {
  DocumentPdf pdf;
  pdf.police(false, 10);
  pdf.texte("Fait ✓ → Ω Ж ☐ \U0001F600", 15, 20);
  pdf.police(true, 10);
  pdf.texte("Fait ✓", 15, 30);
  EXPECT_EQ(pdf.glyphesInconnus(), 0);
  EXPECT_TRUE(pdf.avertissements().empty());

  pdf.police(false, 10);
  pdf.texte("Chantier \U0001F6A7 \u65E5\u672C \U0001F6A7", 15, 40);
  EXPECT_EQ(pdf.caracteresInconnus(), (std::set<char32_t>{0x65E5, 0x672C, 0x1F6A7}));
  const auto avertissements = pdf.avertissements();
  ASSERT_EQ(avertissements.size(), 1u);
  EXPECT_NE(avertissements[0].find("« \U0001F6A7 » (U+1F6A7)"), std::string::npos) << avertissements[0];
  EXPECT_NE(avertissements[0].find("« \u65E5 » (U+65E5)"), std::string::npos) << avertissements[0];

  const merovak::test::DossierTemp dossier;
  const auto fichier = test::ecrirePdf(dossier, pdf.terminer());
  const auto polices = test::sortieDe("pdffonts '" + fichier.string() + "'");
  EXPECT_NE(polices.find("DejaVuSans "), std::string::npos) << polices;
  EXPECT_NE(polices.find("DejaVuSans-Bold"), std::string::npos) << polices;
  EXPECT_NE(test::texteDe(fichier).find("Fait ✓ → Ω Ж ☐ \U0001F600"), std::string::npos);
}

// In table cells too, whether cut from one shaping or wrapped by Pango, once per drawn cell.
TEST(DocumentPdf, CaracteresImpossiblesDansUnTableau) {
  DocumentPdf pdf;
  Tableau t;
  t.colonnes = {{"Désignation", 40, Alignement::Gauche}, {"Qté", 20, Alignement::Droite}};
  t.lignes = {{"Chantier \U0001F6A7", "1"}, {"\u65E5 : un texte assez long pour passer à la ligne", "2"}};
  pdf.tableau(t, 20);
  EXPECT_EQ(pdf.caracteresInconnus(), (std::set<char32_t>{0x65E5, 0x1F6A7}));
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
