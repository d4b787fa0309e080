// The repositories: what each write leaves in the graph and the tables, quote numbering, deleted
// quotes and plans.
#include "app/repo/depots.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "app/core/erreurs.hpp"
#include "app/graph/iri.hpp"
#include "app/graph/synchronisation.hpp"
#include "app/db/app_meta.hpp"
#include "app/db/schema.hpp"
#include "tests/app/graph/exemples.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::repo {
namespace {

using test::devisExemple;
using nlohmann::json;

// Expected quote numbers carry the year of the run, so it is read from the clock in local time.
// tm_year counts from 1900, hence the addition.
std::string anneeCourante() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return std::to_string(tm.tm_year + 1900);
}

// Gives each test a database of its own in a temporary directory. The constructor body runs after
// the members are built, so the graph service is created before the schema is prepared and must
// not need the tables until then.
class Depots : public ::testing::Test {
 protected:
  Depots() { db::preparerSchema(db); }
  // Returns the first column of the first row. A count query yields a row even when nothing
  // matches, so the result of step() is not tested. An empty parameter is not bound, which lets
  // queries without a placeholder use the same helper.
  std::int64_t compter(const std::string& sql, const std::string& param = "") {
    return db.lire([&](db::Connexion& cx) {
      auto st = cx.prepare(sql);
      if (!param.empty()) st.bind(1, param);
      st.step();
      return st.int64(0);
    });
  }
  // Statements whose subject is `iri` or lies under it.
  std::int64_t sousSujet(const std::string& iri) {
    // Comparing a prefix with substr keeps "%" and "_" in an IRI literal, which LIKE would treat
    // as wildcards. The added slash stops q1 from also counting q10. ?1 appears several times but
    // is bound once.
    return compter("SELECT count(*) FROM rdf_quads WHERE subject = ?1 OR substr(subject, 1, length(?1) + 1) = ?1 || '/'",
                   iri);
  }
  // Counts statements on this exact subject only; nodes below it are left to sousSujet.
  std::int64_t sujet(const std::string& iri) { return compter("SELECT count(*) FROM rdf_quads WHERE subject = ?", iri); }

  // Members are built in this order and destroyed in reverse: the service refers to the database,
  // and the database file lies in the directory, so neither may outlive what it depends on.
  test::DossierTemp dir;
  db::Database db{dir / "base.sqlite3"};
  graph::ServiceGraphe service{db};
};

TEST_F(Depots, UnArticleDeCatalogueRecoitIdentifiantEtDateEtRevientTelQuel) {
  Materiau m;
  m.nom = "Ciment";
  m.unite = "sac";
  m.prix_achat_ht = 6.5;
  // The record is given without id or date; the returned copy has both and is the one to compare
  // with what is read back.
  auto ecrit = enregistrer<Materiau>(service, m);
  EXPECT_EQ(ecrit.id.size(), 36u);
  EXPECT_GT(ecrit.cree_le, 0);
  EXPECT_EQ(obtenir<Materiau>(db, ecrit.id), ecrit);

  supprimer<Materiau>(service, ecrit.id);
  EXPECT_FALSE(obtenir<Materiau>(db, ecrit.id));
  // Looks at the graph as well as the table, since a deletion must clear both.
  EXPECT_EQ(sujet(graph::iriMateriau(ecrit.id)), 0);
}

TEST_F(Depots, ListesParNomEnOrdreFrancaisEtImportEnUnSeulCommit) {
  std::vector<Materiau> lot;
  // Plain byte order would put "acier" and "Étain" after "Zinc", and "Démolition" after
  // "Doublage", so this list fails under any sort that ignores French rules.
  for (const char* nom : {"Zinc", "Étain", "acier", "Doublage", "Brique", "Démolition"}) {
    Materiau m;
    m.nom = nom;
    lot.push_back(m);
  }
  // Six records written in one call must add a single row to the change log, against six if each
  // were committed apart.
  const auto avant = compter("SELECT count(*) FROM rdf_change_log");
  auto ecrits = enregistrerTous<Materiau>(service, lot);
  EXPECT_EQ(compter("SELECT count(*) FROM rdf_change_log"), avant + 1);
  ASSERT_EQ(ecrits.size(), 6u);
  std::vector<std::string> noms;
  for (const auto& m : lister<Materiau>(db)) noms.push_back(m.nom);
  // Accents and case do not send a name to the end of the list.
  EXPECT_EQ(noms, (std::vector<std::string>{"acier", "Brique", "Démolition", "Doublage", "Étain", "Zinc"}));
}

