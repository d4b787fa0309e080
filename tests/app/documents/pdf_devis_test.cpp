/*
 * Generates quotes and purchase lists as PDF bytes, writes them to a temporary directory and reads
 * them back with the poppler tools, so the checks bear on what a reader of the document would see.
 * pdftotext gives the text and the word boxes, pdffonts the embedded fonts; these tools must be
 * installed for the tests to pass. Amounts and layout are matched in the extracted text, which
 * makes exact wording and spacing part of the expectations. The last test needs no file: it
 * generates in a child process to bound time and memory.
 */
#include "app/documents/pdf_devis.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <sstream>

#include "tests/app/documents/exemples.hpp"
#include "tests/support/enfant_borne.hpp"

namespace merovak::documents {
namespace {

using namespace test;
using ::testing::HasSubstr;
using ::testing::Not;

// Splits pdftotext output at its form feeds. The tool ends a page with one, so "A\fB\f" gives two
// pages, not three.
std::vector<std::string> pages(const std::string& texte) {
  std::vector<std::string> p;
  std::size_t debut = 0;
  for (std::size_t i; (i = texte.find('\f', debut)) != std::string::npos; debut = i + 1)
    p.push_back(texte.substr(debut, i - debut));
  // Text after the last form feed counts as a page only if something other than blanks and line
  // ends is in it.
  if (debut < texte.size() && texte.find_first_not_of("\n ", debut) != std::string::npos) p.push_back(texte.substr(debut));
  return p;
}

class PdfDevisTest : public ::testing::Test {
 protected:
  // The file name is the default one, so a second call within a test overwrites the first PDF; the
  // text has already been read by then.
  std::string texteDevis(const Devis& d, const Parametres& p) {
    return texteDe(ecrirePdf(dossier, genererPdfDevisClient(d, {}, p)));
  }
  // GoogleTest builds a new fixture for each test, so tests do not share a directory.
  merovak::test::DossierTemp dossier;
};

TEST_F(PdfDevisTest, RemiseSansClientSansIdentifiants) {
  const std::string texte = texteDevis(devisRemise(), Parametres{});
  EXPECT_THAT(texte, HasSubstr("Votre entreprise"));
  EXPECT_THAT(texte, HasSubstr("N° DEV-2026-0042"));
  EXPECT_THAT(texte, HasSubstr("Validité : 30 jours"));
  EXPECT_THAT(texte, HasSubstr("CLIENT"));
  EXPECT_THAT(texte, HasSubstr("\n—"));  // the name under CLIENT
  EXPECT_THAT(texte, HasSubstr("Rénovation cuisine – Mme Dupré"));
  EXPECT_THAT(texte, HasSubstr("Remise (10 %)"));
  // A minus sign U+2212; pdftotext prints the no-break spaces of the amounts as plain spaces (their
  // glyphs are checked in pdf_test.cpp).
  EXPECT_THAT(texte, HasSubstr("\u2212 100,00 €"));
  EXPECT_THAT(texte, HasSubstr("900,00 €"));
  EXPECT_THAT(texte, HasSubstr("TVA (20 %)"));
  EXPECT_THAT(texte, HasSubstr("180,00 €"));
  EXPECT_THAT(texte, HasSubstr("1 080,00 €"));
  EXPECT_THAT(texte, HasSubstr("Bon pour accord"));
  EXPECT_THAT(texte, HasSubstr("Total HT avant remise"));
  EXPECT_THAT(texte, HasSubstr("1 000,00 €"));
  EXPECT_THAT(texte, Not(HasSubstr("valable jusqu’à signature"))) << "the header says 30 days";
  EXPECT_THAT(texte, HasSubstr("Document généré à titre d’offre commerciale."));
  // None of these settings is filled in, so their labels must go as well as their values.
  for (const char* absent : {"SIRET", "Capital", "IBAN", "Conditions de paiement", "Assurance"})
    EXPECT_THAT(texte, Not(HasSubstr(absent))) << absent;
  EXPECT_EQ(pages(texte).size(), 1u);
}

// The line has a direct cost and no decomposition: 50 with the default percentages is 69.50. No
// discount is set, so the word itself must not appear.
TEST_F(PdfDevisTest, CoutDirectSansDecompositionEtIdentifiants) {
  Devis d;
  d.numero = "DEV-2026-0007";
  LigneDevis l;
  l.id = "l";
  l.designation = "Pose de plinthes";
  l.quantite = 1;
  l.prix_unitaire_ht = 50;
  d.lignes = {l};
  Parametres p;
  p.siret = "123 456 789 00012";
  p.iban = "FR76 3000 6000 0112 3456 7890 189";
  const std::string texte = texteDevis(d, p);
  EXPECT_THAT(texte, HasSubstr("69,50 €"));
  EXPECT_THAT(texte, HasSubstr("SIRET 123 456 789 00012"));
  EXPECT_THAT(texte, HasSubstr("IBAN : FR76 3000 6000 0112 3456 7890 189"));
  EXPECT_THAT(texte, Not(HasSubstr("Remise")));
}

TEST_F(PdfDevisTest, ToutesLesPolicesSontIncorporees) {
  const auto pdf = ecrirePdf(dossier, genererPdfDevisClient(devisRemise(), {}, Parametres{}));
  const std::string polices = sortieDe("pdffonts '" + pdf.string() + "'");
  std::size_t lignes = 0;
  std::istringstream flux(polices);
  std::string ligne;
  // pdffonts prints a heading row and a row of dashes before the fonts; both are skipped.
  for (int entete = 0; entete < 2 && std::getline(flux, ligne); ++entete) {
  }
  while (std::getline(flux, ligne)) {
    ++lignes;
    EXPECT_THAT(ligne, HasSubstr("LiberationSans"));
    EXPECT_THAT(ligne, ::testing::ContainsRegex(" yes +yes +yes ")) << ligne;  // embedded, subset, unicode
  }
  // Empty output, as when the tool cannot be run, would skip the loop and let the test pass
  // without this check.
  EXPECT_GT(lignes, 0u);
}

namespace {

// A word and its box. y grows downwards from the top of the page, as pdftotext reports it.
struct Mot {
  std::string texte;
  double xMin, yMin, xMax, yMax;
};

// The words of the first page with their boxes (pdftotext -bbox).
std::vector<Mot> mots(const std::filesystem::path& pdf) {
  const std::string html = sortieDe("pdftotext -f 1 -l 1 -bbox '" + pdf.string() + "' -");
  std::vector<Mot> r;
  // The groups follow the order of the attributes, with the text last. The iterator refers to both
  // html and this regex, so both must outlive the loop.
  const std::regex mot(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), mot); it != std::sregex_iterator(); ++it)
    r.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  return r;
}

}  // namespace

