// The plan commands through real HTTP: import checks, pages, calibration, measurements feeding the
// quote's lines, OCR-free export, and a hostile page that leaves the host up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/core/base64.hpp"
#include "tests/app/plans/pdf_exemple.hpp"
#include "tests/host/hote_test_support.hpp"

namespace merovak::test {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// A status other than 200 is recorded with the whole body but doesn't stop the test. Setup
// commands are wrapped in this even when their result is ignored, so that a failed step shows up
// where it happened.
json resultat(const std::pair<int, json>& r) {
  EXPECT_EQ(r.first, 200) << r.second.dump();
  return r.second["result"];
}

// The counterpart of resultat for refusals: 422 is the status expected when a command turns the
// request down, and the message is compared word for word by most callers.
std::string messageErreur(const std::pair<int, json>& r) {
  EXPECT_EQ(r.first, 422) << r.second.dump();
  return r.second["error"]["message"].get<std::string>();
}

// Corners in drawing order, in page pixels, without repeating the first one at the end.
// rectangle(160, 120) encloses 19,200 px².
json rectangle(double l, double h) { return json::array({{0, 0}, {l, 0}, {l, h}, {0, h}}); }

// Starting state for most tests: a host, one quote q1 with a single price line l1 of quantity 1,
// and the plan opened for it. h is declared before plan because the constructor needs a running
// host to obtain the plan.
struct Chantier {
  HoteTest h;
  json plan;
  Chantier() {
    resultat(h.commande("repo/projets/upsert",
                        {{"devis", {{"id", "q1"},
                                    {"nom_chantier", "Maison"},
                                    {"lignes", json::array({{{"id", "l1"}, {"designation", "Carrelage"}, {"quantite", 1}}})}}}}));
    // Has to follow the upsert, since opening a plan for an unknown quote is refused.
    plan = resultat(h.commande("plans/ouvrirPourDevis", {{"projetId", "q1"}}));
  }
  // Reads the stored quote again on every call, so it sees the effect of the latest command but
  // not edits still held in a session's working copy. Index 0 is enough because q1 has one line
  // here.
  json ligne() { return resultat(h.commande("repo/projets/get", {{"id", "q1"}}))["lignes"][0]; }
  // Returns the body without checking the status, so the same helper serves refused imports, read
  // through "error", and accepted ones, read through "result". It always targets the plan opened
  // by the constructor: a second call replaces the PDF of the same plan.
  json attacher(const std::string& octets, const std::string& nom) {
    return h.commande("plans/attacherPdf", {{"id", plan["id"]}, {"fichier", encoderBase64(octets)}, {"nomFichier", nom}})
        .second;
  }
};

TEST(PlansHote, ImportsRefusesSansRienPerdre) {
  Chantier c;
  EXPECT_EQ(messageErreur(c.h.commande("plans/ouvrirPourDevis", {{"projetId", "inconnu"}})), "Devis introuvable.");
  // Opening the plan of the same quote twice gives back the existing plan, not a second one.
  EXPECT_EQ(resultat(c.h.commande("plans/ouvrirPourDevis", {{"projetId", "q1"}}))["id"], c.plan["id"]);

  std::string tropGros = "%PDF-1.7\n";
  // One byte over the limit: 25 × 1024 × 1024 = 26,214,400. Rounded to one decimal, both sizes in
  // the message read 25.0. The PDF header in front leaves the size as the reason for refusal.
  tropGros.resize(26214401, ' ');
  // The page tree's only kid is the tree itself: one page declared, none reachable.
  std::string boucle = pdfBrut("");
  // 13 is the length of "/Kids [3 0 R]", and the replacement is just as long, so the byte offsets
  // of everything after it don't move.
  boucle.replace(boucle.find("/Kids [3 0 R]"), 13, "/Kids [2 0 R]");
  struct Cas {
    const char* pourquoi;
    std::string octets, nom, message;
  };
  // The third case has a .PDF name but no PDF content: it gets past the format check, upper-case
  // extension included, and fails on reading. That is why its message differs from the image's.
  const Cas cas[] = {
      {"26 214 401 octets", tropGros, "gros.pdf", "PDF trop volumineux (25.0 Mo). Maximum 25.0 Mo."},
      {"une image", "\x89PNG\r\n\x1a\n", "photo.png", "Format non supporté : importez un fichier PDF."},
      {"un faux PDF", "pas un pdf du tout", "plan.PDF", "Impossible de lire ce PDF."},
      {"un arbre de pages qui boucle", boucle, "boucle.pdf", "PDF illisible : l'arbre des pages est invalide."},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.pourquoi);
    EXPECT_EQ(c.attacher(k.octets, k.nom)["error"]["message"], k.message);
  }
  // Read back from storage after the four refusals: the plan must still have no page and its
  // initial name.
  const auto stocke = resultat(c.h.commande("repo/drawing_documents/get", {{"id", c.plan["id"]}}));
  EXPECT_EQ(stocke["page_count"], 0);
  EXPECT_EQ(stocke["file_name"], "Plan");
}

