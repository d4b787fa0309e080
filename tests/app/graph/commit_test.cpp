// The graph write service on a real file: validation, change log, projection of the record tables,
// rollback, deleted-quote marks, serialisation.
#include "app/graph/commit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/graph/projection.hpp"
#include "app/graph/stockage_quads.hpp"
#include "app/graph/synchronisation.hpp"
#include "app/graph/validation.hpp"
#include "app/graph/vocabulaire.hpp"
#include "app/db/schema.hpp"
#include "app/db/tables.hpp"
#include "tests/app/graph/exemples.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::graph {
namespace {

using nlohmann::json;
using db::Connexion;

// Each test gets its own database file, and a service whose notifications are recorded in two
// lists that the tests read back.
class Graphe : public ::testing::Test {
 protected:
  // The schema must exist before the first commit. The first callback records the tables signalled
  // by a commit and the second the ids of quotes marked as deleted; the third, run after a commit,
  // is left null here.
  Graphe() {
    db::preparerSchema(db);
    service.observer({[this](const std::vector<std::string>& t) { tablesSignalees.push_back(t); },
                      [this](const std::string& id) { marques.push_back(id); }, nullptr});
  }

  template <class T>
  std::vector<T> table() {
    return db.lire([](Connexion& cx) { return db::lireTable<T>(cx); });
  }
  std::vector<Quad> quads() {
    return db.lire([](Connexion& cx) { return lireToutesQuads(cx); });
  }
  // One string per log entry, oldest first: kind, statement count and note, with "-" for a null
  // note. Tests compare these lists to show that a refused commit left no entry.
  std::vector<std::string> journal() {
    return db.lire([](Connexion& cx) {
      std::vector<std::string> res;
      for (auto st = cx.prepare("SELECT kind, tripleCount, note FROM rdf_change_log ORDER BY id"); st.step();)
        res.push_back(st.text(0) + " " + std::to_string(st.int64(1)) + " " + st.textOpt(2).value_or("-"));
      return res;
    });
  }
  // Every record table as JSON, to compare states.
  json tables() {
    return {{"clients", table<Client>()},   {"materiaux", table<Materiau>()},
            {"engins", table<Engin>()},     {"outils", table<MaterielReutilisable>()},
            {"ouvrages", table<Ouvrage>()}, {"devis", table<Devis>()},
            {"plans", table<Plan>()}};
  }
  void remplirCatalogue() { remplirCatalogue(service); }
  // Static and given its service, so that a test can fill a second database with the same records.
  // The material is saved before the work package, whose first component follows the name of that
  // material.
  static void remplirCatalogue(ServiceGraphe& s) {
    synchroniserMateriauVersRdf(s, test::materiauExemple());
    graphCommit(s, {ReplaceResource{iriEngin("e1"), quadsEngin(test::enginExemple())},
                    ReplaceResource{iriMaterielReutilisable("t1"), quadsMaterielReutilisable(test::outilExemple())}});
    synchroniserClientVersRdf(s, test::clientExemple());
    synchroniserOuvrageVersRdf(s, test::ouvrageExemple());
  }

