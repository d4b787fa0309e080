// Full replacement of the graph, the statement-line reader, the pricing-rule seed and the one-time
// start-up repairs.
#include "app/graph/demarrage.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "app/core/erreurs.hpp"
#include "app/graph/lecture_lignes.hpp"
#include "app/graph/mapping.hpp"
#include "app/graph/stockage_quads.hpp"
#include "app/graph/synchronisation.hpp"
#include "app/graph/validation.hpp"
#include "app/graph/vocabulaire.hpp"
#include "app/db/app_meta.hpp"
#include "app/db/schema.hpp"
#include "app/db/tables.hpp"
#include "tests/app/graph/exemples.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::graph {
namespace {

using nlohmann::json;
using db::Connexion;

// Each test gets its own temporary directory, database file and service. The constructor body runs
// once the members are built, so the schema is prepared on an open database before the first
// statement of a test.
class Demarrage : public ::testing::Test {
 protected:
  Demarrage() { db::preparerSchema(db); }
  // The table name is joined into the SQL as text, so pass a plain table name. A count query gives
  // one row even for an empty table, which is why the result of step is not tested.
  std::int64_t lignes(const std::string& table) {
    return db.lire([&](Connexion& cx) {
      auto st = cx.prepare("SELECT count(*) FROM " + table);
      st.step();
      return st.int64(0);
    });
  }
  // Tells whether the key is stored, whatever its value; the repairs below are checked by the
  // presence or absence of their marker.
  bool meta(std::string_view cle) {
    return db.lire([&](Connexion& cx) { return db::lireMeta(cx, cle).has_value(); });
  }

  // Declaration order matters: the database opens a file inside the directory and the service
  // refers to the database, so they are built in this order and destroyed in reverse.
  test::DossierTemp dir;
  db::Database db{dir / "base.sqlite3"};
  ServiceGraphe service{db};
};

TEST(LectureLignes, LesLignesDeTripletsEtCeQuiEstIgnore) {
  // Ten kinds of line in one text, with both CRLF and LF endings. Four are kept; the comments, the
  // prefix, the blank line, the blank-node object and the statement without its final full stop
  // are skipped without an error.
  const std::string texte =
      "# merovak\r\n@prefix btp: <https://merovak.fr/onto#> .\n\n"
      "<https://a/s> <https://a/p> <https://a/o> .\r\n"
      "  <https://a/s> <https://a/p> \"dit \\\"oui\\\"\\nà \\\\ "
      "toi\\r\"^^<http://www.w3.org/2001/XMLSchema#string> .\n"
      "<https://a/s> <https://a/p> \"bonjour\"@fr-FR .\n"
      "<https://a/s> <https://a/p> \"\" .\n"
      "<https://a/s> <https://a/p> _:b0 .\n"
      "<https://a/s> <https://a/p> <https://a/o>\n"
      "#BLOB\tid\tapplication/pdf\t1\tAAAA\n";
  auto q = lireLignesQuads(texte);
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0], quadIri("https://a/s", "https://a/p", "https://a/o"));
  // The escapes for quote, line feed, backslash and carriage return are decoded, and the spaces
  // before the statement do not stop it from being read.
  EXPECT_EQ(q[1].object, "dit \"oui\"\nà \\ toi\r");
  EXPECT_EQ(q[1].datatype, xsd::string);
  EXPECT_EQ(q[2].lang, "fr-FR");
  // A literal with a language tag carries no datatype, so the two fields are not filled together.
  EXPECT_EQ(q[2].datatype, std::nullopt);
  // An empty literal is a statement like any other and must not be taken for a missing object.
  EXPECT_EQ(q[3].object, "");
}

// A long text is read in two halves; the statements come back whole and in the text's order, with
// skipped lines on either side of the cut (and a cut that falls on a line feed).
TEST(LectureLignes, UnLongTexteLuEnDeuxMoitiesGardeSonOrdre) {
  // Three line feeds in front move every later byte by three, so the cut falls at another place in
  // the statements on the second pass.
  for (const std::size_t ignoreesAvant : {0, 3}) {
    std::string texte(ignoreesAvant, '\n');
    std::size_t attendus = 0;
    // The text grows to at least 9 x 1,048,576 = 9,437,184 bytes, to be long enough for the
    // reading in two halves.
    while (texte.size() < (9u << 20)) {
      // A comment and a blank line go in before statements 3, 10, 17 and so on. They do not raise
      // the counter, so subject numbers stay consecutive.
      if (attendus % 7 == 3) texte += "# commentaire\n\n";
      texte += "<https://a/s" + std::to_string(attendus++) + "> <https://a/p> \"valeur\" .\n";
    }
    const auto q = lireLignesQuads(texte);
    ASSERT_EQ(q.size(), attendus) << ignoreesAvant;
    // Subjects are numbered in text order, so a lost, doubled or swapped statement shows at the
    // first index where it occurs.
    for (std::size_t i = 0; i < q.size(); ++i)
      ASSERT_EQ(q[i].subject, "https://a/s" + std::to_string(i)) << ignoreesAvant << " " << i;
  }
}