// Finite points ±1e308 apart measure an infinite length or area: refused, and nothing stored.
TEST(PlansHote, MesureDemesureeRefuseeSansRienStocker) {
  Chantier c;
  const json id = c.attacher(pdfExemple(300, 200, "", 28, 1), "rdc.pdf")["result"]["id"];
  // Calibration comes first, otherwise the measurements below would be refused for the missing
  // scale and the overflow would never be reached.
  resultat(c.h.commande("plans/calibrer",
                        {{"id", id}, {"page", 1}, {"scale_pixels", 200}, {"scale_real", 5}, {"scale_unit", "m"}}));
  // Each coordinate is a valid finite double; the overflow appears in the computation. 1e308 ×
  // 1e308 is far out of range, and the length of 2e308 exceeds the largest double, about 1.8e308.
  const std::pair<const char*, json> cas[] = {
      {"area", rectangle(1e308, 1e308)},
      {"length", json::array({{-1e308, 0}, {1e308, 0}})},
  };
  for (const auto& [kind, points] : cas) {
    EXPECT_EQ(messageErreur(c.h.commande("plans/ajouterMesure", {{"id", id},
                                                                {"page", 1},
                                                                {"kind", kind},
                                                                {"points", points},
                                                                {"feeds_ligne_id", "l1"}})),
              "Tracé invalide : la mesure dépasse les dimensions d'un plan.")
        << kind;
  }
  const auto stocke = resultat(c.h.commande("repo/drawing_documents/get", {{"id", id}}));
  // Either no page entry exists or the first one has no measurement. The emptiness test must stay
  // on the left, as it guards the access to index 0.
  EXPECT_TRUE(stocke["pages"].empty() || stocke["pages"][0]["measurements"].empty()) << stocke.dump();
  EXPECT_EQ(c.ligne()["quantite"], 1);
}

