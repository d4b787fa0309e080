// Catalogue imports: sheet kinds, material rows (sheets and JSON), batches, flat work packages.
#include "app/catalogues/imports.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/core/erreurs.hpp"
#include "tests/support/zip_brut.hpp"

namespace merovak::catalogues {
namespace {

using documents::Cellule;
using documents::LignesTableur;

// Builds a sheet in memory, without going through a file parser. The default single row matters: a
// sheet with headers but no rows is classed as inconnu, so tests that only care about headers
// still need one row.
LignesTableur tableau(std::vector<std::string> entetes, std::vector<std::vector<std::string>> lignes = {{"x"}}) {
  LignesTableur t{std::move(entetes), {}};
  for (auto& l : lignes) {
    documents::Rangee r;
    // The loop follows the headers, not the row. A short row is padded with empty text cells, and
    // values beyond the last header are dropped. For example, four values under six headers give
    // two empty cells at the end.
    for (std::size_t i = 0; i < t.entetes.size(); ++i) r.placer(i, i < l.size() ? Cellule(l[i]) : Cellule(std::string()));
    t.lignes.push_back(std::move(r));
  }
  return t;
}

// std::string(n, c) repeats a single char, and "é" takes two bytes in UTF-8, so longer characters
// need this loop.
std::string repeter(const std::string& texte, int fois) {
  std::string r;
  for (int i = 0; i < fois; ++i) r += texte;
  return r;
}

TEST(ImportsCatalogue, GenreDeFeuille) {
  // The order of the checks shows in the third case: "ouvrage" alone does not make a sheet of work
  // packages. It also needs a quantity column, and without one a purchase price column makes it a
  // material sheet. Header case and accents do not matter, as "Quantité" and "Prix HT" show.
  const std::vector<std::tuple<const char*, std::vector<std::string>, GenreFeuille>> cas = {
      {"ouvrage et quantité", {"Ouvrage", "Type", "Composant", "Quantité"}, GenreFeuille::ouvrages_aplat},
      {"parent et qty", {"parent", "qty"}, GenreFeuille::ouvrages_aplat},
      {"ouvrage sans quantité mais avec prix d'achat", {"ouvrage", "prix_ht"}, GenreFeuille::materiaux},
      {"prix HT", {"nom", "Prix HT"}, GenreFeuille::materiaux},
      {"PA", {"nom", "PA"}, GenreFeuille::materiaux},
      {"« prix » seul ne suffit pas", {"nom", "prix"}, GenreFeuille::inconnu},
      {"« prix achat HT € » n'est pas égal", {"nom", "prix achat HT €"}, GenreFeuille::materiaux},
  };
  for (const auto& [nom, entetes, attendu] : cas) EXPECT_EQ(genreFeuille(tableau(entetes)), attendu) << nom;
  // The same headers with a row would be a material sheet; with no rows there is nothing to
  // import, hence inconnu.
  EXPECT_EQ(genreFeuille(tableau({"nom", "prix_ht"}, {})), GenreFeuille::inconnu);
}

TEST(ImportsCatalogue, MateriauxDUnCsv) {
  struct Cas {
    const char* nom;
    std::string csv;
    std::size_t materiaux;
    std::vector<RejetImport> rejets;
  };
  const std::vector<Cas> cas = {
      {"« prix » n'est pas un marqueur", "nom;prix\nSable 0/4;32,50", 0, {}},
      {"prix_ht", "nom;prix_ht\nSable 0/4;32,50", 1, {}},
      {"rejets numérotés depuis 2, préfixés de la feuille", "nom,prix_ht\n,3\nCiment,\nSable,abc\nGravier,4",
       1,
       {{2, "[CSV] Nom de matériau manquant"},
        {3, "[CSV] Prix manquant pour \"Ciment\""},
        {4, "[CSV] Prix manquant pour \"Sable\""}}},
      // Lengths count characters, not bytes: 500 "é" fit; the text itself is never quoted.
      {"textes trop longs rejetés",
       "nom;prix_ht;description\n" + std::string(501, 'n') + ";1;\n" + repeter("é", 500) + ";1;\nSable;1;" +
           std::string(2001, 'd'),
       1,
       {{2, "[CSV] Texte trop long dans « nom » : 501 caractères (500 au plus)"},
        {4, "[CSV] Texte trop long dans « description » : 2001 caractères (2000 au plus)"}}},
  };
  for (const auto& c : cas) {
    const auto r = lireMateriaux(c.csv, "prix.csv");
    EXPECT_EQ(r.materiaux.size(), c.materiaux) << c.nom;
    // Comparing the whole vector also fixes the order of the rejects and their exact wording,
    // which users read.
    EXPECT_EQ(r.rejets, c.rejets) << c.nom;
  }
  // The material is copied out, because the result it comes from is a temporary destroyed at the
  // end of the statement. at(0) throws if nothing was read, so the test fails cleanly instead of
  // reading out of bounds.
  const auto sable = lireMateriaux("nom;prix_ht\nSable 0/4;32,50", "prix.csv").materiaux.at(0);
  // The semicolon separates the fields here, which leaves the comma free to be the decimal mark:
  // "32,50" is one cell worth 32.5.
  EXPECT_EQ(sable.prix_achat_ht, 32.5);
  EXPECT_EQ(sable.unite, "u");
  // Without a reference there is nothing to derive an id from, so it stays empty.
  EXPECT_EQ(sable.id, "");
}

TEST(ImportsCatalogue, ChampsDUnMateriau) {
  // The header has two price columns, 99 under a synonym and 6,50 under the field's own name,
  // placed last so that position cannot decide. The tags cell is quoted because it contains the
  // field separator.
  const auto r = lireMateriaux(
      "Référence;Libellé;Unité;Prix achat;Fournisseur;Transport;Pertes;TVA;Catégorie;Description;prix_achat_ht\n"
      "CIM-35;Ciment 35 kg;sac;99;Négoce;5;3 %;20;\"sol; carrelage|mur\";Gris;6,50\n",
      "liste.csv");
  ASSERT_EQ(r.materiaux.size(), 1u);
  const auto& m = r.materiaux[0];
  EXPECT_EQ(m.id, "ref-CIM-35");
  EXPECT_EQ(m.ref, "CIM-35");
  EXPECT_EQ(m.nom, "Ciment 35 kg");
  EXPECT_EQ(m.unite, "sac");
  EXPECT_EQ(m.prix_achat_ht, 6.5);  // the column named like the field wins over synonyms
  EXPECT_EQ(m.fournisseur, "Négoce");
  EXPECT_EQ(m.frais_transport_pct, 5);
  EXPECT_EQ(m.pertes_pct, 3);  // "3 %" reads as 3, as the settings page reads a percentage
  EXPECT_EQ(m.tva, 20);
  // Both ";" and "|" split tags, and the blank after the semicolon is trimmed.
  EXPECT_EQ(m.tags, (std::vector<std::string>{"sol", "carrelage", "mur"}));
  EXPECT_EQ(m.description, "Gris");

  // No unit column: the supplier is not the unit.
  const auto sansUnite = lireMateriaux("nom,prix_ht,fournisseur\nSable,3,Point P", "a.csv").materiaux.at(0);
  EXPECT_EQ(sansUnite.unite, "u");
}

TEST(ImportsCatalogue, ModeleReimporteRemplaceParReference) {
  // The text starts with a UTF-8 byte order mark. Unless it is stripped, the first header would
  // not read as "nom" and the names would be lost. The \xBF escape ends where it should because
  // "n" is not a hexadecimal digit; a header starting with a to f would be swallowed by it. The
  // last line has no newline and must still be read.
  const std::string modele =
      "\xEF\xBB\xBFnom,unite,prix_achat_ht,fournisseur,ref\nCiment CPJ 45 sac 35 kg,sac,6.50,Négociant,CIM-35\n"
      "Placo BA13 2.5m,u,4.20,Négociant,BA13";
  const auto r = lireMateriaux(modele, "modele-import-materiaux.csv");
  ASSERT_EQ(r.materiaux.size(), 2u);
  // The id comes from the reference and not from the name: this cement and the "Ciment 35 kg" of
  // the previous test have different names but share ref-CIM-35.
  EXPECT_EQ(r.materiaux[0].id, "ref-CIM-35");
  EXPECT_EQ(r.materiaux[1].id, "ref-BA13");
}

TEST(ImportsCatalogue, MateriauxJson) {
  struct Cas {
    const char* nom;
    std::string json;
    std::vector<std::string> noms;
    std::vector<RejetImport> rejets;
  };
  // The list may be the root array or sit under "materiaux" or "items", the former winning when
  // both exist. Rejects are numbered by position from 1, as there is no header line, and carry no
  // sheet prefix. In the second case elements 1 and 3 are rejected while element 2 is kept, its
  // price "2,5 €" being read from text.
  const std::vector<Cas> cas = {
      {"items", R"({"items": [{"nom": "Tuile", "prix_achat_ht": 1.2}]})", {"Tuile"}, {}},
      {"tableau, éléments non objets rejetés à leur position", R"([1, {"nom": "A", "prix_achat_ht": "2,5 €"}, "x"])",
       {"A"},
       {{1, "Élément ignoré : un objet { \"nom\": …, \"prix_achat_ht\": … } est attendu"},
        {3, "Élément ignoré : un objet { \"nom\": …, \"prix_achat_ht\": … } est attendu"}}},
      {"materiaux avant items", R"({"materiaux": [{"nom": "M", "pa": 1}], "items": [{"nom": "I", "pa": 1}]})", {"M"}, {}},
      {"sans prix : rejet à sa position", R"([{"nom": "Tuile"}])", {}, {{1, "Prix manquant pour \"Tuile\""}}},
  };
  for (const auto& c : cas) {
    // The upper-case extension is deliberate: the name must still lead to the JSON reader.
    const auto r = lireMateriaux(c.json, "Prix.JSON");
    std::vector<std::string> noms;
    for (const auto& m : r.materiaux) noms.push_back(m.nom);
    EXPECT_EQ(noms, c.noms) << c.nom;
    EXPECT_EQ(r.rejets, c.rejets) << c.nom;
  }
  const auto tuile = lireMateriaux(R"([{"nom": "Tuile", "prix_achat_ht": 1.2, "tags": ["toit", "", 3]}])", "a.json").materiaux.at(0);
  EXPECT_EQ(tuile.unite, "u");
  // Empty tags are dropped and the number 3 becomes text, so one odd tag does not cost the whole
  // material.
  EXPECT_EQ(tuile.tags, (std::vector<std::string>{"toit", "3"}));

  // Three wrong shapes: an object without a known list, a bare number, and a known key whose value
  // is not an array.
  for (const char* mauvais : {R"({"a": 1})", "42", R"({"items": 3})"}) {
    try {
      lireMateriaux(mauvais, "a.json");
      // Reached only if nothing was thrown. It records the failure without leaving the loop, so
      // the remaining inputs are still tried.
      ADD_FAILURE() << mauvais;
    } catch (const Erreur& e) {
      EXPECT_STREQ(e.what(), "JSON invalide : attendu un tableau ou { \"materiaux\": [...] }.");
    }
  }
  // Broken syntax must also surface as Erreur, not as the JSON parser's own exception type.
  EXPECT_THROW(lireMateriaux("[{", "a.json"), Erreur);
}

TEST(ImportsCatalogue, ParLotsDeCentVingt) {
  std::string csv = "nom,prix_ht\n";
  // M0 costs 0 and is still counted among the 300 below: zero is a price, not a missing one.
  for (int i = 0; i < 300; ++i) csv += "M" + std::to_string(i) + "," + std::to_string(i) + "\n";
  std::vector<std::size_t> lots;
  std::vector<int> progression;
  const auto r = importerMateriaux(
      csv, "a.csv", [&](std::vector<Materiau> lot) { lots.push_back(lot.size()); },
      [&](int p) { progression.push_back(p); });
  EXPECT_EQ(r.importes, 300u);
  EXPECT_EQ(lots, (std::vector<std::size_t>{120, 120, 60}));
  // Progress is the share of rows done after each batch: 120 of 300 is 40, 240 is 80, 300 is 100.
  EXPECT_EQ(progression, (std::vector<int>{40, 80, 100}));

  // Nothing read, nothing written.
  lots.clear();
  // The lone "prix" column leaves the sheet unrecognised, so the write callback must not be
  // called, not even with an empty batch. The progress callback is optional and left out here.
  EXPECT_EQ(importerMateriaux("nom;prix\nx;1", "a.csv", [&](std::vector<Materiau> lot) { lots.push_back(lot.size()); }).importes, 0u);
  EXPECT_TRUE(lots.empty());

  // A failing batch is raised; the first one stays written.
  int appels = 0;
  EXPECT_THROW(importerMateriaux(csv, "a.csv",
                                 [&](std::vector<Materiau>) {
                                   // The first call returns normally and the second throws, as a
                                   // full disk would halfway through an import.
                                   if (++appels == 2) throw Erreur("disque plein");
                                 }),
               Erreur);
  // 300 rows would make three batches; a count of 2 shows that the import stops at the failure and
  // does not retry.
  EXPECT_EQ(appels, 2);
}

TEST(ImportsCatalogue, OuvragesAPlat) {
  const auto r = convertirOuvragesAplat(tableau({"ouvrage", "type", "composant", "quantite", "unite", "prix"},
                                                {{"Chape", "MO", "Pose", "0,3"},
                                                 {"Chape", "", "Mortier", "0.05", "", "12"},
                                                 {"", "MO", "x", "1"},
                                                 {"Démolir", "Démolition", "", "2"},
                                                 {"Démolir", "sable", "Sable", ""},
                                                 {"Démolir", "Travail", "", "1", "j"}}));
  ASSERT_EQ(r.ouvrages.size(), 2u);
  const auto& chape = r.ouvrages[0];
  EXPECT_EQ(chape.nom, "Chape");
  EXPECT_EQ(chape.unite, "u");
  ASSERT_EQ(chape.composants.size(), 2u);
  EXPECT_EQ(chape.composants[0].type, TypeComposant::main_oeuvre);
  EXPECT_EQ(chape.composants[0].quantite, 0.3);
  // The unit cell is empty here, and the default depends on the type: hours for labour, "u" for a
  // material.
  EXPECT_EQ(chape.composants[0].unite, "h");
  EXPECT_EQ(chape.composants[1].type, TypeComposant::materiau);
  EXPECT_EQ(chape.composants[1].unite, "u");
  EXPECT_EQ(chape.composants[1].prix_unitaire_override, 12);
  // The price typed in the sheet is kept as an override on the component, which is not linked to
  // any catalogue material.
  EXPECT_FALSE(chape.composants[1].ref_id);
  const auto& demolir = r.ouvrages[1];
  ASSERT_EQ(demolir.composants.size(), 2u);
  // "Démolition" holds the letters "mo" but not the word: no known type, a material.
  EXPECT_EQ(demolir.composants[0].type, TypeComposant::materiau);
  // An unnamed component takes the label of its type.
  EXPECT_EQ(demolir.composants[0].nom, "Matériau");
  EXPECT_EQ(demolir.composants[1].unite, "j");
  EXPECT_EQ(r.rejets, (std::vector<RejetImport>{{4, "Ouvrage parent manquant"}, {6, "Quantité manquante pour Sable"}}));

  const auto longs = convertirOuvragesAplat(
      tableau({"ouvrage", "composant", "quantite"}, {{std::string(501, 'o'), "x", "1"}, {"Mur", std::string(501, 'c'), "1"}}));
  // A package whose only row is rejected does not appear at all: "Mur" is not left behind as an
  // empty package.
  EXPECT_TRUE(longs.ouvrages.empty());
  EXPECT_EQ(longs.rejets, (std::vector<RejetImport>{{2, "Texte trop long dans « ouvrage » : 501 caractères (500 au plus)"},
                                                    {3, "Texte trop long dans « composant » : 501 caractères (500 au plus)"}}));
}

// Words, not fragments: the component's name column is not the package's, and its type is read by
// whole words.
TEST(ImportsCatalogue, OuvragesAPlatLisentDesMots) {
  // Labour is written four ways, varying the abbreviation, apostrophe, hyphen, underscore, case
  // and the œ ligature. Mortier, Moellon and Démontage are the traps: each contains "mo" without
  // being labour, and types that are not recognised fall back to material.
  const auto r = convertirOuvragesAplat(tableau({"nom_ouvrage", "type", "designation", "quantite"},
                                                {{"Carrelage", "Mortier colle", "Colle C2", "4"},
                                                 {"Carrelage", "MO", "Pose", "0.8"},
                                                 {"Carrelage", "main d'oeuvre", "Joints", "0.1"},
                                                 {"Carrelage", "Main-d’Œuvre", "Plinthes", "0.2"},
                                                 {"Carrelage", "main_oeuvre", "Nettoyage", "0.1"},
                                                 {"Carrelage", "Matériau", "Carreaux", "1.1"},
                                                 {"Carrelage", "fourniture", "Croisillons", "1"},
                                                 {"Carrelage", "Engin", "Carotteuse", "0.1"},
                                                 {"Carrelage", "matériel", "Échafaudage", "1"},
                                                 {"Carrelage", "Moellon", "Moellons", "2"},
                                                 {"Carrelage", "Démontage", "Dépose", "1"}}));
  // Eleven rows carry the same package name, so they must give one package with eleven components.
  ASSERT_EQ(r.ouvrages.size(), 1u);
  const auto& c = r.ouvrages[0].composants;
  const std::vector<std::pair<std::string, TypeComposant>> attendus = {
      {"Colle C2", TypeComposant::materiau},     {"Pose", TypeComposant::main_oeuvre},
      {"Joints", TypeComposant::main_oeuvre},    {"Plinthes", TypeComposant::main_oeuvre},
      {"Nettoyage", TypeComposant::main_oeuvre}, {"Carreaux", TypeComposant::materiau},
      {"Croisillons", TypeComposant::materiau},  {"Carotteuse", TypeComposant::engin},
      {"Échafaudage", TypeComposant::materiel},  {"Moellons", TypeComposant::materiau},
      {"Dépose", TypeComposant::materiau},
  };
  // ASSERT stops the test here on a mismatch; otherwise the loop below could index past the end of
  // attendus.
  ASSERT_EQ(c.size(), attendus.size());
  for (std::size_t k = 0; k < c.size(); ++k) {
    EXPECT_EQ(c[k].nom, attendus[k].first) << "the designation, not the package's name";
    EXPECT_EQ(c[k].type, attendus[k].second) << attendus[k].first;
  }

  // Without a name column the components are not named after their package.
  const auto sansNom = convertirOuvragesAplat(tableau({"nom_ouvrage", "type", "quantite"}, {{"Chape", "MO", "1"}}));
  EXPECT_EQ(sansNom.ouvrages.at(0).composants.at(0).nom, "Main d’œuvre");
}

TEST(ImportsCatalogue, OuvragesDUnClasseur) {
  const std::string zip = merovak::test::classeurZip(
      {{"Prix", R"(<row><c t="inlineStr"><is><t>nom</t></is></c><c t="inlineStr"><is><t>pa</t></is></c></row>)"},
       {"Recettes",
        R"(<row><c t="inlineStr"><is><t>ouvrage</t></is></c><c t="inlineStr"><is><t>qte</t></is></c></row>)"
        R"(<row><c t="inlineStr"><is><t>Mur</t></is></c><c><v>2</v></c></row>)"
        R"(<row><c t="inlineStr"><is><t>Mur</t></is></c></row>)"}});
  const auto r = lireOuvragesAplat(zip);
  ASSERT_EQ(r.ouvrages.size(), 1u);
  EXPECT_EQ(r.ouvrages[0].composants.at(0).nom, "Matériau");
  EXPECT_EQ(r.rejets, (std::vector<RejetImport>{{3, "[Recettes] L3 : Quantité manquante pour "}}));
}

}  // namespace
}  // namespace merovak::catalogues
