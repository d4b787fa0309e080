// The document commands and the native download through real HTTP.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tests/host/hote_test_support.hpp"

namespace merovak::test {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// One quote with one line, sent whole or stored as d1. The site name holds capitals, accents,
// spaces and a dash on purpose, since the tests read the file name built from it.
json devis() {
  return {{"id", "d1"},
          {"numero", "DEV-2026-0042"},
          {"nom_chantier", "Rénovation cuisine – Mme Dupré"},
          {"statut", "brouillon"},
          {"cree_le", 1767268800000},
          {"modifie_le", 1767268800000},
          {"lignes", json::array({{{"id", "l1"},
                                   {"designation", "Peinture"},
                                   {"unite", "m2"},
                                   {"quantite", 10},
                                   {"prix_unitaire_ht", 20},
                                   {"tva", 10},
                                   {"ordre", 0}}})}};
}

// Returns the raw answer because a PDF body is not JSON and the file name travels in a header,
// neither of which HoteTest::commande gives back. The result is empty when the connection fails,
// so test it before reading the status.
httplib::Result poster(HoteTest& h, const std::string& nom, const json& args) {
  return h.client().Post(("/api/" + nom).c_str(), h.entetesSession(), args.dump(), "application/json");
}

TEST(DocumentsHote, PdfAvecNomDeFichier) {
  HoteTest h;
  auto r = poster(h, "documents/genererPdfDevisClient", {{"devis", devis()}, {"materiaux", json::array()}, {"parametres", json::object()}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/pdf");
  // The quote number comes first, then the site name in lower case without accents, with the
  // spaces and dash between two words reduced to one hyphen.
  EXPECT_THAT(r->get_header_value("Content-Disposition"),
              HasSubstr("filename=\"DEV-2026-0042-renovation-cuisine-mme-dupre.pdf\""));
  // A PDF starts with these five bytes, so an error text sent under the PDF type would fail here.
  EXPECT_EQ(r->body.substr(0, 5), "%PDF-");

  r = poster(h, "documents/genererPdfListeCourses", {{"devis", devis()}, {"materiaux", json::array()}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // The shopping list is named from the quote number and a fixed word; the site name plays no
  // part.
  EXPECT_THAT(r->get_header_value("Content-Disposition"), HasSubstr("filename=\"DEV-2026-0042-bordereau.pdf\""));
}

// The editor names its quote only: the host prints the open working copy, unsaved edits included,
// with its own catalogue and settings; a closed quote prints as stored.
TEST(DocumentsHote, DevisNommeParSonIdentifiant) {
  HoteTest h;
  h.commande("repo/projets/upsert", {{"devis", devis()}});
  // Uses the file name as the probe: it carries the site name, so it tells which version of the
  // quote was printed. A failed request is recorded and gives an empty name, which then fails the
  // caller's match too.
  auto nom = [&](const std::string& commande) {
    auto r = poster(h, commande, {{"projetId", "d1"}});
    EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "");
    return r ? r->get_header_value("Content-Disposition") : "";
  };
  EXPECT_THAT(nom("documents/genererPdfDevisClient"), HasSubstr("renovation-cuisine-mme-dupre.pdf"));

  h.commande("sessions/ouvrir", {{"id", "d1"}, {"page", "p"}});
  // Changes the open copy without saving it. The stored quote keeps its old site name, which the
  // check after closing relies on.
  h.commande("sessions/appliquer",
             {{"id", "d1"}, {"page", "p"}, {"operations", {{{"op", "champDevis"}, {"champ", "nom_chantier"}, {"valeur", "Salle d'eau"}}}}});
  for (const char* commande : {"documents/genererPdfDevisClient", "documents/exporterClasseurXlsx"})
    EXPECT_THAT(nom(commande), HasSubstr("salle-d-eau")) << commande;
  EXPECT_THAT(nom("documents/genererPdfListeCourses"), HasSubstr("DEV-2026-0042-bordereau.pdf"));

  // Closing the last page drops the unsaved edit, so the stored site name is printed again.
  h.commande("sessions/fermer", {{"id", "d1"}, {"page", "p"}});
  EXPECT_THAT(nom("documents/genererPdfDevisClient"), HasSubstr("renovation-cuisine-mme-dupre.pdf"));
  auto [statut, corps] = h.commande("documents/genererPdfDevisClient", {{"projetId", "inconnu"}});
  EXPECT_EQ(statut, 422);
  EXPECT_EQ(corps["error"]["message"], "Devis introuvable.");
}

TEST(DocumentsHote, ArgumentsInvalides) {
  HoteTest h;
  // With neither a quote nor an identifier, the error asks for projetId, the form the editor uses.
  auto [statut, corps] = h.commande("documents/genererPdfDevisClient", json::object());
  EXPECT_EQ(statut, 422);
  EXPECT_EQ(corps["error"]["message"], "Argument manquant : « projetId ».");
  // Here devis is present but is a number, so the error must name devis and not report projetId as
  // missing.
  std::tie(statut, corps) = h.commande("documents/genererPdfListeCourses", {{"devis", 3}, {"materiaux", json::array()}});
  EXPECT_EQ(statut, 422);
  EXPECT_THAT(corps["error"]["message"].get<std::string>(), HasSubstr("« devis »"));
}

TEST(DocumentsHote, TelechargementNatifNumeroteLesNomsPris) {
  HoteTest h;
  // The download command wraps another one: commande names the document command to run and
  // arguments is what that command receives.
  const json args = {{"commande", "documents/genererPdfListeCourses"},
                     {"arguments", {{"devis", devis()}, {"materiaux", json::array()}}}};
  const auto dossier = h.dossier.chemin() / "telechargements";
  // The same request is sent three times into one folder. The first file keeps its name and the
  // later ones get (1) and (2) before the extension, so nothing is overwritten.
  for (const char* attendu : {"DEV-2026-0042-bordereau.pdf", "DEV-2026-0042-bordereau (1).pdf",
                              "DEV-2026-0042-bordereau (2).pdf"}) {
    auto [statut, corps] = h.commande("native/enregistrer_telechargement", args);
    ASSERT_EQ(statut, 200) << corps.dump();
    EXPECT_EQ(corps["result"]["nom"], attendu);
    EXPECT_EQ(corps["result"]["chemin"], (dossier / attendu).string());
    std::ifstream f(dossier / attendu, std::ios::binary);
    // Filled with null bytes first: if the file is missing or too short, the comparison below
    // fails.
    std::string debut(5, '\0');
    f.read(debut.data(), 5);
    EXPECT_EQ(debut, "%PDF-");
  }
}

TEST(DocumentsHote, TelechargementNatifRefuse) {
  HoteTest h;
  // Neither the download command itself, nor another native command, nor an unknown name may be
  // wrapped.
  for (const char* commande : {"native/enregistrer_telechargement", "native/set_webview_zoom", "inconnue/op"}) {
    auto [statut, corps] = h.commande("native/enregistrer_telechargement", {{"commande", commande}});
    EXPECT_EQ(statut, 422) << commande;
    EXPECT_FALSE(corps["error"]["message"].get<std::string>().empty());
  }
  // The wrapped command is allowed here but fails, and its own message must reach the caller
  // unchanged.
  auto [statut, corps] = h.commande("native/enregistrer_telechargement",
                                    {{"commande", "documents/genererPdfListeCourses"}, {"arguments", {{"projetId", "inconnu"}}}});
  EXPECT_EQ(statut, 422);
  EXPECT_EQ(corps["error"]["message"], "Devis introuvable.");

  // In web mode the command does not exist at all: 404, where a refused request answers 422.
  HoteTest web(host::Mode::Web);
  EXPECT_EQ(web.commande("native/enregistrer_telechargement", {{"commande", "documents/genererPdfListeCourses"}}).first,
            404);
}

}  // namespace
}  // namespace merovak::test