// The steps build on one another: each expected quantity depends on the scale, links and
// measurements left by the steps before it, so they can't be reordered or removed separately.
TEST(PlansHote, MesuresQuiAlimententUneLigne) {
  Chantier c;
  auto plan = c.attacher(pdfExemple(300, 200, "", 28, 2), "rdc.pdf")["result"];
  EXPECT_EQ(plan["page_count"], 2);
  EXPECT_EQ(plan["file_name"], "rdc.pdf");
  const json id = plan["id"];

  // Posted directly because a successful render answers with image bytes, not with a JSON result
  // that resultat could read.
  auto png = c.h.client().Post("/api/plans/rendrePage", c.h.entetesSession(),
                               json{{"id", id}, {"page", 2}, {"echelle", 2}}.dump(), "application/json");
  // Without a response there is nothing to dereference, so the test stops here instead of
  // continuing.
  ASSERT_TRUE(png);
  EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
  // Pages are numbered from 1: page 2 of this two-page file was just rendered, page 3 doesn't
  // exist.
  EXPECT_EQ(messageErreur(c.h.commande("plans/rendrePage", {{"id", id}, {"page", 3}, {"echelle", 2}})),
            "Page 3 absente de ce plan.");
  // Must run before the calibration below, which would make this measurement acceptable.
  EXPECT_EQ(messageErreur(c.h.commande("plans/ajouterMesure",
                                       {{"id", id}, {"page", 1}, {"kind", "area"}, {"points", rectangle(10, 10)}})),
            "Calibration requise avant de mesurer.");

  plan = resultat(c.h.commande("plans/calibrer",
                               {{"id", id}, {"page", 1}, {"scale_pixels", 200}, {"scale_real", 5}, {"scale_unit", "m"}}));
  // 160 × 120 px and 160 × 80 px at 0.025 m/px: 12 m² and 8 m².
  resultat(c.h.commande("plans/ajouterMesure", {{"id", id},
                                                {"page", 1},
                                                {"kind", "area"},
                                                {"points", rectangle(160, 120)},
                                                {"feeds_ligne_id", "l1"}}));
  plan = resultat(c.h.commande("plans/ajouterMesure", {{"id", id},
                                                       {"page", 1},
                                                       {"kind", "area"},
                                                       {"points", rectangle(160, 80)},
                                                       {"label", "  Cuisine "},
                                                       {"feeds_ligne_id", "l1"}}));
  // A copy, so the ids of both measurements stay available after plan is reassigned and after one
  // of them is deleted.
  const auto mesures = plan["pages"][0]["measurements"];
  ASSERT_EQ(mesures.size(), 2u);
  EXPECT_EQ(mesures[1]["label"], "Cuisine");
  // Measurements linked to the same line add up: 12 + 8 = 20. The line also takes their unit and
  // is flagged as driven by the plan.
  EXPECT_DOUBLE_EQ(c.ligne()["quantite"].get<double>(), 20);
  EXPECT_EQ(c.ligne()["unite"], "m2");
  EXPECT_EQ(c.ligne()["quantite_pilotee_par_plan"], true);

  // A new scale rescales the page, and the line follows: 200 px for 10 m quadruples the areas.
  resultat(c.h.commande("plans/calibrer",
                        {{"id", id}, {"page", 1}, {"scale_pixels", 200}, {"scale_real", 10}, {"scale_unit", "m"}}));
  // The scale goes from 0.025 to 0.05 m/px. Areas grow with its square, so 12 and 8 become 48 and
  // 32, and the line moves from 20 to 80 without any new link.
  EXPECT_DOUBLE_EQ(c.ligne()["quantite"].get<double>(), 80);

  // A height turns one area into a volume: mixed units leave the line as it was.
  plan = resultat(c.h.commande("plans/modifierMesure",
                               {{"id", id}, {"page", 1}, {"mesureId", mesures[0]["id"]}, {"height", 2.5}}));
  // 48 m² × 2.5 m is a volume, while the other linked measurement is still 32 m²; the two can't be
  // summed.
  EXPECT_EQ(plan["pages"][0]["measurements"][0]["unit"], "m3");
  EXPECT_DOUBLE_EQ(c.ligne()["quantite"].get<double>(), 80);

  // Unlinking the volume lets the line follow the remaining area alone.
  resultat(c.h.commande("plans/modifierMesure",
                        {{"id", id}, {"page", 1}, {"mesureId", mesures[0]["id"]}, {"feeds_ligne_id", nullptr}}));
  // A null link detaches the measurement without deleting it. What remains is 8 m × 4 m = 32 m².
  EXPECT_DOUBLE_EQ(c.ligne()["quantite"].get<double>(), 32);

  plan = resultat(c.h.commande("plans/supprimerMesure", {{"id", id}, {"page", 1}, {"mesureId", mesures[1]["id"]}}));
  // The measurement left is the volume, which no longer feeds the line.
  EXPECT_EQ(plan["pages"][0]["measurements"].size(), 1u);
  EXPECT_DOUBLE_EQ(c.ligne()["quantite"].get<double>(), 32);  // the last linked one gone: the line keeps it

  auto pdf = c.h.client().Post("/api/plans/exporterPageAnnotee", c.h.entetesSession(), json{{"id", id}, {"page", 1}}.dump(),
                               "application/json");
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->status, 200);
  EXPECT_EQ(pdf->body.substr(0, 5), "%PDF-");
  // The exported name keeps the full imported file name, extension included, and appends the page
  // number.
  EXPECT_THAT(pdf->get_header_value("Content-Disposition"), HasSubstr("rdc.pdf-page-1.pdf"));

  // Replacing the PDF drops every calibration and measurement.
  plan = c.attacher(pdfExemple(300, 200), "etage.pdf")["result"];
  EXPECT_TRUE(plan["pages"].empty());
}

