/*
 * Checks the company settings, kept as one JSON document in row 1 of a table and mirrored in the
 * graph. Tests put a raw document in the table, run the startup functions on it, then read back
 * either the typed record or the raw document. Reading never creates the row; creating and
 * completing it belong to assurerParametres and creerParametresSiAbsents, which must not replace
 * values already stored.
 */
#include "app/repo/parametres.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/graph/commit.hpp"
#include "app/db/schema.hpp"
#include "app/db/tables.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::repo {
namespace {

using nlohmann::json;

// The members are built before the schema is prepared, and each refers to the one above it, so
// their order must stay.
class ParametresStockes : public ::testing::Test {
 protected:
  ParametresStockes() { db::preparerSchema(db); }

  // A plain INSERT that bypasses the repository, so that incomplete documents can be stored. It
  // does not replace a row: one already there has to be deleted first.
  void stocker(const json& doc) {
    db.ecrire(
        [&](db::Connexion& cx) { cx.prepare("INSERT INTO parametres VALUES (1, ?)").bind(1, doc.dump()).run(); });
  }
  // Returns the document as stored, or nothing without a row. This tells written values from
  // defaults supplied on reading.
  std::optional<json> documentStocke() {
    return db.lire([](db::Connexion& cx) { return db::lireDocument(cx, "parametres", 1); });
  }

  test::DossierTemp dir;
  db::Database db{dir / "base.sqlite3"};
  graph::ServiceGraphe graphe{db};
};

TEST_F(ParametresStockes, LesValeursParDefautSontCellesDUneEntrepriseNeuve) {
  Parametres p = parametresParDefaut();
  // The values are spelled out so that a changed default shows up here.
  EXPECT_EQ(json(p), json::parse(R"({
    "id": 1, "nom_entreprise": "", "siret": "", "adresse": "", "telephone": "", "email": "",
    "taux_horaire_moyen": 35, "taux_tva_defaut": 10, "frais_chantier_pct_defaut": 12,
    "frais_operation_pct_defaut": 4, "frais_generaux_pct_defaut": 8, "benefice_aleas_pct_defaut": 12,
    "marge_defaut_materiaux": 30, "conditions_paiement": "30% à la signature, solde à la fin des travaux",
    "mistral_model": "mistral-large-latest"})"));
}

TEST_F(ParametresStockes, SansLigneLaLectureDonneLesDefautsSansRienEcrire) {
  EXPECT_EQ(lireParametres(db), parametresParDefaut());
  EXPECT_EQ(documentStocke(), std::nullopt);
}

TEST_F(ParametresStockes, AuPremierDemarrageLaLigneEstCreeeAvecLesDefauts) {
  assurerParametres(graphe);
  EXPECT_EQ(documentStocke(), json(parametresParDefaut()));
  // Startup runs each time, so a second call must leave the row as it is.
  assurerParametres(graphe);
  EXPECT_EQ(documentStocke(), json(parametresParDefaut()));
  EXPECT_EQ(lireParametres(db), parametresParDefaut());
}

TEST_F(ParametresStockes, LeDemarrageCompleteSeulementLesMajorationsAbsentes) {
  struct Cas {
    const char* stocke;
    const char* attendu;
  };
  // The missing 8 is filled in beside the stored 15, 5 and 20. A null counts as absent, but 0 is a
  // real choice and stays. Other missing fields, such as the company name in the second case, are
  // not part of what must be completed.
  const std::vector<Cas> cas{
      {R"({"id": 1, "nom_entreprise": "Durand", "frais_chantier_pct_defaut": 15, "frais_operation_pct_defaut": 5,
           "benefice_aleas_pct_defaut": 20})",
       R"({"id": 1, "nom_entreprise": "Durand", "frais_chantier_pct_defaut": 15, "frais_operation_pct_defaut": 5,
           "frais_generaux_pct_defaut": 8, "benefice_aleas_pct_defaut": 20})"},
      {R"({"id": 1, "taux_horaire_moyen": 50, "frais_generaux_pct_defaut": null})",
       R"({"id": 1, "taux_horaire_moyen": 50, "frais_chantier_pct_defaut": 12, "frais_operation_pct_defaut": 4,
           "frais_generaux_pct_defaut": 8, "benefice_aleas_pct_defaut": 12})"},
      {R"({"id": 1, "frais_chantier_pct_defaut": 0, "frais_operation_pct_defaut": 0, "frais_generaux_pct_defaut": 0,
           "benefice_aleas_pct_defaut": 0, "mistral_model": "x"})",
       R"({"id": 1, "frais_chantier_pct_defaut": 0, "frais_operation_pct_defaut": 0, "frais_generaux_pct_defaut": 0,
           "benefice_aleas_pct_defaut": 0, "mistral_model": "x"})"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.stocke);
    // Clears the row left by the previous case before the next one is inserted.
    db.ecrire([](db::Connexion& cx) { cx.exec("DELETE FROM parametres"); });
    stocker(json::parse(c.stocke));
    assurerParametres(graphe);
    // The row is read back from the graph: the expected record, complete.
    EXPECT_EQ(lireParametres(db), json::parse(c.attendu).get<Parametres>());
  }
}

TEST_F(ParametresStockes, CreerSiAbsentsNeRemplacePasDesParametresStockes) {
  Parametres cree = creerParametresSiAbsents(graphe);
  EXPECT_EQ(cree, parametresParDefaut());
  EXPECT_EQ(documentStocke(), json(cree));

  Parametres modifies = cree;
  modifies.nom_entreprise = "Durand BTP";
  modifies.taux_horaire_moyen = 48;
  // Changes the stored row directly, so the next call finds settings that differ from the
  // defaults.
  db.ecrire([&](db::Connexion& cx) { db::ecrireLigne(cx, modifies); });
  // Returns the stored record rather than the defaults, so the caller can use the result in either
  // case.
  EXPECT_EQ(creerParametresSiAbsents(graphe), modifies);
  EXPECT_EQ(lireParametres(db), modifies);
}

}  // namespace
}  // namespace merovak::repo