TEST_F(Depots, LaSuppressionDUnOuvrageEmporteSesComposantsPasLeCatalogue) {
  auto m = enregistrer<Materiau>(service, test::materiauExemple("m1"));
  auto o = test::ouvrageExemple("w1");
  enregistrer<Ouvrage>(service, o);
  // Makes sure there is something to delete; otherwise the zero count below would prove nothing.
  ASSERT_GT(sousSujet(graph::iriOuvrage("w1")), 0);
  supprimer<Ouvrage>(service, "w1");
  EXPECT_FALSE(obtenir<Ouvrage>(db, "w1"));
  // Searches for w1 anywhere in the subject, so that nodes stored outside the work item's own IRI
  // path are found too.
  EXPECT_EQ(compter("SELECT count(*) FROM rdf_quads WHERE subject LIKE '%w1%'"), 0);
  EXPECT_TRUE(obtenir<Materiau>(db, m.id));
}

TEST_F(Depots, DevisEnregistreChampParChamp) {
  auto d = devisExemple("q1");
  d.tva_pct = 5.5;
  // The save takes a JSON object of fields, so a whole quote is first turned into one.
  json champs = d;
  auto ecrit = enregistrerDevis(service, champs);
  EXPECT_EQ(ecrit.numero, "DEV-2026-0001");  // a given number is kept
  auto lu = obtenir<Devis>(db, "q1");
  ASSERT_TRUE(lu);
  // Differs from the usual example on purpose, so a rate replaced by a default would show.
  EXPECT_EQ(lu->tva_pct, 5.5);
  EXPECT_EQ(lu->pricing, d.pricing);
  EXPECT_EQ(lu->conditions_chantier, d.conditions_chantier);

  // Detaching the client: both fields given empty; an absent field keeps its value.
  enregistrerDevis(service, json{{"id", "q1"}, {"client_id", nullptr}, {"client_snapshot", nullptr}});
  lu = obtenir<Devis>(db, "q1");
  EXPECT_FALSE(lu->client_id);
  EXPECT_FALSE(lu->client_snapshot);
  EXPECT_EQ(lu->nom_chantier, d.nom_chantier);
  EXPECT_EQ(lu->cree_le, d.cree_le);
  // The client snapshot is a node of its own in the graph: emptying the field on the quote must
  // remove that node as well.
  EXPECT_EQ(sujet(graph::iriClientSnapshot("q1")), 0);
}

TEST_F(Depots, NouveauDevisAvecSesValeursParDefaut) {
  // An empty object is a valid new quote: id, number, dates and defaults are filled in by the
  // save, and the result must equal what is read back.
  auto d = enregistrerDevis(service, json::object());
  EXPECT_EQ(d.nom_chantier, "Nouveau chantier");
  EXPECT_EQ(d.statut, StatutDevis::brouillon);
  EXPECT_EQ(d.validite_jours, 30);
  EXPECT_TRUE(d.lignes.empty());
  EXPECT_EQ(d.numero, "DEV-" + anneeCourante() + "-0001");
  EXPECT_EQ(d.cree_le, d.modifie_le);
  EXPECT_EQ(obtenir<Devis>(db, d.id), d);
  // Fields need an object to hold them, so an array is refused rather than taken as an empty
  // quote.
  EXPECT_THROW(enregistrerDevis(service, json::array()), Erreur);
}

TEST_F(Depots, NumerotationApresLesNumerosExistantsDeLAnnee) {
  const std::string y = anneeCourante();
  // The highest number of the year is 12, so the next is 0013. "-abc" is no number and must
  // neither count nor fail, and 0500 belongs to another year.
  for (const char* n : {"-0007", "-0012", "-abc"}) enregistrerDevis(service, json{{"numero", "DEV-" + y + n}});
  enregistrerDevis(service, json{{"numero", "DEV-1999-0500"}});
  EXPECT_EQ(enregistrerDevis(service, json::object()).numero, "DEV-" + y + "-0013");
  EXPECT_EQ(enregistrerDevis(service, json::object()).numero, "DEV-" + y + "-0014");
  EXPECT_EQ(prochainNumeroDevis(db), "DEV-" + y + "-0015");
  // Beyond 9999 a fifth digit is added.
  db.ecrire([&](db::Connexion& cx) { db::ecrireMeta(cx, db::cleSequenceDevis(std::stoi(y)), 9999); });
  // With the year's counter put straight to 9999, the next number is 10000: four digits are a
  // minimum width, not a limit.
  EXPECT_EQ(prochainNumeroDevis(db), "DEV-" + y + "-10000");
}

