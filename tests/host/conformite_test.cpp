// Conformity commands through the bridge, and attached points kept with the quote across a save,
// a reload and a backup round trip.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/host/hote_test_support.hpp"

namespace merovak::test {
namespace {

using nlohmann::json;

// Unwraps a call that is expected to succeed. A wrong status is recorded with the whole body but
// does not stop the test; calls meant to be refused read `h.commande` directly.
json resultat(const std::pair<int, json>& r) {
  EXPECT_EQ(r.first, 200) << r.second.dump();
  return r.second["result"];
}

// A quote without an `id`, so a test that saves it must take the identifier from the answer. The
// site name and the accessible toilet on `l2` give the conformity commands something to recognise.
json devisRestaurant() {
  return {{"nom_chantier", "Rénovation d'un restaurant"},
          {"lignes",
           {{{"id", "l1"}, {"designation", "Rampe d'accès béton"}, {"unite", "u"}, {"quantite", 1}},
            {{"id", "l2"}, {"designation", "WC PMR avec barre d'appui"}, {"unite", "u"}, {"quantite", 1}}}}};
}

TEST(Conformite, Commandes) {
  HoteTest h;
  auto l = resultat(h.commande("conformite/checklist", {{"accat", "ACCAT4"}}));
  EXPECT_EQ(l["accat"], "ACCAT4");
  EXPECT_EQ(l["sheet"], "liste-constats-Annexe4");
  EXPECT_EQ(l["count"], l["points"].size());

  // The annex is deduced from the quote alone, and the suggestions below must all belong to that
  // same annex, ACCAT1.
  EXPECT_EQ(resultat(h.commande("conformite/choisirAnnexe", {{"devis", devisRestaurant()}})), "ACCAT1");
  auto s = resultat(h.commande("conformite/suggerer", {{"devis", devisRestaurant()}}));
  ASSERT_TRUE(s.is_array());
  ASSERT_FALSE(s.empty());
  for (const auto& p : s) {
    EXPECT_EQ(p["accat"], "ACCAT1");
    EXPECT_EQ(p["type"], "Article");
    EXPECT_TRUE(p["score"].is_number());
  }
  // `value` supplies an empty string for a point that names no line, so such points are passed
  // over. At least one suggestion has to point back to `l2`.
  EXPECT_TRUE(std::any_of(s.begin(), s.end(), [](const json& p) { return p.value("triggered_by_ligne_id", "") == "l2"; }));

  // One case each for an unknown value, an absent argument and an argument of the wrong type.
  // Messages are compared whole, so any change of wording shows up here.
  const struct {
    const char* commande;
    json args;
    const char* message;
  } erreurs[] = {
      {"conformite/checklist", {{"accat", "ACCAT12"}}, "Annexe inconnue : « ACCAT12 » (ACCAT1 à ACCAT9)."},
      {"conformite/checklist", json::object(), "Argument manquant : « accat »."},
      {"conformite/suggerer", {{"devis", "texte"}}, "Argument « devis » invalide : un objet est attendu."},
  };
  for (const auto& e : erreurs) {
    SCOPED_TRACE(e.commande);
    auto r = h.commande(e.commande, e.args);
    EXPECT_EQ(r.first, 422);
    EXPECT_EQ(r.second["error"]["message"], e.message);
  }
}

// The editor names its quote: the suggestions follow the working copy, typed lines included.
TEST(Conformite, ParIdentifiantLaCopieDeTravail) {
  HoteTest h;
  auto d = devisRestaurant();
  d["lignes"] = json::array({{{"id", "l1"}, {"designation", "Peinture"}, {"unite", "u"}, {"quantite", 1}}});
  const auto id = resultat(h.commande("repo/projets/upsert", {{"devis", d}}))["id"];
  // Asks for the suggestions anew at each call, by identifier only. The same question before and
  // after the edit therefore shows what the host itself has in hand.
  auto lieeA = [&](const char* ligne) {
    auto s = resultat(h.commande("conformite/suggerer", {{"projetId", id}}));
    return std::any_of(s.begin(), s.end(), [&](const json& p) { return p.value("triggered_by_ligne_id", "") == ligne; });
  };
  EXPECT_FALSE(lieeA("l1"));
  resultat(h.commande("sessions/ouvrir", {{"id", id}, {"page", "p"}}));
  // The edit is applied under the same identifier and page as the session just opened. Nothing is
  // saved with `upsert` in between, so a suggestion for `l1` can come only from the working copy:
  // the stored line still reads "Peinture".
  resultat(h.commande("sessions/appliquer",
                      {{"id", id}, {"page", "p"},
                       {"operations", {{{"op", "champsLigne"}, {"id", "l1"}, {"champs", {{"designation", "WC PMR avec barre d'appui"}}}}}}}));
  EXPECT_TRUE(lieeA("l1"));
  EXPECT_EQ(resultat(h.commande("conformite/choisirAnnexe", {{"projetId", id}})), "ACCAT1");
  EXPECT_EQ(h.commande("conformite/suggerer", {{"projetId", "inconnu"}}).second["error"]["message"], "Devis introuvable.");
}

TEST(Conformite, PointsAttachesGardesParEnregistrementRechargementEtSauvegarde) {
  HoteTest h;
  auto d = devisRestaurant();
  // Both points carry the number 2.2 and differ by annex, so a point is identified by `accat` and
  // `numero` together. The second has no `triggered_by_ligne_id` and a score of 3.5, which checks
  // that an absent field stays absent and that fractions are kept.
  d["conformite_points"] = {
      {{"accat", "ACCAT1"}, {"numero", "2.2"}, {"description", "Largeur"}, {"article", "Article 2"}, {"type", "Article"},
       {"evaluation", "a_verifier"}, {"triggered_by_ligne_id", "l1"}, {"score", 5}},
      {{"accat", "ACCAT5"}, {"numero", "2.2"}, {"description", "Largeur"}, {"article", "Article 2"}, {"type", "Article"},
       {"evaluation", "a_verifier"}, {"score", 3.5}}};
  auto enregistre = resultat(h.commande("repo/projets/upsert", {{"devis", d}}));
  const auto id = enregistre["id"];
  // Comparing whole arrays also checks the order of the points, which the indexes used below rely
  // on.
  EXPECT_EQ(resultat(h.commande("repo/projets/get", {{"id", id}}))["conformite_points"], d["conformite_points"]);

  // A verdict on ACCAT1's 2.2 leaves ACCAT5's 2.2 as it was.
  auto modifie = resultat(h.commande("repo/projets/get", {{"id", id}}));
  modifie["conformite_points"][0]["evaluation"] = "NON";
  resultat(h.commande("repo/projets/upsert", {{"devis", modifie}}));
  auto relu = resultat(h.commande("repo/projets/get", {{"id", id}}));
  EXPECT_EQ(relu["conformite_points"][0]["evaluation"], "NON");
  EXPECT_EQ(relu["conformite_points"][1]["evaluation"], "a_verifier");

  // Backup restored on another installation: the points come back with their verdicts.
  auto c = h.client();
  // The backup is returned as Turtle text and not in a JSON envelope, so it is fetched with the
  // HTTP client and its body is passed on unchanged as `texte`.
  auto sauvegarde = c.Post("/api/backup/telechargerBackupLocal", h.entetesSession(), "{}", "application/json");
  ASSERT_TRUE(sauvegarde);
  ASSERT_EQ(sauvegarde->status, 200);
  HoteTest autre;
  resultat(autre.commande("backup/restaurerDepuisTurtle", {{"texte", sauvegarde->body}}));
  auto restaure = resultat(autre.commande("repo/projets/get", {{"id", id}}));
  // The comparison is with `relu`, read after the verdict was saved, so the restored point must
  // say `NON` and not the initial `a_verifier`. It has to come before `relu` is emptied below.
  EXPECT_EQ(restaure["conformite_points"], relu["conformite_points"]);

  // An empty list removes the field.
  relu["conformite_points"] = json::array();
  resultat(h.commande("repo/projets/upsert", {{"devis", relu}}));
  // The key itself must be gone: an empty array or a null would still count as contained.
  EXPECT_FALSE(resultat(h.commande("repo/projets/get", {{"id", id}})).contains("conformite_points"));
}

}  // namespace
}  // namespace merovak::test