TEST_F(Demarrage, LeRemplacementDuGrapheEtSesRefus) {
  synchroniserClientVersRdf(service, test::clientExemple("ancien"));
  // Taken after the client is stored, so that later comparisons count just what the replacements
  // add to the journal.
  const auto journalAvant = lignes("rdf_change_log");
  // The inner handler checks the message and then rethrows; without the rethrow the outer check
  // would see no exception and fail.
  EXPECT_THROW(
      {
        try {
          remplacerGrapheComplet(service, "# rien\n# que des commentaires\n");
        } catch (const Erreur& e) {
          EXPECT_STREQ(e.what(), "Aucun triplet RDF reconnu dans le fichier.");
          throw;
        }
      },
      Erreur);
  // A line pointing to a quote absent from the file is refused.
  const std::string q = iriDevis("q"), l = iriLigne("autre", "l");
  // Three statements: a type, a label and a link to an organisation that the text does not
  // describe. This text alone is accepted further down; the orphan line is what makes the import
  // fail.
  std::string texte = "<" + q + "> <" + rdf::type + "> <" + btp::QuoteProject + "> .\n<" + q + "> <" +
                      rdfs::label + "> \"Chantier\" .\n<" + q + "> <" + btp::hasClient + "> <" +
                      iriOrganisation("supprime") + "> .\n";
  const std::string orpheline = "<" + l + "> <" + rdf::type + "> <" + btp::QuoteLine + "> .\n<" + l + "> <" +
                                btp::belongsToQuote + "> <" + iriDevis("autre") + "> .\n";
  try {
    remplacerGrapheComplet(service, texte + orpheline);
    // Reached only when the call above returned normally, which is a failure here.
    ADD_FAILURE();
  } catch (const GraphValidationError& e) {
    std::vector<std::string> codes;
    for (const auto& i : e.issues()) codes.push_back(i.code);
    // Both problems are reported in one go, in this order, including the missing organisation that
    // does not block an import on its own.
    EXPECT_EQ(codes, (std::vector<std::string>{"MISSING_ORGANIZATION_REF", "ORPHAN_QUOTE_LINE"}));
  }
  // A refused replacement leaves the journal and the tables as they were; the client stored at the
  // start is still there.
  EXPECT_EQ(lignes("rdf_change_log"), journalAvant);
  EXPECT_EQ(lignes("clients"), 1);

  // A quote keeping the link to a deleted client is restored.
  auto r = remplacerGrapheComplet(service, texte);
  EXPECT_EQ(r.triplets, 3u);
  EXPECT_EQ(r.comptes.devis, 1u);
  // The text has no client of its own, so the one stored before disappears from the table as well
  // as from the graph.
  EXPECT_EQ(lignes("clients"), 0);
  EXPECT_EQ(lignes("rdf_quads"), 3);
  // The whole replacement counts as one journal entry, however many statements it removes and
  // adds.
  EXPECT_EQ(lignes("rdf_change_log"), journalAvant + 1);
}

// Writes objects as they are, with no escaping and no language tag, so it suits only materials
// whose texts hold no quote, backslash or line break.
std::string texteDe(const std::vector<Materiau>& materiaux) {
  std::string t = "# matériaux\n";
  for (const auto& m : materiaux)
    for (const auto& q : quadsMateriau(m)) {
      t += "<" + q.subject + "> <" + q.predicate + "> ";
      if (q.objectTerm == TermeObjet::iri)
        t += "<" + q.object + ">";
      else
        t += "\"" + q.object + "\"" + (q.datatype ? "^^<" + *q.datatype + ">" : "");
      t += " .\n";
    }
  return t;
}

// The tags are deliberately out of alphabetical order, such as z3 then a, so a reader that sorted
// them instead of following the text would be caught.
Materiau materiauNumero(int i) {
  auto m = test::materiauExemple("m" + std::to_string(i));
  m.nom = "Matériau " + std::to_string(i);
  m.tags = std::vector<std::string>{"z" + std::to_string(i), "a"};
  return m;
}