TEST_F(Depots, UneLigneRetireeEmporteSesNoeudsMaisPasLeCatalogue) {
  enregistrer<Materiau>(service, test::materiauExemple("m1"));
  enregistrer<Engin>(service, test::enginExemple("e1"));
  enregistrer<MaterielReutilisable>(service, test::outilExemple("t1"));
  // The line at index 1 gets one machine and one tool that cite catalogue records by id. Removing
  // the line must delete its own component nodes without following those ids to the records.
  auto d = devisExemple("q1");
  Composant engin;
  engin.type = TypeComposant::engin;
  engin.engin_id = "e1";
  engin.nom = "Mini-pelle";
  Composant outil;
  outil.type = TypeComposant::materiel;
  outil.materiel_reutilisable_id = "t1";
  outil.nom = "Échafaudage";
  d.lignes[1].manuel_recette->push_back(engin);
  d.lignes[1].manuel_recette->push_back(outil);
  enregistrerDevis(service, json(d));
  const auto iriL1 = graph::iriLigne("q1", "l1");
  // Proves that the line has statements before it is removed, so the zero expected later means
  // something.
  ASSERT_GT(compter("SELECT count(*) FROM rdf_quads WHERE subject LIKE ?", iriL1 + "%"), 0);

  d.lignes.pop_back();
  // The work bundles hold line ids of their own, so popping the line from the quote does not take
  // l1 out of them.
  for (auto& b : *d.lots_travaux) std::erase(b.ligne_ids, "l1");
  // No deletion is asked for: the save receives the shorter list and must itself drop the nodes of
  // the line no longer in it.
  enregistrerDevis(service, json(d));
  EXPECT_EQ(compter("SELECT count(*) FROM rdf_quads WHERE subject LIKE ?", iriL1 + "%"), 0);
  // The work item snapshot has its own IRI function, so it is checked apart from the line's
  // prefix.
  EXPECT_EQ(sujet(graph::iriSnapshotOuvrage("q1", "l1")), 0);
  EXPECT_EQ(obtenir<Devis>(db, "q1")->lignes.size(), 1u);
  EXPECT_TRUE(obtenir<Materiau>(db, "m1"));
  EXPECT_TRUE(obtenir<Engin>(db, "e1"));
  EXPECT_TRUE(obtenir<MaterielReutilisable>(db, "t1"));
}

TEST_F(Depots, UnDevisSupprimeEmporteSesPlansEtNeRevientPas) {
  enregistrerDevis(service, json(devisExemple("q1")));
  auto plan = enregistrerPlan(service, test::planExemple("q1"));
  attacherPdf(service, plan, FichierJoint{{'%', 'P', 'D', 'F'}, "rdc.pdf", 2, std::nullopt});
  // Reads the plan again after the PDF is attached, so the next save starts from the stored file
  // name and key, not from the older copy.
  plan = planPourProjet(service, "q1");
  // Attaching a PDF empties the pages. They are put back so that the deletion below has page nodes
  // to remove.
  plan.pages = test::planExemple("q1").pages;
  enregistrerPlan(service, plan);
  // The bound is 1, not 0, so that a plan reduced to a single statement does not pass for a full
  // one.
  ASSERT_GT(sousSujet(graph::iriPlan("q1", "p1")), 1);

  supprimerDevis(service, "q1");
  EXPECT_FALSE(obtenir<Devis>(db, "q1"));
  EXPECT_EQ(sousSujet(graph::iriDevis("q1")), 0);
  EXPECT_FALSE(obtenirPlan(db, "p1"));
  EXPECT_FALSE(lireFichierPlan(db, "p1"));

  // An editor still open elsewhere: its save is refused, the direct write does nothing.
  const auto statements = compter("SELECT count(*) FROM rdf_quads");
  // A full save with an id no longer stored would look like a new quote, so the refusal must rest
  // on the deletion being remembered. An expected code, not just any error, is checked.
  try {
    enregistrerDevis(service, json(devisExemple("q1")));
    ADD_FAILURE() << "enregistrement accepté";
  } catch (const Erreur& e) {
    EXPECT_STREQ(e.what(), "PROJET_SUPPRIME");
  }
  graph::synchroniserProjetVersRdf(service, devisExemple("q1"));
  EXPECT_THROW(planPourProjet(service, "q1"), Erreur);
  EXPECT_THROW(enregistrerPlan(service, test::planExemple("q1")), Erreur);
  // Taken after all four attempts: the refused save, the direct write and the two plan calls must
  // together leave the count unchanged.
  EXPECT_EQ(compter("SELECT count(*) FROM rdf_quads"), statements);
}