// A long amount pushes the labels left instead of running into them.
TEST_F(PdfDevisTest, LesLibellesDesTotauxNeTouchentPasLeurMontant) {
  // A short amount, then one wide enough to reach the place where the labels normally stand.
  for (double prix : {1000.0, 123'456'789.0}) {
    Devis d = devisRemise();
    d.lignes = {lignePrix("a", 1, prix)};
    d.remise_globale_pct = 12.5;
    std::vector<std::string> avertissements;
    const auto pdf = ecrirePdf(dossier, genererPdfDevisClient(d, {}, Parametres{}, &avertissements));
    // No warning may come up: an amount of this width is expected to print without any remark.
    EXPECT_TRUE(avertissements.empty());
    const auto liste = mots(pdf);
    int rangees = 0;
    // Last words of the labels: "%)" serves both the discount and the VAT, so four endings cover
    // five rows.
    for (const char* fin : {"%)", "HT", "TTC", "remise"}) {
      // The last word of each label, and the first word of the amount on the same line to its right.
      for (const auto& libelle : liste) {
        // Words starting in the left 100 points cannot be totals labels and would only bring false
        // pairs.
        if (libelle.texte != fin || libelle.xMin < 100) continue;
        const Mot* montant = nullptr;
        // Same line means tops less than 2 points apart; the nearest word to the right wins. An
        // amount such as "1 080,00 €" is split into several words, and its first one is what the
        // label could touch.
        for (const auto& m : liste)
          if (std::abs(m.yMin - libelle.yMin) < 2 && m.xMin > libelle.xMin && (!montant || m.xMin < montant->xMin))
            montant = &m;
        // "HT" inside "Total HT avant remise" is followed by a word, not an amount.
        if (!montant || !(std::isdigit(static_cast<unsigned char>(montant->texte[0])) || montant->texte.rfind("\u2212", 0) == 0))
          continue;
        ++rangees;
        EXPECT_GT(montant->xMin - libelle.xMax, 8) << prix << " : « " << fin << " » contre « " << montant->texte << " »";
      }
    }
    // Pairs that are not found are skipped silently above, so the count proves that the distances
    // were really measured.
    EXPECT_GE(rangees, 5) << prix;  // Total HT avant remise, Remise, TVA, Total HT, Total TTC
  }
}