// Whatever was stored before, the table ends up with the text's statements, those of each subject and
// predicate in the text's order (reads follow it: a material's tags), and the tables as a replacement
// of an empty store gives them. Only the groups that differ are written again.
TEST_F(Demarrage, LeRemplacementSuitLOrdreDuTexte) {
  std::vector<Materiau> base;
  for (int i = 0; i < 5; ++i) base.push_back(materiauNumero(i));
  // Applies one edit to a copy of the base list, so each case differs from the base by that edit
  // alone.
  auto varier = [&](auto f) {
    auto ms = base;
    f(ms);
    return ms;
  };
  // 1,300 materials, m100 to m1399, none of which shares an id with m0 to m4 of the base.
  std::vector<Materiau> beaucoup;
  for (int i = 100; i < 1400; ++i) beaucoup.push_back(materiauNumero(i));
  struct Cas {
    const char* nom;
    std::string texte;
    bool gardeTout;  // every stored row stays
  };
  // Adding a subject keeps the stored rows even when it comes first in the text, because order
  // counts only inside one subject and predicate. Swapping the two tags of m4 changes such a
  // group, so some of its rows must go.
  const Cas cas[] = {
      {"le même texte", texteDe(base), true},
      {"un libellé changé", texteDe(varier([](auto& ms) { ms[2].nom = "Autre"; })), false},
      {"un sujet retiré", texteDe(varier([](auto& ms) { ms.erase(ms.begin() + 1); })), false},
      {"un sujet ajouté à la fin", texteDe(varier([](auto& ms) { ms.push_back(materiauNumero(9)); })), true},
      {"un sujet ajouté au début", texteDe(varier([](auto& ms) { ms.insert(ms.begin(), materiauNumero(9)); })),
       true},
      {"des étiquettes dans l'autre ordre",
       texteDe(varier([](auto& ms) { ms[4].tags = std::vector<std::string>{"a", "z4"}; })), false},
      {"presque tout changé, en masse", texteDe(beaucoup), false},
  };
  // The row id takes part in the sort but is left out of the result: two databases may number
  // their rows differently, yet must agree on the order inside each group.
  const auto contenu = [](db::Database& d) {
    return d.lire([](Connexion& cx) {
      std::vector<std::string> res;
      auto st = cx.prepare(
          "SELECT id, subject, predicate, object, objectTerm, ifnull(datatype, '-'), ifnull(lang, '-') FROM "
          "rdf_quads ORDER BY subject, predicate, id");
      while (st.step())
        res.push_back(st.text(1) + " " + st.text(2) + " " + st.text(3) + " " + st.text(4) + " " + st.text(5) +
                      " " + st.text(6));
      return std::pair(res, db::lireTable<Materiau>(cx));
    });
  };
  // The ids come back in ascending order, which std::includes requires of both its ranges.
  const auto ids = [&] {
    return db.lire([](Connexion& cx) {
      std::vector<std::int64_t> res;
      for (auto st = cx.prepare("SELECT id FROM rdf_quads ORDER BY id"); st.step();) res.push_back(st.int64(0));
      return res;
    });
  };
  // Sorted names of the indexes, so that one lost or added during a replacement is noticed.
  const auto index = [&] {
    return db.lire([](Connexion& cx) {
      auto st = cx.prepare("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'index' "
                           "ORDER BY name)");
      st.step();
      return st.text(0);
    });
  };
  const auto indexAvant = index();
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Puts the base back first, so a case does not depend on what the previous one left.
    remplacerGrapheComplet(service, texteDe(base));
    const auto idsAvant = ids();
    remplacerGrapheComplet(service, c.texte);
    test::DossierTemp autre;
    // The reference is a new database that receives the same text with nothing stored before.
    db::Database neuve{autre / "neuve.sqlite3"};
    db::preparerSchema(neuve);
    ServiceGraphe serviceNeuf{neuve};
    remplacerGrapheComplet(serviceNeuf, c.texte);
    EXPECT_EQ(contenu(db), contenu(neuve));
    const auto idsApres = ids();
    // True when each earlier row id is still present. The comparison works both ways: a case
    // marked false must really lose at least one row.
    EXPECT_EQ(std::includes(idsApres.begin(), idsApres.end(), idsAvant.begin(), idsAvant.end()), c.gardeTout);
    EXPECT_EQ(index(), indexAvant);
  }
}

