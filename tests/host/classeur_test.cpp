// Workbook and catalogue imports through real HTTP: files as base64 or multipart, progress events,
// re-import by reference, and a decompression bomb refused with the host still answering.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/core/base64.hpp"
#include "tests/host/hote_test_support.hpp"
#include "tests/support/enfant_borne.hpp"
#include "tests/support/zip_brut.hpp"

namespace merovak::test {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// Builds the arguments of an import command, with the bytes as base64 under `fichier`. `autres` is
// merged last, so a key it shares with the two set here replaces them.
json fichier(const std::string& octets, const std::string& nom, const json& autres = json::object()) {
  json args = {{"fichier", encoderBase64(octets)}, {"nomFichier", nom}};
  args.update(autres);
  return args;
}

// Both imports read the same exported bytes, so they can be judged against one workbook. The
// section `lot` and its child `l1` are enough to show that order, parent link and manual costs
// survive.
TEST(ClasseurHote, ExportPuisReimport) {
  HoteTest h;
  const json devis = {
      {"id", "d1"},
      {"numero", "DEV-2026-0009"},
      {"nom_chantier", "Salle d'eau – Écully"},
      {"statut", "brouillon"},
      {"lignes",
       json::array({{{"id", "lot"}, {"designation", "Plomberie"}, {"type_ligne", "section"}, {"ordre", 1}, {"est_ligne_regroupement", true}},
                    {{"id", "l1"},
                     {"designation", "Pose receveur"},
                     {"ligne_parent_id", "lot"},
                     {"ordre", 1},
                     {"quantite", 2},
                     {"ds_saisie_directe", true},
                     {"heures_unitaires", 3},
                     {"manuel_ds", {{"cout_matieres_ht", 180}, {"cout_main_oeuvre_ht", 105}, {"cout_materiel_ht", 0}}}}})}};
  auto c = h.client();
  // The export answers with the file itself and not with a JSON envelope, so the request goes
  // through the HTTP client and `r->body` is the workbook.
  auto r = c.Post("/api/documents/exporterClasseurXlsx", h.entetesSession(),
                  json{{"devis", devis}, {"parametres", json::object()}}.dump(), "application/json");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  // The name joins the quote's number and a slug of its site name: "Salle d'eau – Écully" becomes
  // `salle-d-eau-ecully`, the accent dropped and each run of spaces and punctuation turned into
  // one hyphen.
  EXPECT_THAT(r->get_header_value("Content-Disposition"), HasSubstr("filename=\"DEV-2026-0009-salle-d-eau-ecully-classeur.xlsx\""));
  // An .xlsx file is a ZIP archive, whose first two bytes are `PK`.
  EXPECT_EQ(r->body.substr(0, 2), "PK");

  // Back as base64, then as a multipart part: same lines, VAT from the argument or the settings.
  auto [statut, corps] = h.commande("documents/importerClasseur",
                                    fichier(r->body, "x.xlsx", {{"parametres", json::object()}, {"tva", 5.5}}));
  ASSERT_EQ(statut, 200) << corps.dump();
  const auto& lignes = corps["result"]["lignes"];
  // This check has to stop the test: `lignes` is a const reference, and indexing a const JSON
  // array past its end is undefined.
  ASSERT_EQ(lignes.size(), 2u);
  EXPECT_EQ(lignes[0]["id"], "lot");
  EXPECT_EQ(lignes[1]["ligne_parent_id"], "lot");
  EXPECT_EQ(lignes[1]["manuel_ds"]["cout_main_oeuvre_ht"], 105);
  EXPECT_EQ(lignes[1]["tva"], 5.5);
  EXPECT_EQ(corps["result"]["rejets"], json::array());

  // In the multipart form the bytes travel without base64, the file name is that of the part, and
  // the other arguments are JSON text in a part called `arguments`. No `tva` is given this time,
  // so line `l1` must take `taux_tva_defaut`, 20.
  httplib::MultipartFormDataItems parties = {{"fichier", r->body, "devis.xlsx", "application/octet-stream"},
                                             {"arguments", json{{"parametres", {{"taux_tva_defaut", 20}}}}.dump(), "", ""}};
  auto m = c.Post("/api/documents/importerClasseur", h.entetesSession(), parties);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->status, 200) << m->body;
  EXPECT_EQ(json::parse(m->body)["result"]["lignes"][1]["tva"], 20);
}