// With the quote open in an editor, the measurement reaches the working copy (and the other pages),
// not the stored quote behind the user's back; a quantity the user took back stays theirs.
TEST(PlansHote, DevisOuvertDansLEditeur) {
  Chantier c;
  const json id = c.attacher(pdfExemple(300, 200), "rdc.pdf")["result"]["id"];
  resultat(c.h.commande("plans/calibrer",
                        {{"id", id}, {"page", 1}, {"scale_pixels", 200}, {"scale_real", 5}, {"scale_unit", "m"}}));
  // The event stream is opened before the sessions and the measurement, under the same page name
  // as the second session, so the update meant for that page can be observed.
  Flux autre(c.h, "autre");
  // The sessions must be open before the measurement is added: they are what sends it to the
  // working copy instead of the stored quote.
  resultat(c.h.commande("sessions/ouvrir", {{"id", "q1"}, {"page", "editeur"}}));
  resultat(c.h.commande("sessions/ouvrir", {{"id", "q1"}, {"page", "autre"}}));
  const json mesure = resultat(c.h.commande(
      "plans/ajouterMesure",
      {{"id", id}, {"page", 1}, {"kind", "area"}, {"points", rectangle(160, 120)}, {"feeds_ligne_id", "l1"}}))["pages"][0]["measurements"][0];

  // In the working copy a line sits one level deeper than in the stored quote, under "ligne". A
  // missing l1 is reported with the whole copy printed.
  auto ligneDeLaCopie = [&] {
    const json copie = resultat(c.h.commande("sessions/copie", {{"id", "q1"}}));
    for (const auto& r : copie["lignes"])
      if (r["ligne"]["id"] == "l1") return r["ligne"];
    ADD_FAILURE() << copie.dump();
    return json();
  };
  EXPECT_DOUBLE_EQ(ligneDeLaCopie()["quantite"].get<double>(), 12);
  EXPECT_EQ(ligneDeLaCopie()["quantite_pilotee_par_plan"], true);
  // The driven flag has to arrive inside a session event, which shows that a page other than the
  // editor is told about the change.
  EXPECT_NE(autre.attendre("\"quantite_pilotee_par_plan\":true").find("event: session"), std::string::npos);
  // Nothing has been saved yet, so the stored quote still holds its initial quantity.
  EXPECT_DOUBLE_EQ(c.ligne()["quantite"].get<double>(), 1);

  // The editor types 7 over the 12 supplied by the plan, which takes the line back from it.
  resultat(c.h.commande("sessions/appliquer", {{"id", "q1"},
                                               {"page", "editeur"},
                                               {"operations", {{{"op", "champsLigne"}, {"id", "l1"}, {"champs", {{"quantite", 7}}}}}}}));
  // Renaming touches a measurement still linked to l1, an occasion to push 12 again; the typed 7
  // must survive it.
  resultat(c.h.commande("plans/modifierMesure", {{"id", id}, {"page", 1}, {"mesureId", mesure["id"]}, {"label", "Salon"}}));
  EXPECT_DOUBLE_EQ(ligneDeLaCopie()["quantite"].get<double>(), 7);

  // Saving is what carries the working copy into the stored quote.
  resultat(c.h.commande("sessions/enregistrer", {{"id", "q1"}, {"page", "editeur"}}));
  EXPECT_DOUBLE_EQ(c.ligne()["quantite"].get<double>(), 7);
}