TEST_F(PdfDevisTest, LongDevisSurPlusieursPages) {
  Devis d = devisRemise();
  d.lignes.clear();
  // ordre follows the loop, so the first and last pages can be recognised by n1 and n300.
  for (int i = 1; i <= 300; ++i) d.lignes.push_back(lignePrix("n" + std::to_string(i), 1, 10, i));
  const auto p = pages(texteDevis(d, Parametres{}));
  ASSERT_GT(p.size(), 5u);
  for (const auto& page : p) EXPECT_THAT(page, HasSubstr("Désignation"));  // header on every page
  // The trailing space keeps n1 from matching n10 or n100.
  EXPECT_THAT(p.front(), HasSubstr("Prestation n1 "));
  EXPECT_THAT(p.back(), HasSubstr("Prestation n300"));
  EXPECT_THAT(p.back(), HasSubstr("Total TTC"));
}

// A designation longer than a page continues on the next pages, each word printed once.
TEST_F(PdfDevisTest, LigneDePlusDUnePage) {
  Devis d = devisRemise();
  d.lignes.clear();
  std::string longue;
  // Numbered words make a loss or a repetition at a page break visible.
  for (int i = 1; i <= 700; ++i) longue += "mot" + std::to_string(i) + " ";
  auto l = lignePrix("longue", 1, 10, 1);
  l.designation = longue;
  d.lignes.push_back(l);
  d.lignes.push_back(lignePrix("après", 2, 5, 2));
  const auto texte = texteDevis(d, Parametres{});
  const auto p = pages(texte);
  ASSERT_GE(p.size(), 2u);
  for (const auto& page : p) EXPECT_THAT(page, HasSubstr("Désignation"));
  // The first word, one from the middle and the last two, where a faulty break would cut or repeat
  // the text.
  for (int i : {1, 350, 699, 700}) {
    // The word boundaries keep mot1 from matching mot10 or mot100.
    const std::regex mot("\\bmot" + std::to_string(i) + "\\b");
    EXPECT_EQ(std::distance(std::sregex_iterator(texte.begin(), texte.end(), mot), std::sregex_iterator()), 1) << i;
  }
  EXPECT_THAT(p.back(), HasSubstr("Total TTC"));
}

// Each closing block moves to a new page when it does not fit under the table; with the table ending
// low enough, all of them do.
TEST_F(PdfDevisTest, BlocsFinauxSurUneNouvellePage) {
  Parametres p;
  p.conditions_paiement = "30 % à la commande.";
  bool vu = false;
  // The number of lines that fills a page depends on the layout, so the test searches for it: it
  // takes the first count whose last page holds the totals and no line of the table.
  for (int n = 20; n <= 40 && !vu; ++n) {
    Devis d = devisRemise();
    d.lignes.clear();
    for (int i = 1; i <= n; ++i) d.lignes.push_back(lignePrix("n" + std::to_string(i), 1, 10, i));
    const auto pp = pages(texteDevis(d, p));
    if (pp.size() < 2 || pp.back().find("Prestation") != std::string::npos ||
        pp.back().find("Total TTC") == std::string::npos)
      continue;
    vu = true;
    // The last line of the table is on the first page, so the break falls between the table and
    // the totals, not inside the table.
    EXPECT_THAT(pp.front(), HasSubstr("Prestation n" + std::to_string(n)));
    EXPECT_THAT(pp.front(), Not(HasSubstr("Total TTC")));
    for (const char* bloc : {"Total TTC", "Conditions de paiement", "Bon pour accord", "Toute commande implique"})
      EXPECT_THAT(pp.back(), HasSubstr(bloc));
  }
  // If the layout changes so that no count from 20 to 40 fits, the test fails here instead of
  // passing without a check.
  EXPECT_TRUE(vu) << "no line count put the totals alone on a page";
}

// What pdftotext reads: each lot's title and subtotal around its lines, the line totals adding up
// to the total before discount, one validity, each identifier labelled once.
TEST_F(PdfDevisTest, LotsSousTotauxEtValiditeUnique) {
  Devis d = devisRemise();
  LigneDevis lot;
  lot.id = "lot";
  lot.designation = "Lot Démolition";
  lot.type_ligne = TypeLigne::section;
  lot.ordre = 0;
  // 600 + 2 × 200 = 1000, so the lot's subtotal and the total before discount show the same
  // amount; the regexes tie each to its own label.
  LigneDevis a = lignePrix("a", 1, 600, 1), b = lignePrix("b", 2, 200, 2);
  a.ligne_parent_id = b.ligne_parent_id = "lot";
  d.lignes = {lot, a, b};
  Parametres p;
  p.siret = "123 456 789 00012";
  p.numero_rcs = "RCS Lyon B 123";
  const std::string texte = texteDevis(d, p);
  EXPECT_THAT(texte, HasSubstr("Lot Démolition"));
  EXPECT_TRUE(std::regex_search(texte, std::regex("Sous-total Lot Démolition +1 000,00 €"))) << texte;
  EXPECT_TRUE(std::regex_search(texte, std::regex("Total HT avant remise +1 000,00 €"))) << texte;
  EXPECT_THAT(texte, HasSubstr("RCS Lyon B 123"));
  EXPECT_THAT(texte, Not(HasSubstr("RCS RCS")));
  EXPECT_THAT(texte, HasSubstr("Validité : 30 jours"));
  EXPECT_THAT(texte, Not(HasSubstr("jusqu’à signature")));
}

