// The spreadsheet reader: cell kinds of a workbook, CSV quoting and separators, and its limits.
#include "app/documents/tableur.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/core/erreurs.hpp"
#include "tests/support/zip_brut.hpp"

namespace merovak::documents {
namespace {

using test::classeurZip;
using ::testing::HasSubstr;

// Text is built up to the first NUL of the literal, so an expected cell made with this helper
// can't contain a NUL byte.
Cellule T(const char* t) { return std::string(t); }
// A default-constructed cell, expected wherever the sheet gives no value: a gap before a later
// column, a formula or cell in error, or a shared index outside the list.
const Cellule Rien{};

struct CasCellule {
  const char* nom;
  std::string xml;  // one <c> element in A1
  Cellule attendu;
};

TEST(Tableur, ChaqueSorteDeCelluleXlsx) {
  // Index 0 is a plain string. Index 1 is rich text whose two runs must join into "gras et fin",
  // while the phonetic text in rPh must not appear. With two entries, the case that asks for index
  // 9 falls outside the list.
  const std::string chaines =
      "<si><t>partagée</t></si>"
      "<si><r><t>gras</t></r><r><rPr><b/></rPr><t> et fin</t></r><rPh><t>ignoré</t></rPh></si>";
  // Style 1: built-in date format 14; style 2: custom "dd/mm/yyyy hh:mm"; style 3: "0.00".
  const std::string styles =
      "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy hh:mm\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"#,##0.00\\ &quot;m&quot;\"/></numFmts>"
      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs>";
  // The s attribute is a zero-based position in cellXfs, not a format number: s="3" leads to
  // format 165, where the quoted m is literal text, so 3 stays a number. A date serial counts
  // days: 46023 is 2026-01-01, and the .5 of 46023.5 adds twelve hours, which gives 12:00:00.
  const std::vector<CasCellule> cas = {
      {"chaîne partagée", R"(<c r="A1" t="s"><v>0</v></c>)", T("partagée")},
      {"texte riche : les runs bout à bout", R"(<c r="A1" t="s"><v>1</v></c>)", T("gras et fin")},
      {"index partagé hors liste", R"(<c r="A1" t="s"><v>9</v></c>)", Rien},
      {"chaîne en ligne", R"(<c r="A1" t="inlineStr"><is><t>en ligne</t></is></c>)", T("en ligne")},
      {"nombre", R"(<c r="A1"><v>12.5</v></c>)", Cellule(12.5)},
      {"nombre au format « m » (pas une date)", R"(<c r="A1" s="3"><v>3</v></c>)", Cellule(3.0)},
      {"booléen vrai", R"(<c r="A1" t="b"><v>1</v></c>)", Cellule(true)},
      {"booléen faux", R"(<c r="A1" t="b"><v>0</v></c>)", Cellule(false)},
      {"date (format intégré)", R"(<c r="A1" s="1"><v>46023</v></c>)", T("2026-01-01")},
      {"date et heure (format maison)", R"(<c r="A1" s="2"><v>46023.5</v></c>)", T("2026-01-01 12:00:00")},
      {"date ISO", R"(<c r="A1" t="d"><v>2026-03-04</v></c>)", T("2026-03-04")},
      {"formule : sa valeur en cache", R"(<c r="A1"><f>B1*2</f><v>42</v></c>)", Cellule(42.0)},
      {"formule texte", R"(<c r="A1" t="str"><f>"a"&amp;"b"</f><v>ab</v></c>)", T("ab")},
      {"formule en erreur", R"(<c r="A1" t="e"><f>1/0</f><v>#DIV/0!</v></c>)", Rien},
      {"cellule d'erreur", R"(<c r="A1" t="e"><v>#N/A</v></c>)", Rien},
      {"cellule vide stylée", R"(<c r="A1" s="3"/>)", Rien},
      {"lien hypertexte : son texte", R"(<c r="A1" t="inlineStr"><is><t>Site fournisseur</t></is></c>)",
       T("Site fournisseur")},
  };
  for (const auto& c : cas) {
    // Each case gets a workbook of its own, with one row and one cell, so a wrong result can't
    // come from a neighbouring cell.
    const auto feuilles = lireTableur(classeurZip({{"F", "<row r=\"1\">" + c.xml + "</row>"}}, chaines, styles));
    ASSERT_EQ(feuilles.size(), 1u) << c.nom;
    ASSERT_EQ(feuilles[0].lignes.size(), 1u) << c.nom;
    // Cases that expect Rien must pass here too: a cell written in the XML keeps its place in the
    // row even when it has no value.
    ASSERT_EQ(feuilles[0].lignes[0].size(), 1u) << c.nom;
    EXPECT_EQ(feuilles[0].lignes[0][0], c.attendu) << c.nom;
  }
}

// The sheet names are deliberately out of alphabetical order, so sorting them would show.
// Positions come from the cell references where there are some, which leaves gaps to fill in both
// rows and columns.
TEST(Tableur, FeuillesDansLOrdreAvecLesCellulesVides) {
  const auto feuilles = lireTableur(classeurZip({
      {"Deuxième", R"(<row r="1"><c r="B1"><v>1</v></c></row><row r="3"><c r="A3"><v>3</v></c></row>)"},
      {"Première", R"(<row><c><v>1</v></c><c><v>2</v></c><c r="E1"><v>5</v></c><c><v>6</v></c></row>)"},
  }));
  ASSERT_EQ(feuilles.size(), 2u);
  EXPECT_EQ(feuilles[0].nom, "Deuxième");
  ASSERT_EQ(feuilles[0].lignes.size(), 3u);
  // Row 1 holds B1 alone, so column A must be filled for index 1 to still mean column B.
  EXPECT_EQ(feuilles[0].lignes[0], (std::vector<Cellule>{Rien, 1.0}));
  // Row 2 is absent from the XML. It is kept as an empty row so that index 2 is still row 3 of the
  // sheet.
  EXPECT_TRUE(feuilles[0].lignes[1].empty());
  EXPECT_EQ(feuilles[0].lignes[2], (std::vector<Cellule>{3.0}));
  // Cells without a reference follow the previous one.
  EXPECT_EQ(feuilles[1].lignes[0], (std::vector<Cellule>{1.0, 2.0, Rien, Rien, 5.0, 6.0}));
}

// Expected cells are all text: the CSV reader doesn't turn "1" into a number, unlike the workbook
// reader.
struct CasCsv {
  const char* nom;
  std::string texte;
  std::vector<Rangee> attendu;
};

TEST(Tableur, Csv) {
  // Strings with NUL bytes are given an explicit length, since a plain literal would stop at the
  // first NUL. In the 18-byte UTF-16 case, 2 bytes are the mark, 12 the first line and its line
  // feed, and 4 the surrogate pair D83D DE00, which must come out as the single character U+1F600.
  const std::vector<CasCsv> cas = {
      {"virgules", "a,b\n1,2", {{T("a"), T("b")}, {T("1"), T("2")}}},
      {"points-virgules quand la première ligne en a plus", "Numéro;N°;Désignation\n1;2;Mur, enduit",
       {{T("Numéro"), T("N°"), T("Désignation")}, {T("1"), T("2"), T("Mur, enduit")}}},
      {"égalité : la virgule", "a;b,c\n1", {{T("a;b"), T("c")}, {T("1")}}},
      {"marque d'ordre des octets retirée", "\xEF\xBB\xBFnom,prix\nx,1", {{T("nom"), T("prix")}, {T("x"), T("1")}}},
      {"guillemets : séparateur, saut de ligne et guillemet doublé", "a,b\n\"x,y\",\"l1\nl2 \"\"q\"\"\"",
       {{T("a"), T("b")}, {T("x,y"), T("l1\nl2 \"q\"")}}},
      {"CR LF, CR et LF terminent une ligne", "a\r\nb\rc\nd", {{T("a")}, {T("b")}, {T("c")}, {T("d")}}},
      {"saut final sans ligne vide", "a,b\n1,2\n", {{T("a"), T("b")}, {T("1"), T("2")}}},
      {"dernière ligne faite d'un seul séparateur", "a,b\n,", {{T("a"), T("b")}, {T(""), T("")}}},
      {"ligne vide au milieu gardée (écartée plus tard)", "a\n\nb", {{T("a")}, {T("")}, {T("b")}}},
      {"octets non UTF-8 remplacés", "a\xFF", {{T("a\xEF\xBF\xBD")}}},
      {"classeur ancien format (pas PK) : lu comme texte", std::string("\xD0\xCF\x11\xE0", 4) + ",x",
       {{T("\xEF\xBF\xBD\xEF\xBF\xBD\x11\xEF\xBF\xBD"), T("x")}}},
      {"fichier vide", "", {}},
      {"UTF-16 petit-boutiste avec sa marque", std::string("\xFF\xFEn\0o\0m\0;\0\xE9\0\n\0\x3D\xD8\x00\xDE", 18),
       {{T("nom"), T("é")}, {T("\xF0\x9F\x98\x80")}}},
      {"UTF-16 gros-boutiste avec sa marque", std::string("\xFE\xFF\0a\0,\0b", 8), {{T("a"), T("b")}}},
  };
  for (const auto& c : cas) {
    // The call receives bytes and no file name, so the choice between workbook, UTF-8 and UTF-16
    // text rests on the content.
    const auto feuilles = lireTableur(c.texte);
    // This holds for the empty file as well: it gives one sheet named CSV with no rows, not an
    // empty list of sheets.
    ASSERT_EQ(feuilles.size(), 1u) << c.nom;
    EXPECT_EQ(feuilles[0].nom, "CSV");
    EXPECT_EQ(feuilles[0].lignes, c.attendu) << c.nom;
  }
}

TEST(Tableur, LignesSousLEntete) {
  Feuille f{"F",
            {{T("titre du classeur")},
             {T(" nom "), T(""), T("prix"), T("nom"), 3.0},
             {T("a"), T("ignoré"), 1.0, T("b")},
             {Rien, T(""), Rien},
             {T(""), T("hors colonne"), T(""), T(""), T("")},
             {T("c")}}};
  // The header index is zero-based, so 1 skips the title row. Headers are trimmed, the number 3.0
  // becomes the key "3", and the two "nom" columns share one key at the place of the first. Of the
  // four rows below, the one made of blanks is dropped.
  const auto t = lignesObjets(f, 1);
  EXPECT_EQ(t.entetes, (std::vector<std::string>{"nom", "prix", "3"}));
  ASSERT_EQ(t.lignes.size(), 3u);
  // The later "nom" column wins; a column without header is not a key; a missing cell reads as empty.
  EXPECT_EQ(t.lignes[0], (std::vector<Cellule>{T("b"), 1.0, Rien}));
  // This row is kept although its one non-blank text stands under the empty header: whether a row
  // is blank is judged on its whole width, not on the columns that have a key.
  EXPECT_EQ(t.lignes[1], (std::vector<Cellule>{T(""), T(""), T("")}));
  // The row stops after its first cell, so the second "nom" column has nothing to put over "c".
  // The later column wins where the row reaches it.
  EXPECT_EQ(t.lignes[2], (std::vector<Cellule>{T("c"), Rien, Rien}));
  // Index 9 is past the six rows of the sheet: the result is empty and nothing is thrown.
  EXPECT_TRUE(lignesObjets(f, 9).lignes.empty());
}

TEST(Tableur, Limites) {
  // Exactly 8,388,608 bytes, the largest size accepted; one byte more is refused below.
  const std::string huitMio(8u << 20, 'a');
  EXPECT_NO_THROW(lireTableur(huitMio));
  try {
    lireTableur(huitMio + "a");
    FAIL();
  } catch (const Erreur& e) {
    EXPECT_STREQ(e.what(), "Fichier trop volumineux (max 8 Mo). Réduisez le classeur ou importez par lots.");
  }

  // Limits are lowered so that inputs of a few bytes can cross them.
  LimitesTableur petites;
  petites.lignes = 3;
  petites.colonnes = 4;
  petites.cellules = 6;
  petites.profondeurXml = 6;
  petites.noeudsXml = 40;
  // Twenty cells with one attribute each make 40 nodes, and the row around them passes the limit
  // of 40. They also exceed the column and cell limits, so this case expects the node count to be
  // what stops the reading.
  std::string minuscules;
  for (int i = 0; i < 20; ++i) minuscules += "<c t=\"n\"/>";
  struct Cas {
    const char* nom;
    std::string octets;
    const char* message;
  };
  // The row case holds a single row numbered 4, so the limit applies to the position and not to
  // how many rows are present. In the same way E1 is column 5 of 4. The cell case adds up across
  // rows: 4 + 3 = 7, over 6.
  const std::vector<Cas> cas = {
      {"ligne au-delà", classeurZip({{"F", R"(<row r="4"><c r="A4"><v>1</v></c></row>)"}}), "plus de 3 lignes"},
      {"colonne au-delà", classeurZip({{"F", R"(<row r="1"><c r="E1"><v>1</v></c></row>)"}}), "plus de 4 colonnes"},
      {"colonne lointaine", classeurZip({{"F", R"(<row r="1"><c r="XFD1"><v>1</v></c></row>)"}}), "plus de 4 colonnes"},
      {"trop de cellules", classeurZip({{"F", "<row><c/><c/><c/><c/></row><row><c/><c/><c/></row>"}}),
       "plus de 6 cellules"},
      {"XML trop imbriqué", classeurZip({{"F", "<row><c><is><r><t><x><y><z/></y></x></t></r></is></c></row>"}}),
       "XML imbriqué sur plus de 6 niveaux"},
      {"trop d'éléments et d'attributs XML", classeurZip({{"F", "<row>" + minuscules + "</row>"}}),
       "une partie de plus de 40 éléments et attributs XML"},
      {"CSV trop long", "a\nb\nc\nd", "plus de 3 lignes"},
      {"CSV trop large", "a,b,c,d,e", "plus de 4 colonnes"},
      {"zip illisible", "PK\x03\x04 pas une archive", "Classeur illisible"},
      {"octets binaires (un NUL) : ni classeur ni texte", std::string("\xD0\xCF\x11\xE0\0\0", 6),
       "ni un classeur Excel (.xlsx) ni un texte CSV"},
  };
  for (const auto& c : cas) {
    try {
      lireTableur(c.octets, petites);
      ADD_FAILURE() << c.nom;
    } catch (const Erreur& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.nom;
    }
  }
}

TEST(Tableur, BombeDeDecompression) {
  // 1 GiB of blanks in about 1 MiB; refused after inflating at most the per-entry limit.
  for (const std::uint32_t declaree : {1u << 30, 1000u}) {
    // The declared size is once the real one and once a false 1000 bytes, so a check of the zip
    // header alone would let the second archive through.
    const std::string zip = test::bombeZip(std::size_t{1} << 30, declaree);
    // The archive must stay under the 8 MiB file limit, otherwise it would be refused for its own
    // size and nothing would be inflated.
    ASSERT_LT(zip.size(), 8u << 20);
    try {
      lireTableur(zip);
      ADD_FAILURE() << declaree;
    } catch (const Erreur& e) {
      EXPECT_THAT(e.what(), ::testing::AnyOf(HasSubstr("décompressé dépasse"), HasSubstr("Classeur illisible")))
          << declaree;
    }
  }
}

// Numbers are written in their short form: 12.0 has no decimal part, 0.1 shows no binary rounding
// digits, and negative zero loses its sign.
TEST(Tableur, TexteDesCellules) {
  const std::vector<std::pair<Cellule, std::string>> cas = {
      {Rien, ""}, {T("x"), "x"}, {12.0, "12"}, {0.1, "0.1"}, {-0.0, "0"}, {1234.5, "1234.5"}, {true, "true"}};
  for (const auto& [c, attendu] : cas) EXPECT_EQ(texteCellule(c), attendu);
}

}  // namespace
}  // namespace merovak::documents