// A measurement feeds a price line of its own quote only: a lot, a sub-part or another quote's line is
// refused and nothing is stored. A quantity the user typed is handed back to the plan only when asked.
TEST(PlansHote, LigneAlimenteeDuMemeDevisEtQuantiteRendueAuPlan) {
  HoteTest h;
  // A three-level chain, lot then sp then l1, so that both kinds of grouping line are tried as
  // targets. l1 starts with a typed quantity and an explicit false flag.
  const json lignes = json::array({
      {{"id", "lot"}, {"designation", "Sols"}, {"type_ligne", "section"}, {"est_ligne_regroupement", true}},
      {{"id", "sp"}, {"designation", "Rez-de-chaussée"}, {"type_ligne", "sous_section"}, {"ligne_parent_id", "lot"}},
      {{"id", "l1"}, {"designation", "Carrelage"}, {"ligne_parent_id", "sp"}, {"quantite", 3}, {"quantite_pilotee_par_plan", false}},
  });
  resultat(h.commande("repo/projets/upsert", {{"devis", {{"id", "q1"}, {"nom_chantier", "Maison"}, {"lignes", lignes}}}}));
  resultat(h.commande("repo/projets/upsert",
                      {{"devis", {{"id", "q2"}, {"nom_chantier", "Voisin"}, {"lignes", json::array({{{"id", "ailleurs"}, {"designation", "Peinture"}}})}}}}));
  const json id = resultat(h.commande("plans/ouvrirPourDevis", {{"projetId", "q1"}}))["id"];
  resultat(h.commande("plans/attacherPdf", {{"id", id}, {"fichier", encoderBase64(pdfExemple(300, 200))}, {"nomFichier", "rdc.pdf"}}));
  resultat(h.commande("plans/calibrer", {{"id", id}, {"page", 1}, {"scale_pixels", 200}, {"scale_real", 5}, {"scale_unit", "m"}}));
  // Looks lines up by id, since this quote has several; an unknown id gives a null value.
  auto ligne = [&](const std::string& lid) {
    const json devis = resultat(h.commande("repo/projets/get", {{"id", "q1"}}));
    for (const auto& l : devis["lignes"])
      if (l["id"] == lid) return l;
    return json();
  };

  const std::pair<const char*, const char*> refus[] = {
      {"lot", "« Sols » est un lot ou une sous-partie : une mesure n'alimente qu'une ligne de prix."},
      {"sp", "« Rez-de-chaussée » est un lot ou une sous-partie : une mesure n'alimente qu'une ligne de prix."},
      {"ailleurs", "Cette ligne n'appartient pas au devis du plan : une mesure n'alimente qu'une ligne de prix de ce devis."},
  };
  for (const auto& [cible, message] : refus) {
    EXPECT_EQ(messageErreur(h.commande("plans/ajouterMesure",
                                       {{"id", id}, {"page", 1}, {"kind", "area"}, {"points", rectangle(160, 120)}, {"feeds_ligne_id", cible}})),
              message);
  }
  // The same rectangle without a link is accepted, so the refusals above come from the target line
  // alone. It measures 4 m × 3 m = 12 m².
  const json mesure = resultat(h.commande("plans/ajouterMesure", {{"id", id}, {"page", 1}, {"kind", "area"}, {"points", rectangle(160, 120)}}))["pages"][0]["measurements"][0];
  // Callers pass just the fields to change; the ids that locate the measurement are merged in
  // here.
  auto modifier = [&](json changement) {
    changement.update({{"id", id}, {"page", 1}, {"mesureId", mesure["id"]}});
    return h.commande("plans/modifierMesure", changement);
  };
  // Linking through a modification is held to the same rule, with the same message, as linking on
  // creation.
  EXPECT_EQ(messageErreur(modifier({{"feeds_ligne_id", "lot"}})), refus[0].second);
  // The lot may have no quantity at all or the default 1; any other value would mean the
  // measurement had leaked into it.
  EXPECT_EQ(ligne("lot").value("quantite", 1.0), 1.0);
  const auto stocke = resultat(h.commande("repo/drawing_documents/get", {{"id", id}}));
  // The one measurement is the unlinked one: the three refused additions left nothing behind. The
  // size is asserted first because the next line indexes into the array.
  ASSERT_EQ(stocke["pages"][0]["measurements"].size(), 1u);
  EXPECT_FALSE(stocke["pages"][0]["measurements"][0].contains("feeds_ligne_id"));

  // Linked, the typed quantity stays; handed back, the line follows the 12 m² measured.
  resultat(modifier({{"feeds_ligne_id", "l1"}}));
  EXPECT_EQ(ligne("l1")["quantite"], 3);
  EXPECT_EQ(ligne("l1")["quantite_pilotee_par_plan"], false);
  resultat(modifier({{"piloter", true}}));
  EXPECT_DOUBLE_EQ(ligne("l1")["quantite"].get<double>(), 12);
  EXPECT_EQ(ligne("l1")["quantite_pilotee_par_plan"], true);
}