TEST(ClasseurHote, FichiersRefuses) {
  HoteTest h;
  struct Cas {
    const char* nom;
    json args;
    const char* message;
  };
  // The first file is 8 × 1,048,576 + 1 = 8,388,609 bytes, one over the limit. Its base64 form is
  // 11,184,812 characters, so the bridge has to let a body of that size through for this message
  // to come back. The second case writes its arguments by hand because `fichier()` would turn
  // `%%%` into valid base64.
  const std::vector<Cas> cas = {
      {"plus de 8 Mo", fichier(std::string((8u << 20) + 1, 'a'), "gros.csv", {{"parametres", json::object()}}),
       "Fichier trop volumineux (max 8 Mo). Réduisez le classeur ou importez par lots."},
      {"pas de base64", {{"fichier", "%%%"}, {"parametres", json::object()}}, "n'est pas en base64"},
      {"sans fichier", {{"parametres", json::object()}}, "Argument manquant : « fichier »."},
  };
  for (const auto& c : cas) {
    auto [statut, corps] = h.commande("documents/importerClasseur", c.args);
    EXPECT_EQ(statut, 422) << c.nom;
    EXPECT_THAT(corps["error"]["message"].get<std::string>(), HasSubstr(c.message)) << c.nom;
  }
}

TEST(ClasseurHote, BombeRefuseeEtHoteDebout) {
  HoteTest h;
  const std::string bombe = bombeZip(std::size_t{1} << 30, 1u << 30);
  for (const char* commande : {"documents/importerClasseur", "catalogues/importerMateriaux", "catalogues/importerOuvrages"}) {
    auto [statut, corps] = h.commande(commande, fichier(bombe, "bombe.xlsx", {{"parametres", json::object()}}));
    EXPECT_EQ(statut, 422) << commande;
    EXPECT_THAT(corps["error"]["message"].get<std::string>(), HasSubstr("décompressé dépasse")) << commande;
  }
  // The list comes from the same host, so an empty array shows both that it still answers and that
  // the refused materials left no row.
  auto [statut, corps] = h.commande("repo/materiaux/list");
  EXPECT_EQ(statut, 200);
  EXPECT_EQ(corps["result"], json::array());
}

// A 1 MB workbook whose one 50 MB shared string fills 300 000 cells, and files that hold no table:
// each refused with its French message, nothing stored, the host's memory small, the host answering.
TEST(ClasseurHote, FichiersHostilesRefusesSansRienStocker) {
  HoteTest h;
  std::string cellules, feuille;
  // Each cell has type `s` and value 0, a reference to the first shared string, so the file holds
  // the text once. Copied into 300 × 1000 cells, 50 MiB would make about 14 TiB; the third cell
  // already brings the total to 150 MiB, past the 128 of the message.
  for (int i = 0; i < 300; ++i) cellules += "<c t=\"s\"><v>0</v></c>";
  for (int r = 1; r <= 1000; ++r) feuille += "<row r=\"" + std::to_string(r) + "\">" + cellules + "</row>";
  const std::string bombe = classeurZip({{"F", feuille}}, "<si><t>" + std::string(50u << 20, 'a') + "</t></si>");
  // Under 1 MiB the workbook is far from the 8 MB file limit, so the refusal has to come from the
  // text limit.
  ASSERT_LT(bombe.size(), 1u << 20);
  const std::string refusTexte = "Classeur refusé : plus de 128 Mo de texte dans ses cellules";
  struct Cas {
    const char* commande;
    std::string octets, nom, message;
  };
  // The PNG header contains NUL bytes, so its length, 16, is given explicitly; built from a plain
  // C string it would stop after eight bytes.
  const std::vector<Cas> cas = {
      {"documents/importerClasseur", bombe, "devis.xlsx", refusTexte},
      {"catalogues/importerMateriaux", bombe, "prix.xlsx", refusTexte},
      {"catalogues/importerOuvrages", bombe, "recettes.xlsx", refusTexte},
      {"documents/importerClasseur", "", "vide.csv", "Fichier vide : aucun classeur à importer."},
      {"documents/importerClasseur", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "photo.xlsx",
       "Fichier illisible : ce n'est ni un classeur Excel (.xlsx) ni un texte CSV."},
  };
  // On Linux, writing 5 here resets the process's peak resident size, so the peak reached while
  // building the workbook is not charged to the imports. The temporary stream is destroyed at the
  // end of the statement, which flushes the write before the loop starts.
  std::ofstream("/proc/self/clear_refs") << "5";
  for (const auto& c : cas) {
    auto [statut, corps] = h.commande(c.commande, fichier(c.octets, c.nom, {{"parametres", json::object()}}));
    EXPECT_EQ(statut, 422) << c.commande << " " << c.nom;
    EXPECT_THAT(corps["error"]["message"].get<std::string>(), HasSubstr(c.message)) << c.commande << " " << c.nom;
    EXPECT_EQ(h.commande("app/info").first, 200);
  }
  EXPECT_LT(creteMemoireMio(), 512u);
  for (const char* liste : {"repo/materiaux/list", "repo/ouvrages/list"}) {
    auto [statut, corps] = h.commande(liste);
    EXPECT_EQ(statut, 200) << liste;
    EXPECT_EQ(corps["result"], json::array()) << liste;
  }
}