TEST_F(Demarrage, LesReglesDeChiffrageSontSemeesUneFois) {
  assurerReglesChiffrageRdf(service);
  const auto n = lignes("rdf_quads");
  EXPECT_EQ(n, 50);
  assurerReglesChiffrageRdf(service);
  // The second call finds the rules in place and commits nothing, so the journal still has the
  // single entry of the first seeding.
  EXPECT_EQ(lignes("rdf_change_log"), 1);
  // Altered: seeded again, replacing the eleven subjects.
  graphCommit(service, {DeleteWhere{btp::MonetaryBase_DeboursSec, rdf::type}});
  assurerReglesChiffrageRdf(service);
  // Back to exactly the first count: the remaining statements were replaced, not added to.
  EXPECT_EQ(lignes("rdf_quads"), n);
}

// The repair returns true only when it rebuilt something. It does nothing on an empty store, nor
// when graph and tables are both filled.
TEST_F(Demarrage, LaReconciliationNeReconstruitQueDesTablesVides) {
  EXPECT_FALSE(reconcileProjectionsIfNeeded(service));
  synchroniserClientVersRdf(service, test::clientExemple());
  synchroniserMateriauVersRdf(service, test::materiauExemple());
  EXPECT_FALSE(reconcileProjectionsIfNeeded(service));
  // Empties the tables behind the graph's back; the statements stay, and they are what the rows
  // are rebuilt from.
  db.ecrire([](Connexion& cx) { cx.exec("DELETE FROM clients; DELETE FROM materiaux;"); });
  EXPECT_TRUE(reconcileProjectionsIfNeeded(service));
  EXPECT_EQ(lignes("clients"), 1);
  EXPECT_EQ(lignes("materiaux"), 1);
}

TEST_F(Demarrage, LaMigrationPhase5ReecritLeGrapheEtGardeSonDrapeauEnCasDEchec) {
  // The records go straight into the tables, without passing through the graph, and the flag marks
  // the migration as due.
  db.ecrire([](Connexion& cx) {
    db::ecrireLigne(cx, test::clientExemple());
    db::ecrireLigne(cx, test::materiauExemple());
    db::ecrireLigne(cx, test::ouvrageExemple());
    db::ecrireLigne(cx, test::devisExemple());
    db::ecrireLigne(cx, test::devisExemple("q2"));
    db::ecrireMeta(cx, db::kMetaPhase5, 1);
  });
  // Storage refuses the statements of the second quote.
  db.ecrire([](Connexion& cx) {
    // Aborts the insertion of a statement whose subject ends in /q2, so the failure comes from the
    // storage itself in the middle of the work.
    cx.exec(
        "CREATE TRIGGER panne BEFORE INSERT ON rdf_quads WHEN NEW.subject LIKE '%/q2' BEGIN "
        "SELECT RAISE(ABORT, 'panne simulée'); END;");
  });
  EXPECT_THROW(runPhase5MigrationIfNeeded(service), std::exception);
  // The flag outlives the failure, so the next start tries again.
  EXPECT_TRUE(meta(db::kMetaPhase5));
  db.ecrire([](Connexion& cx) { cx.exec("DROP TRIGGER panne"); });
  runPhase5MigrationIfNeeded(service);
  EXPECT_FALSE(meta(db::kMetaPhase5));
  auto devis = db.lire([](Connexion& cx) { return db::lireLigne<Devis>(cx, std::string("q1")); });
  // The quote must come through the rewriting unchanged, with its lines, snapshots and bundles.
  EXPECT_EQ(json(*devis), json(test::devisExemple()));
  runPhase5MigrationIfNeeded(service);  // flag gone: nothing to do
}

TEST_F(Demarrage, LaPurgeDuCatalogueFournisseurNePasseQuUneFois) {
  Materiau pp = test::materiauExemple("pp");
  // The label differs from the one the example material carries, and that difference decides which
  // of the two is purged.
  pp.fournisseur = "Point P Normandie";
  synchroniserMateriauVersRdf(service, pp);
  synchroniserMateriauVersRdf(service, test::materiauExemple("m1"));
  db.ecrire([](Connexion& cx) { db::ecrireMeta(cx, "seed_outillage_pointp_2026", 1); });
  purgePointPResiduelSiBesoin(service);
  EXPECT_EQ(lignes("materiaux"), 1);
  EXPECT_FALSE(meta("seed_outillage_pointp_2026"));
  EXPECT_TRUE(meta(db::kMetaPurgePointP));
  // Storing the same material again gives two rows only because it was the one removed. The count
  // below also shows that the second purge, stopped by its marker, left it alone.
  synchroniserMateriauVersRdf(service, pp);
  purgePointPResiduelSiBesoin(service);
  EXPECT_EQ(lignes("materiaux"), 2);
}

}  // namespace
}  // namespace merovak::graph