// Quantities are the recipe's times the line's: 1.25 × 2 = 2.50 for both components. The first is
// looked up by ref_id in the materials, whose name replaces "Ciment"; the second has no reference,
// so it keeps its own name and shows a dash for the supplier.
TEST_F(PdfDevisTest, BordereauAchats) {
  Devis d;
  d.numero = "DEV-2026-0009";
  d.nom_chantier = "Salle de bains";
  LigneDevis l;
  l.id = "l";
  l.type_ligne = TypeLigne::prestation;
  l.quantite = 2;
  Composant c;
  c.type = TypeComposant::materiau;
  c.nom = "Ciment";
  c.unite = "sac";
  c.quantite = 1.25;
  c.ref_id = "ciment";
  // Copied before the changes below, so both components share type, unit and quantity.
  Composant colle = c;
  colle.nom = "Colle carrelage";
  colle.ref_id.reset();
  // Without a material to take a price from, the amount comes from this override.
  colle.prix_unitaire_override = 18.4;
  l.manuel_recette = std::vector<Composant>{c, colle};
  d.lignes = {l};
  Materiau m;
  m.id = "ciment";
  m.nom = "Ciment 35 kg";
  m.unite = "sac";
  m.prix_achat_ht = 9.9;
  m.fournisseur = "Point P";
  const std::string texte =
      texteDe(ecrirePdf(dossier, genererPdfListeCourses(d, {{"ciment", m}}, 1767268800000)));
  EXPECT_THAT(texte, HasSubstr("Bordereau d’achats"));
  EXPECT_THAT(texte, HasSubstr("Imprimé le 01/01/2026"));
  EXPECT_THAT(texte, HasSubstr("Chantier : Salle de bains"));
  EXPECT_THAT(texte, HasSubstr("Devis : DEV-2026-0009"));
  EXPECT_THAT(texte, ::testing::ContainsRegex("Ciment 35 kg +Point P +2\\.50 +sac"));
  EXPECT_THAT(texte, ::testing::ContainsRegex("Colle carrelage +— +2\\.50"));
  EXPECT_THAT(texte, HasSubstr("46,00 €"));  // 2.5 × 18.40
}

// Designations without a single space, as an old import could store them: each quote prints in a child
// process within a deadline and a memory bound; a text past the cap is cut, and the warnings say so.
TEST(PdfDevisBorne, LongsTextesSansEspace) {
  // Two scripts alternating at each character, with no space to break at: 50,000 characters, well
  // past the cap.
  std::string melange;
  for (int i = 0; i < 50000; ++i) melange += i % 2 ? "a" : "ж";
  struct Cas {
    const char* nom;
    std::string designation;
    std::string attendu;  // the warnings
  };
  const std::string coupe = "Un texte de plus de 20000 caractères a été coupé dans le PDF : raccourcissez-le pour "
                            "l’imprimer en entier.";
  // The first text stays under the cap of 20,000 and must give no warning; the others exceed it
  // and must give exactly one, whatever their size.
  const std::vector<Cas> cas = {
      {"19 000 caractères d'un seul mot", std::string(19000, 'a'), ""},
      {"100 kB d'un seul mot", std::string(100000, 'a'), coupe},
      {"100 kB de deux écritures mêlées", melange, coupe},
      {"6 MB d'un seul mot", std::string(6000000, 'a'), coupe},
  };
  for (const auto& c : cas) {
    Devis d = devisRemise();
    d.lignes.at(0).designation = c.designation;
    // The work runs in a child so that a hang or a memory surge is measured there and does not
    // take the test program down. Only a string comes back, hence the warnings joined into one.
    const auto issue = merovak::test::executerDansEnfant(
        [&] {
          std::vector<std::string> avertissements;
          genererPdfDevisClient(d, {}, Parametres{}, &avertissements);
          std::string r;
          for (const auto& a : avertissements) r += a;
          return r;
        },
        std::chrono::seconds(20));
    // An assertion and not an expectation: without a normal end the message and the memory peak
    // mean nothing.
    ASSERT_TRUE(issue.termine) << c.nom;
    EXPECT_EQ(issue.message, c.attendu) << c.nom;
    // Peak memory in MiB. The bound is the same for the 6 MB text, so the cost must not grow out
    // of proportion with the input.
    EXPECT_LT(issue.creteMio, 512u) << c.nom;
  }
}

}  // namespace
}  // namespace merovak::documents