TEST(ClasseurHote, MateriauxParLotsAvecProgressionPuisMiseAJour) {
  HoteTest h;
  Flux flux(h, "page-import");
  // Waiting for the opening line ensures that a reader is in place before the import publishes its
  // first progress event.
  flux.attendre(": ouvert");
  std::string csv = "nom;prix_ht;ref\n";
  // Prices run from `0,5` to `129,5`: the decimal comma can stand unquoted because the separator
  // is a semicolon.
  for (int i = 0; i < 130; ++i) csv += "Article " + std::to_string(i) + ";" + std::to_string(i) + ",5;R" + std::to_string(i) + "\n";
  csv += "Sans prix;;\n";
  auto [statut, corps] = h.commande("catalogues/importerMateriaux", fichier(csv, "prix.csv", {{"idImport", "imp-1"}}));
  ASSERT_EQ(statut, 200) << corps.dump();
  EXPECT_EQ(corps["result"]["importes"], 130);
  EXPECT_EQ(corps["result"]["rejets"], json::parse(R"([{"ligne": 132, "raison": "[CSV] Prix manquant pour \"Sans prix\""}])"));
  const std::string recu = flux.attendre("\"percent\":100");
  EXPECT_THAT(recu, HasSubstr("\"idImport\":\"imp-1\",\"percent\":92"));
  EXPECT_THAT(recu, HasSubstr("\"percent\":100"));

  // The same references again, new prices: replaced, not added.
  std::tie(statut, corps) = h.commande("catalogues/importerMateriaux", fichier("nom;prix_ht;ref\nArticle 0;99;R0\n", "prix.csv"));
  ASSERT_EQ(statut, 200);
  std::tie(statut, corps) = h.commande("repo/materiaux/list");
  // A second row for `R0` would make 131. The identifier is built from the reference, `ref-R0`,
  // which is how the new price finds the existing row.
  ASSERT_EQ(corps["result"].size(), 130u);
  for (const auto& m : corps["result"]) {
    if (m["id"] == "ref-R0") {
      EXPECT_EQ(m["prix_achat_ht"], 99);
    }
  }

  // The content is valid JSON but neither an array nor an object with `materiaux`, so its shape is
  // what gets refused.
  std::tie(statut, corps) = h.commande("catalogues/importerMateriaux", fichier("{\"x\": 1}", "liste.json"));
  EXPECT_EQ(statut, 422);
  EXPECT_EQ(corps["error"]["message"], "JSON invalide : attendu un tableau ou { \"materiaux\": [...] }.");
}

TEST(ClasseurHote, OuvragesAPlat) {
  HoteTest h;
  const std::string csv = "ouvrage;type;composant;quantite\nChape;MO;Pose;0,3\nChape;;Mortier;0.05\n;MO;x;1\n";
  for (int fois = 1; fois <= 2; ++fois) {
    auto [statut, corps] = h.commande("catalogues/importerOuvrages", fichier(csv, "ouvrages.csv"));
    ASSERT_EQ(statut, 200) << corps.dump();
    // `importes` counts works, not rows: the two `Chape` rows become one work with its components.
    // They also mix `0,3` and `0.05`, and neither decimal mark causes a rejection.
    EXPECT_EQ(corps["result"]["importes"], 1);
    EXPECT_EQ(corps["result"]["rejets"], json::parse(R"([{"ligne": 4, "raison": "[CSV] L4 : Ouvrage parent manquant"}])"));
  }
  auto [statut, corps] = h.commande("repo/ouvrages/list");
  ASSERT_EQ(corps["result"].size(), 2u);  // fresh identifiers every time
  EXPECT_EQ(corps["result"][0]["composants"][0]["type"], "main_oeuvre");
}

}  // namespace
}  // namespace merovak::test