  // Declaration order matters: the database opens a file inside dir and the service refers to the
  // database, so they are built in this order and destroyed in the reverse one.
  test::DossierTemp dir;
  db::Database db{dir / "base.sqlite3"};
  ServiceGraphe service{db};
  std::vector<std::vector<std::string>> tablesSignalees;
  std::vector<std::string> marques;
};

TEST_F(Graphe, LesEcrituresProjettentLesTablesEtLeJournal) {
  remplirCatalogue();
  synchroniserProjetVersRdf(service, test::devisExemple());
  EXPECT_EQ(json(table<Materiau>()), json(std::vector{test::materiauExemple()}));
  EXPECT_EQ(json(table<Ouvrage>()), json(std::vector{test::ouvrageExemple()}));
  EXPECT_EQ(json(table<Devis>()), json(std::vector{test::devisExemple()}));
  // Only the quote: the catalogue records it points to have not changed, so their pages need not
  // read them again.
  EXPECT_EQ(tablesSignalees.back(), std::vector<std::string>{"projets"});

  // A second save of the same quote changes nothing, and the full rebuild agrees with the increments.
  const auto avant = quads();
  // Same content as the save above, so the statement count must stay equal: a save replaces what
  // the quote had and doesn't add to it.
  synchroniserProjetVersRdf(service, test::devisExemple());
  EXPECT_EQ(quads().size(), avant.size());
  const json incremental = tables();
  // The record tables are rebuilt from the stored statements alone. Equality with the state before
  // shows that the step-by-step updates lost nothing and left nothing stale.
  reconstruireToutDepuisRdfQuads(service);
  EXPECT_EQ(tables(), incremental);

  // Change-log note: added and removed statements, and operations.
  auto j = journal();
  // Entry 0 is the material, the first record saved by remplirCatalogue. With N statements for
  // that material, the entry reads "graph_commit N +N ~0 (1 op)"; nothing is removed because the
  // store was empty.
  EXPECT_EQ(j[0], "graph_commit " + std::to_string(quadsMateriau(test::materiauExemple()).size()) + " +" +
                      std::to_string(quadsMateriau(test::materiauExemple()).size()) + " ~0 (1 op)");
}

TEST_F(Graphe, LesOperationsInvalidesNEcriventRien) {
  const std::string m = iriMateriau("m");
  struct Cas {
    Operations ops;
    const char* message;
    std::vector<std::string> codes;
  };
  const Quad type = quadIri(m, rdf::type, btp::Material);
  // Codes are compared in order, and one statement can raise several. In the fourth case the
  // single statement with subject "x", predicate "p" and an empty object gives all four codes,
  // since the type statement beside it is valid. In the second case a missing type counts both as
  // missing and as unexpected.
  std::vector<Cas> cas{
      {{AddQuads{{type, type}}}, kMessageValidationLot, {"DUPLICATE_QUAD"}},
      {{ReplaceResource{m, {quadLitteral(m, rdfs::label, "x")}}},
       kMessageValidationRessource,
       {"MISSING_RDF_TYPE", "RDF_TYPE_UNEXPECTED"}},
      {{ReplaceResource{m, {quadIri(m, rdf::type, btp::WorkPackage)}}},
       kMessageValidationRessource,
       {"RDF_TYPE_UNEXPECTED"}},
      {{ReplaceResource{m, {type, quadIri("x", "p", "")}}},
       kMessageValidationRessource,
       {"SUBJECT_MISMATCH", "SUBJECT_NOT_IRI", "PREDICATE_NOT_IRI", "EMPTY_OBJECT_IRI"}},
      {{ReplaceResource{iriLigne("q", "l"), {quadIri(iriLigne("q", "l"), rdf::type, btp::QuoteLine)}}},
       kMessageValidationRessource,
       {"QUOTE_LINE_MISSING_BELONGS"}},
  };
  for (const auto& c : cas) {
    try {
      graphCommit(service, c.ops);
      ADD_FAILURE() << c.message;
    } catch (const GraphValidationError& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_STREQ(e.nom(), "GraphValidationError");
      std::vector<std::string> codes;
      for (const auto& i : e.issues()) codes.push_back(i.code);
      EXPECT_EQ(codes, c.codes);
    }
  }
  try {
    graphCommit(service, {ReplaceResource{m, {quadIri(m, rdf::type, btp::WorkPackage)}}});
  } catch (const GraphValidationError& e) {
    // The expected type comes from the shape of the subject's IRI: m was made by iriMateriau, so
    // the message names Material, although WorkPackage is itself a known type.
    EXPECT_EQ(e.issues()[0].message,
              "rdf:type incompatible avec le motif d’IRI du sujet (attendu : " + btp::Material + ").");
  }
  // After six refused commits both the statements and the log are empty, so a refusal leaves no
  // trace, not even a log entry.
  EXPECT_TRUE(quads().empty());
  EXPECT_TRUE(journal().empty());
}

TEST_F(Graphe, UnCommitQuiEchoueEnCoursLaisseToutCommeAvant) {
  remplirCatalogue();
  synchroniserProjetVersRdf(service, test::devisExemple());
  const auto avantQuads = quads();
  const auto avantJournal = journal();
  const json avantTables = tables();
  // The projection's last write refuses, after statements and log entry were written.
  db.ecrire([](Connexion& cx) {
    // RAISE(ABORT) undoes just the failing INSERT and leaves the transaction open in SQLite. The
    // statements and the log entry written earlier therefore disappear only if the commit itself
    // rolls back.
    cx.exec("CREATE TRIGGER panne BEFORE INSERT ON projets BEGIN SELECT RAISE(ABORT, 'panne simulée'); END;");
  });
  // A changed name and a removed line make the failing commit both add and delete statements, so
  // the rollback has to restore as well as erase.
  Devis d = test::devisExemple();
  d.nom_chantier = "autre";
  d.lignes.pop_back();
  EXPECT_THROW(synchroniserProjetVersRdf(service, d), std::exception);
  EXPECT_EQ(quads(), avantQuads);
  EXPECT_EQ(journal(), avantJournal);
  EXPECT_EQ(tables(), avantTables);
}

TEST_F(Graphe, SupprimerEtRafraichirUnOuvrage) {
  remplirCatalogue();
  Ouvrage o = test::ouvrageExemple();
  o.composants[1].nom = "Plâtrier";
  synchroniserOuvrageVersRdf(service, o);
  EXPECT_EQ(table<Ouvrage>().at(0).composants[1].nom, "Plâtrier");

  // Renaming a catalogue material refreshes the work packages that use it.
  Materiau m = test::materiauExemple();
  m.nom = "BA13 hydro";
  synchroniserMateriauVersRdf(service, m);
  EXPECT_EQ(table<Ouvrage>().at(0).composants[0].nom, "BA13 hydro");

  // Deleting the work package must leave the material it used, which is a record of its own; the
  // count below checks it.
  auto r = graphCommit(service, {DeleteSubject{iriOuvrage("w1")}});
  EXPECT_EQ(r.mode, ModeProjection::incremental);
  EXPECT_TRUE(table<Ouvrage>().empty());
  EXPECT_EQ(table<Materiau>().size(), 1u);
}

TEST_F(Graphe, UneIriInconnueOuUnGrosLotPassentParLaReconstructionComplete) {
  // The IRI is under the common base, but its path matches no known kind of record. The commit
  // can't tell which tables it touches, so it rebuilds them all and reports them all.
  const std::string x = std::string(kBase) + "/something/x";
  auto r = graphCommit(service, {AddQuads{{quadLitteral(x, rdfs::label, "?")}}});
  EXPECT_EQ(r.mode, ModeProjection::full);
  EXPECT_EQ(r.tables, tablesProjetees());

  Operations ops;
  // One operation per material keeps every IRI known, so the size of the batch is the sole reason
  // for the full rebuild.
  for (int i = 0; i < 6000; ++i) {
    Materiau m;
    m.id = "m" + std::to_string(i);
    ops.push_back(ReplaceResource{iriMateriau(m.id), quadsMateriau(m)});
  }
  r = graphCommit(service, ops);
  EXPECT_EQ(r.mode, ModeProjection::full);  // 30,000 statements
  EXPECT_EQ(table<Materiau>().size(), 6000u);
  // One material is left in the batch. The store still holds the unknown IRI and the 6000
  // materials, yet the commit is incremental: the mode depends on what the commit touches, not on
  // what is stored.
  ops.resize(1);
  EXPECT_EQ(graphCommit(service, ops).mode, ModeProjection::incremental);
}

TEST_F(Graphe, UnDevisSupprimeNEstPlusEcrit) {
  remplirCatalogue();
  // The second call finds the mark already set and must not signal it again, hence a single id in
  // marques.
  service.marquerProjetSupprime("q1");
  service.marquerProjetSupprime("q1");
  EXPECT_EQ(marques, std::vector<std::string>{"q1"});
  // Saving a deleted quote is skipped without an exception. The direct commit below, whose options
  // name the same quote, reports the refusal through applique instead.
  synchroniserProjetVersRdf(service, test::devisExemple());
  auto r = graphCommit(service, {ReplaceResource{iriDevis("q1"), quadsDevis(test::devisExemple())}},
                       OptionsCommit{"q1", true, ModeProjection::incremental});
  EXPECT_FALSE(r.applique);
  EXPECT_TRUE(table<Devis>().empty());
  // A received mark counts like a local one but isn't passed to the callback: marques keeps its
  // single entry, so a mark that came in isn't sent out again.
  service.recevoirProjetSupprime("q2");
  EXPECT_TRUE(service.estProjetSupprime("q2"));
  EXPECT_EQ(marques.size(), 1u);
}

// The turn is held by a thread: a commit nested in aSonTour must not wait for the turn its own
// thread already has, or the test would hang, while commits from two threads take theirs one after
// the other.
TEST_F(Graphe, LesCommitsSontSerialisesEtUnCommitImbriquePasseAussitot) {
  // From inside a running commit's work (same thread) a commit runs at once.
  service.aSonTour([&] { synchroniserClientVersRdf(service, test::clientExemple()); });
  // Two threads saving back to back: both applied, each sees a whole graph.
  std::thread a([&] {
    for (int i = 0; i < 20; ++i)
      synchroniserMateriauVersRdf(service, test::materiauExemple("a" + std::to_string(i)));
  });
  std::thread b([&] {
    for (int i = 0; i < 20; ++i)
      synchroniserMateriauVersRdf(service, test::materiauExemple("b" + std::to_string(i)));
  });
  // Both threads use the fixture by reference, so they must have ended before the tables are read.
  a.join();
  b.join();
  EXPECT_EQ(table<Materiau>().size(), 40u);
  // One entry for the nested client save plus 2 x 20 for the threads: 41. No commit is lost, and
  // none is merged with another.
  EXPECT_EQ(journal().size(), 41u);
}

TEST_F(Graphe, LesLecteursParIndexDonnentCeQueDonneLaTableEntiere) {
  remplirCatalogue();
  synchroniserProjetVersRdf(service, test::devisExemple());
  // A second quote with a single line stands beside q1, so that a read through the indexes which
  // took in another quote's lines would show.
  Devis autre = test::devisExemple("q2");
  autre.lignes.resize(1);
  synchroniserProjetVersRdf(service, autre);
  Plan p = test::planExemple();
  Operations ops;
  // The plan, its pages and their measurements are separate resources, each with its own IRI, but
  // they go into a single commit, so the plan is projected with its parts present.
  ops.emplace_back(ReplaceResource{iriPlan("q1", "p1"), quadsPlan(p)});
  for (const auto& page : p.pages) {
    ops.emplace_back(ReplaceResource{iriPagePlan("q1", "p1", page.index), quadsPagePlan(p, page)});
    for (const auto& m : page.measurements)
      ops.emplace_back(ReplaceResource{iriMesure("q1", "p1", page.index, m.id), quadsMesure(p, page, m)});
  }
  graphCommit(service, ops);
  // A later save read from the commit's memory: one line changed, one removed, the rest unchanged.
  Devis modifie = test::devisExemple();
  // The line at index 1 is changed before the one at index 0 is erased. Swapping the two steps
  // would move the lines and change another one.
  modifie.lignes[1].designation = "Cloison modifiée";
  modifie.lignes.erase(modifie.lignes.begin());
  synchroniserProjetVersRdf(service, modifie);
  // Row 0 is q1, since rows come back ordered by id. The one line left shows that the erased line
  // went from the table as well.
  ASSERT_EQ(table<Devis>().at(0).lignes.size(), 1u);
  const json parIndex = tables();
  // The tables written from the statements read through the indexes equal those from the whole table.
  const IndexQuads tout(quads());
  auto e = extraireDepuisQuads(tout);
  // The whole table lists a quote where its statements stand; the table orders rows by id.
  std::sort(e.devis.begin(), e.devis.end(), [](const Devis& a, const Devis& b) { return a.id < b.id; });
  EXPECT_EQ(parIndex["devis"], json(e.devis));
  EXPECT_EQ(parIndex["ouvrages"], json(e.ouvrages));
  EXPECT_EQ(parIndex["plans"], json(e.plans));
  EXPECT_EQ(parIndex["clients"], json(e.clients));
}

// A save finds what the lines own in the statements it read at its start. What a later save drops (a
// recipe component, free labour and equipment, a frozen work package, a whole line) must leave the
// store, which then holds what saving that version alone into an empty store holds.
TEST_F(Graphe, CeQuUneSauvegardeRetireQuitteLeGraphe) {
  remplirCatalogue();
  // An empty ref_id makes a free component, one that exists only in the recipe of its line. The
  // material component points to a catalogue record instead, which must outlive it.
  auto composant = [](TypeComposant type, std::optional<std::string> ref, std::string nom) {
    Composant c;
    c.type = type;
    c.ref_id = std::move(ref);
    c.nom = std::move(nom);
    c.quantite = 2;
    return c;
  };
  Devis complet = test::devisExemple();
  complet.lignes[1].manuel_recette = std::vector<Composant>{
      composant(TypeComposant::materiau, test::materiauExemple().id, test::materiauExemple().nom),
      composant(TypeComposant::main_oeuvre, std::nullopt, "Poseur"),
      composant(TypeComposant::materiel, std::nullopt, "Échafaudage")};
  Devis reduit = complet;
  // Keeps the material component and drops the free labour and equipment, which have no other
  // owner.
  reduit.lignes[1].manuel_recette->resize(1);
  reduit.lignes[1].ouvrage_snapshot.reset();
  Devis uneLigne = reduit;
  // Removes the line that carries the recipe, with what is left under it. The line at index 0
  // stays.
  uneLigne.lignes.erase(uneLigne.lignes.begin() + 1);

  // Sorting makes the comparison ignore storage order, which differs between a store that was
  // edited and a new one. The term and the datatype are part of the text, so two values that look
  // alike but differ in kind are not taken as equal.
  auto enTexte = [](const std::vector<Quad>& quads) {
    std::vector<std::string> res;
    for (const auto& q : quads)
      res.push_back(json{q.subject, q.predicate, q.object, texteTerme(q.objectTerm), q.datatype.value_or("-")}.dump());
    std::sort(res.begin(), res.end());
    return res;
  };
  int n = 0;
  // The full version comes back at the end, so what the two smaller versions removed must also be
  // written again correctly.
  for (const Devis* d : {&complet, &reduit, &uneLigne, &complet}) {
    SCOPED_TRACE(++n);
    synchroniserProjetVersRdf(service, *d);
    // Each step has a new file of its own. The reference store saves the version once, so it can
    // hold nothing left over from an earlier one.
    db::Database temoin{dir / ("temoin" + std::to_string(n) + ".sqlite3")};
    db::preparerSchema(temoin);
    ServiceGraphe seul{temoin};
    // The comparison covers every statement of the store, so the reference needs the same
    // catalogue.
    remplirCatalogue(seul);
    synchroniserProjetVersRdf(seul, *d);
    EXPECT_EQ(enTexte(quads()), enTexte(temoin.lire([](Connexion& cx) { return lireToutesQuads(cx); })));
    EXPECT_EQ(json(table<Devis>()), json(temoin.lire([](Connexion& cx) { return db::lireTable<Devis>(cx); })));
  }
}

}  // namespace
}  // namespace merovak::graph

namespace merovak::graph {
namespace {

TEST(ServiceGrapheSeul, UneSauvegardeApresCommitQuiEchoueNeDefaitPasLeCommit) {
  test::DossierTemp dir;
  db::Database db(dir / "base.sqlite3");
  db::preparerSchema(db);
  int appels = 0;
  // The third callback runs after a commit. Here it counts its calls and throws, while the two
  // null callbacks beside it are simply not used.
  ServiceGraphe service(db, {nullptr, nullptr, [&] {
                               ++appels;
                               throw std::runtime_error("disque plein");
                             }});
  // The error of the backup must stay inside the service: the caller sees a successful save, and
  // the client is found in the table below.
  EXPECT_NO_THROW(synchroniserClientVersRdf(service, test::clientExemple()));
  EXPECT_EQ(appels, 1);
  EXPECT_EQ(db.lire([](Connexion& cx) { return db::lireTable<Client>(cx); }).size(), 1u);
  graphCommit(service, Operations{});  // empty: no commit, no backup
  EXPECT_EQ(appels, 1);
}

}  // namespace
}  // namespace merovak::graph