TEST_F(Depots, PlansDUnDevis) {
  enregistrerDevis(service, json(devisExemple("q1")));
  // The first call creates an empty plan with a default name; the second must return the same one,
  // so opening a project twice does not multiply its plans.
  auto cree = planPourProjet(service, "q1");
  EXPECT_EQ(cree.file_name, "Plan");
  EXPECT_EQ(cree.page_count, 0);
  EXPECT_EQ(planPourProjet(service, "q1").id, cree.id);  // found, not created twice

  auto plan = enregistrerPlan(service, test::planExemple("q1"));
  EXPECT_EQ(obtenirPlan(db, "p1")->pages.size(), 2u);
  // A measurement removed from the plan leaves the graph.
  plan.pages[1].measurements.clear();
  enregistrerPlan(service, plan);
  // The save replaces the plan's content, so a measurement absent from the new version loses its
  // node even though its page remains.
  EXPECT_EQ(sujet(graph::iriMesure("q1", "p1", 1, "mes 1")), 0);

  // A new PDF resets the plan: pages come back empty, their nodes leave the graph, the file name
  // follows the new file and the key is the plan's id.
  auto joint = attacherPdf(service, test::planExemple("q1"), FichierJoint{{1, 2, 3}, "etage.pdf", 3, std::nullopt});
  EXPECT_TRUE(joint.pages.empty());
  EXPECT_EQ(joint.blob_key, "p1");
  EXPECT_EQ(obtenirPlan(db, "p1")->file_name, "etage.pdf");
  EXPECT_EQ(sousSujet(graph::iriPagePlan("q1", "p1", 1)), 0);
  auto fichier = lireFichierPlan(db, "p1");
  ASSERT_TRUE(fichier);
  // The three bytes are no real PDF, yet the type is still application/pdf: it does not come from
  // inspecting the content.
  EXPECT_EQ(fichier->mime, "application/pdf");
  EXPECT_EQ(fichier->bytes, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(Depots, ListeEtDevisRecentsLesPlusRecemmentModifiesDAbord) {
  // The modification times are out of step with the ids: 40, 10, 30, 20 must list q1, q3, q4, q2.
  // A sort by id or by insertion would give another order.
  for (const auto& [id, modifie] : {std::pair{"q1", 40}, {"q2", 10}, {"q3", 30}, {"q4", 20}}) {
    Devis d = devisExemple(id);
    d.numero = std::string("N-") + id;
    d.modifie_le = modifie;
    // Writes the quote directly, because a save through enregistrerDevis would bring in a fresh
    // modification date, as the q2 save below shows.
    graph::synchroniserProjetVersRdf(service, d);
  }
  auto ids = [](const std::vector<Devis>& liste) {
    std::vector<std::string> r;
    for (const auto& d : liste) r.push_back(d.id);
    return r;
  };
  EXPECT_EQ(ids(listerDevis(db)), (std::vector<std::string>{"q1", "q3", "q4", "q2"}));
  EXPECT_EQ(ids(listerDevisRecents(db, 2)), (std::vector<std::string>{"q1", "q3"}));
  // A limit above the number of quotes returns all four without failing.
  EXPECT_EQ(ids(listerDevisRecents(db, 9)).size(), 4u);
  enregistrerDevis(service, json{{"id", "q2"}, {"notes", "relu"}});  // now the most recent
  EXPECT_EQ(ids(listerDevisRecents(db, 1)), (std::vector<std::string>{"q2"}));
}

// A sequential bundle keeps its lines in the order given, whichever it is; a negative
// sub-contracting amount (a credit) comes back as it was.
TEST_F(Depots, EnregistrerPuisRelireUnLotSequentielEtUneSousTraitanceNegative) {
  // Both passes save the same quote, the second over the first with the lines reversed. Any
  // storage that sorted the lines by id would fail one of them.
  for (const std::vector<std::string>& ordre : {std::vector<std::string>{"l1", "l0"}, {"l0", "l1"}}) {
    Devis d = devisExemple("q1");
    auto& a = (*d.lots_travaux)[0];
    // The order is set in both lists, and the second bundle is emptied below so that l0 and l1
    // belong to the first one only.
    a.ligne_ids = ordre;
    a.ligne_ids_ordre = ordre;
    (*d.lots_travaux)[1].ligne_ids.clear();
    d.lignes[0].manuel_ds->cout_sous_traitance_ht = -3;
    enregistrerDevis(service, json(d));
    const auto lu = obtenir<Devis>(db, "q1");
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu->lots_travaux->at(0).ligne_ids_ordre, ordre);
    EXPECT_EQ(lu->lots_travaux->at(0).mode, ModeOrdonnancement::sequential);
    EXPECT_EQ(lu->lignes[0].manuel_ds->cout_sous_traitance_ht, -3);
  }
}

// Writes that the forms would refuse are refused by the host too, and leave the graph as it was.
TEST_F(Depots, EcrituresRefuseesSansRienChanger) {
  enregistrerDevis(service, json(devisExemple("q1")));
  // Counted after the one valid save; each refused write must come back to this figure.
  const auto statements = compter("SELECT count(*) FROM rdf_quads");
  auto enginSansNom = test::enginExemple("e1");
  // Blanks only: a test for an empty string would let this name through.
  enginSansNom.nom = "   ";
  auto enginSansJours = test::enginExemple("e2");
  enginSansJours.jours_ouvrables_mois = 0;
  auto outilSansDuree = test::outilExemple("t1");
  // Both measures of a tool's life are cleared, as the refused case is the one where neither is
  // given.
  outilSansDuree.duree_vie_annees.reset();
  outilSansDuree.nombre_utilisations.reset();
  // Each write is wrapped in a function so that records of different types go through one loop.
  // Nothing runs until the loop calls it.
  const std::pair<const char*, std::function<void()>> cas[] = {
      {"engin au nom blanc", [&] { enregistrer<Engin>(service, enginSansNom); }},
      {"engin à 0 jour ouvrable", [&] { enregistrer<Engin>(service, enginSansJours); }},
      {"outil sans durée de vie ni utilisations", [&] { enregistrer<MaterielReutilisable>(service, outilSansDuree); }},
      {"remise de 150 %", [&] { enregistrerDevis(service, json{{"id", "q1"}, {"remise_globale_pct", 150}}); }},
      {"TVA de −20 %", [&] { enregistrerDevis(service, json{{"id", "q1"}, {"tva_pct", -20}}); }},
      // An orphan plan would make every later backup impossible to restore.
      {"plan d'un devis inexistant", [&] { enregistrerPlan(service, test::planExemple("absent")); }},
      {"plan créé pour un devis inexistant", [&] { planPourProjet(service, "absent"); }},
  };
  for (const auto& [nom, ecrire] : cas) {
    EXPECT_THROW(ecrire(), Erreur) << nom;
    EXPECT_EQ(compter("SELECT count(*) FROM rdf_quads"), statements) << nom;
  }
  // An overwritten value could leave the number of statements unchanged, so the refused 150 %
  // discount is also checked by reading the field.
  EXPECT_EQ(obtenir<Devis>(db, "q1")->remise_globale_pct, devisExemple("q1").remise_globale_pct);
}

// Out-of-bounds fields of quotes, lines and catalogue records: refused with the field named, nothing stored.
TEST_F(Depots, ChampsHorsBornesNommesEtRefuses) {
  enregistrerDevis(service, json(devisExemple("q1")));
  const auto statements = compter("SELECT count(*) FROM rdf_quads");
  // Builds a partial save holding only the id and the lines, with one change to the line at index
  // 1. It starts from a fresh example each time, so no case inherits the fault of another.
  auto ligne = [](std::function<void(LigneDevis&)> changer) {
    Devis d = devisExemple("q1");
    changer(d.lignes[1]);
    return json{{"id", "q1"}, {"lignes", d.lignes}};
  };
  auto materiau = [](double prix) {
    Materiau m = test::materiauExemple("m9");
    m.prix_achat_ht = prix;
    return m;
  };
  auto engin = test::enginExemple("e9");
  engin.cout_unitaire_ht = -40;
  auto outil = test::outilExemple("t9");
  outil.duree_vie_annees = -2;
  auto client = test::clientExemple("c9");
  // One character over the limit of 500, the smallest length to be refused; 2001 plays the same
  // part for a line's description.
  client.nom = std::string(501, 'c');
  auto ouvrage = test::ouvrageExemple("w9");
  // Leaves exactly one component, so the refusal can come only from the negative quantity set on
  // it.
  ouvrage.composants.resize(1);
  ouvrage.composants[0].quantite = -1;
  struct Cas {
    const char* nom;
    std::function<void()> ecrire;
    const char* message;
  };
  // The messages name the line, the field, the bounds and the value received. 1e308 and 1e26 are
  // finite numbers, so a check for infinity would not stop them: it is the bound of 1000000000
  // that does.
  const Cas cas[] = {
      {"quantité négative", [&] { enregistrerDevis(service, ligne([](LigneDevis& l) { l.quantite = -2; })); },
       "Ligne « 1.1 » : « Quantité » doit être un nombre positif ou nul (valeur reçue : -2)."},
      {"TVA de ligne à 250 %", [&] { enregistrerDevis(service, ligne([](LigneDevis& l) { l.tva = 250; })); },
       "Ligne « 1.1 » : « TVA % » doit être compris entre 0 et 100 (valeur reçue : 250)."},
      {"montant de 1e308",
       [&] { enregistrerDevis(service, ligne([](LigneDevis& l) { l.manuel_ds = DebourseSecManuel{1e308, 0, 0, {}}; })); },
       "Ligne « 1.1 » : « Matériaux (€/u) » doit être compris entre -1000000000 et 1000000000 (valeur reçue : 1e+308)."},
      {"désignation trop longue",
       [&] { enregistrerDevis(service, ligne([](LigneDevis& l) { l.designation = std::string(2001, 'e'); })); },
       "Ligne « 1.1 » : « Désignation » : 2000 caractères au plus (texte reçu : 2001)."},
      {"boucle de parents", [&] { enregistrerDevis(service, ligne([](LigneDevis& l) { l.ligne_parent_id = "l0"; })); },
       "La ligne « Démolition » ne peut pas être rangée sous l'une de ses propres sous-lignes."},
      {"nom de chantier trop long",
       [&] { enregistrerDevis(service, json{{"id", "q1"}, {"nom_chantier", std::string(501, 'n')}}); },
       "« Nom du chantier » : 500 caractères au plus (texte reçu : 501)."},
      {"matériau à 1e308", [&] { enregistrer<Materiau>(service, materiau(1e308)); }, "« Prix d'achat HT »"},
      {"matériau à 1e26", [&] { enregistrer<Materiau>(service, materiau(1e26)); }, "« Prix d'achat HT »"},
      {"matériau à −5", [&] { enregistrerTous<Materiau>(service, {materiau(-5)}); },
       "« Prix d'achat HT » doit être compris entre 0 et 1000000000 (valeur reçue : -5)."},
      {"engin à coût négatif", [&] { enregistrer<Engin>(service, engin); }, "« Coût unitaire HT »"},
      {"outil à durée négative", [&] { enregistrer<MaterielReutilisable>(service, outil); }, "« Durée de vie (années) »"},
      {"nom de client trop long", [&] { enregistrer<Client>(service, client); }, "« Nom du client » : 500 caractères au plus"},
      {"client au nom vide", [&] { Client vide; vide.nom = " "; enregistrer<Client>(service, vide); }, "Le nom du client est obligatoire."},
      {"composant en quantité négative", [&] { enregistrer<Ouvrage>(service, ouvrage); }, "« Quantité du composant »"},
  };
  for (const auto& c : cas) {
    try {
      c.ecrire();
      ADD_FAILURE() << c.nom << " : accepté";
    } catch (const Erreur& e) {
      // Searches within the message, so a case may give the full sentence or only the field name
      // it must mention.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.nom << " : " << e.what();
    }
    // Counted after each case, so that a partial write is reported under the name of the case that
    // caused it.
    EXPECT_EQ(compter("SELECT count(*) FROM rdf_quads"), statements) << c.nom;
  }
}

TEST_F(Depots, UnClientSupprimeResteDansLesDevisQuiLeCitent) {
  // The client is stored, then cited by the quote, and only then deleted; the quote holds both its
  // id and a copy of its details.
  enregistrer<Client>(service, test::clientExemple("c1"));
  enregistrerDevis(service, json(devisExemple("q1")));
  supprimer<Client>(service, "c1");
  EXPECT_FALSE(obtenir<Client>(db, "c1"));
  auto d = obtenir<Devis>(db, "q1");
  // The id stays even though no record answers to it any more, so readers of a quote must rely on
  // the snapshot and not expect the client to exist.
  EXPECT_EQ(d->client_id, "c1");
  EXPECT_TRUE(d->client_snapshot);
}

}  // namespace
}  // namespace merovak::repo
