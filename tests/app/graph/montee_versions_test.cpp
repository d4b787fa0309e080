// The version 3 and 4 upgrade steps write the graph form of the records an older file holds.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/graph/etapes_graphe.hpp"
#include "app/graph/iri.hpp"
#include "app/graph/lecture.hpp"
#include "app/graph/mapping.hpp"
#include "app/graph/stockage_quads.hpp"
#include "app/graph/vocabulaire.hpp"
#include "app/db/schema.hpp"
#include "tests/app/graph/exemples.hpp"
#include "tests/app/db/bases_anciennes.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::graph {
namespace {

using nlohmann::json;
using db::Connexion;

// Builds a database at an old schema version, fills its tables with JSON documents, runs the
// upgrade with the graph steps, and compares the resulting statements with what the mapping
// functions give for the same samples. Rows must go in after the old schema exists and before
// preparerSchema runs, because the upgrade converts the rows it finds at that moment. One test
// goes through the whole upgrade from version 1; the other starts at version 3 with a graph that
// already holds a statement about one of the quotes.
void insererTexte(Connexion& cx, const std::string& table, const std::string& id, const json& doc) {
  cx.prepare("INSERT INTO " + table + " (id, doc) VALUES (?, ?)").bind(1, id).bind(2, doc.dump()).run();
}

TEST(MonteeVersions, UneBaseVersion1AvecDonneesMonteA10AvecSonGraphe) {
  test::DossierTemp dir;
  const auto fichier = dir / "v1.sqlite3";
  test::creerBaseALaVersion(fichier, 1);
  db::Database db(fichier);
  db.ecrire([](Connexion& cx) {
    insererTexte(cx, "materiaux", "m1", test::materiauExemple());
    insererTexte(cx, "clients", "c1", test::clientExemple());
    insererTexte(cx, "ouvrages", "w1", test::ouvrageExemple());
    insererTexte(cx, "projets", "q1", test::devisExemple());
    cx.prepare("INSERT INTO parametres (id, doc) VALUES (1, ?)")
        .bind(1, R"({"id": 1, "nom_entreprise": "Durand"})")
        .run();
  });
  db::preparerSchema(db, graph::etapesMonteeGraphe());
  auto quads = db.lire([](Connexion& cx) { return lireToutesQuads(cx); });
  // Materials first (version 3), then the others (version 4).
  const auto materiaux = quadsMateriau(test::materiauExemple());
  // Fatal on purpose: with fewer statements than the material alone gives, the end iterator built
  // on the next line would lie past the vector.
  ASSERT_GE(quads.size(), materiaux.size());
  EXPECT_EQ(std::vector<Quad>(quads.begin(), quads.begin() + static_cast<long>(materiaux.size())), materiaux);
  // The statements are moved out here, so a check that needs quads itself has to come before.
  auto e = extraireDepuisQuads(std::move(quads));
  EXPECT_EQ(json(e.devis), json(std::vector{test::devisExemple()}));
  // No machine or tool table before version 7: their names are unknown to the graph.
  Ouvrage ouvrage = test::ouvrageExemple();
  ouvrage.composants[2].nom.clear();
  ouvrage.composants[3].nom.clear();
  EXPECT_EQ(json(e.ouvrages), json(std::vector{ouvrage}));
  EXPECT_EQ(json(e.clients), json(std::vector{test::clientExemple()}));
  ASSERT_TRUE(e.parametres);
  EXPECT_EQ(e.parametres->nom_entreprise, "Durand");
  EXPECT_EQ(e.parametres->benefice_aleas_pct_defaut, 16);  // version 2 ran before
  db.lire([](Connexion& cx) { EXPECT_EQ(test::versionDe(cx), 11); });
}

TEST(MonteeVersions, UnDevisDejaDansLeGrapheNEstPasEcritDeuxFois) {
  test::DossierTemp dir;
  const auto fichier = dir / "v3.sqlite3";
  test::creerBaseALaVersion(fichier, 3);
  db::Database db(fichier);
  // This lone "{}" statement is all the graph knows of q1, while its row holds a full quote, so a
  // second write from the row would show in the counts.
  const Quad deja = quadLitteral(iriDevis("q1"), btp::jsonDocument, "{}");
  db.ecrire([&](Connexion& cx) {
    insererTexte(cx, "projets", "q1", test::devisExemple("q1"));
    insererTexte(cx, "projets", "q2", test::devisExemple("q2"));
    insererQuads(cx, std::vector{deja});
  });
  db::preparerSchema(db, graph::etapesMonteeGraphe());
  auto quads = db.lire([](Connexion& cx) { return lireToutesQuads(cx); });
  // Counts statements by the start of their subject. With an empty line id, the line IRI serves as
  // the prefix shared by the lines of one quote.
  auto sur = [&](const std::string& prefixe) {
    return std::count_if(quads.begin(), quads.end(),
                         [&](const Quad& q) { return q.subject.starts_with(prefixe); });
  };
  // q1 keeps its one statement and gets no line statements, whereas q2, absent from the graph
  // before the upgrade, must get its complete set.
  EXPECT_EQ(sur(iriDevis("q1")), 1);
  EXPECT_EQ(sur(iriLigne("q1", "")), 0);
  EXPECT_EQ(static_cast<std::size_t>(sur(iriDevis("q2")) + sur(iriLigne("q2", ""))),
            quadsDevisComplet(test::devisExemple("q2")).size());
}

}  // namespace
}  // namespace merovak::graph