TEST(PlansHote, UnePageDeCinqMetresEstRefuseeEtLHoteRepond) {
  Chantier c;
  // Metres to PDF points: 5 / 0.0254 inches × 72 points, about 14,173 points a side.
  const double cinqMetres = 5 / 0.0254 * 72;
  // The size doesn't prevent the import; it is the render at scale 2 that is refused.
  EXPECT_EQ(c.attacher(pdfExemple(cinqMetres, cinqMetres), "immense.pdf")["result"]["page_count"], 1);
  EXPECT_EQ(messageErreur(c.h.commande("plans/rendrePage", {{"id", c.plan["id"]}, {"page", 1}, {"echelle", 2}})),
            "Page trop grande pour être affichée (5.0 × 5.0 m).");
  // A render bounded by a width of 150 stays small whatever the page measures, so the same page
  // still gets its thumbnail.
  auto vignette = c.h.client().Post("/api/plans/rendrePage", c.h.entetesSession(),
                                    json{{"id", c.plan["id"]}, {"page", 1}, {"largeur", 150}}.dump(), "application/json");
  ASSERT_TRUE(vignette);
  EXPECT_EQ(vignette->status, 200);
}

// A page that takes gigabytes to draw: its render is refused and stopped, and the host answers the next
// commands at once, a page of another plan included.
TEST(PlansHote, UnePageGouffreEstArreteeEtLesAutresPlansSAffichent) {
  Chantier c;
  std::string etats;
  // q saves the graphics state and no Q ever restores it, so the drawing stack keeps growing. The
  // text itself is about 4 MB, well under the import limit.
  for (int i = 0; i < 2000000; ++i) etats += "q\n";
  EXPECT_EQ(c.attacher(pdfBrut(etats), "gouffre.pdf")["result"]["page_count"], 1);
  EXPECT_THAT(messageErreur(c.h.commande("plans/rendrePage", {{"id", c.plan["id"]}, {"page", 1}, {"echelle", 2}})),
              HasSubstr("Rendu de page impossible"));
  resultat(c.h.commande("repo/projets/upsert", {{"devis", {{"id", "q2"}, {"nom_chantier", "Garage"}}}}));
  const json autre = resultat(c.h.commande("plans/ouvrirPourDevis", {{"projetId", "q2"}}));
  // Sent without the attacher helper, which would put the file on the first plan.
  resultat(c.h.commande("plans/attacherPdf",
                        {{"id", autre["id"]}, {"fichier", encoderBase64(pdfExemple(300, 200))}, {"nomFichier", "garage.pdf"}}));
  auto png = c.h.client().Post("/api/plans/rendrePage", c.h.entetesSession(),
                               json{{"id", autre["id"]}, {"page", 1}, {"echelle", 1}}.dump(), "application/json");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->status, 200);
}

}  // namespace
}  // namespace merovak::test
