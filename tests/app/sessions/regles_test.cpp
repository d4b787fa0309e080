// The rules a session enforces on each operation: bounds on line fields, the direct-entry rule, the
// tree's shape, and that a refused operation leaves nothing behind while the ones before it stay.
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/erreurs.hpp"
#include "app/core/limites.hpp"
#include "app/quotes/controle.hpp"
#include "app/sessions/session.hpp"
#include "tests/app/quotes/lignes_fixture.hpp"

namespace merovak::test {

using nlohmann::json;
using sessions::Operation;
using sessions::Session;

namespace {

// The work package holds labour and no material: 2 h per m2, priced at the hourly rate of 40 set
// here. A test can link a line to it without putting a material in the catalogue.
std::shared_ptr<sessions::Catalogue> catalogueChape() {
  auto c = std::make_shared<sessions::Catalogue>();
  Ouvrage chape;
  chape.id = "chape";
  chape.nom = "Chape";
  chape.unite = "m2";
  Composant mo;
  mo.type = TypeComposant::main_oeuvre;
  mo.nom = "Maçon";
  mo.unite = "h";
  mo.quantite = 2;
  chape.composants = {mo};
  c->ouvrages.emplace(chape.id, chape);
  c->parametres.taux_horaire_moyen = 40;
  c->generation = 1;
  return c;
}

// Builds a line priced by direct entry, with its whole cost in materials. The designation is
// copied from `l.id` because `id` has already been moved from and no longer has a dependable
// value.
LigneDevis saisie(std::string id, std::string parent, std::int64_t ordre, double mat) {
  LigneDevis l = prix(std::move(id), std::move(parent), ordre);
  l.designation = l.id;
  l.ds_saisie_directe = true;
  l.manuel_ds = DebourseSecManuel{mat, 0, 0, std::nullopt};
  return l;
}

// Lot L, sub-part S with lines a (10 €) and b (20 €), grouping line g with phase p.
Devis exemple() {
  // The `ordre` values follow the list order, 1 to 6. Line g gets no direct amounts, since a
  // grouping line takes its cost from its phases.
  Devis d;
  d.id = "devis";
  LigneDevis g = prix("g", "L", 5);
  g.est_ligne_regroupement = true;
  d.lignes = {lot("L", 1), sousPartie("S", "L", 2), saisie("a", "S", 3, 10), saisie("b", "S", 4, 20), g,
              saisie("p", "g", 6, 5)};
  return d;
}

// Each session counts its own ids, so two sessions given the same operations hold the same lines.
Session ouvrir() {
  // The counter sits behind a shared pointer, so it outlives this function and copies of the
  // callable keep one count. It is incremented before use, so the first id is "n1", which the
  // tests below write out literally.
  auto n = std::make_shared<int>(0);
  return Session(exemple(), catalogueChape(), [n] { return "n" + std::to_string(++*n); });
}

// The whole list is read before a session sees any of it. A refusal thrown by `lireOperation`
// would therefore leave even the earlier operations unapplied, whereas one thrown by `appliquer`
// comes after they have run.
std::vector<Operation> ops(const json& liste) {
  std::vector<Operation> r;
  for (const auto& j : liste) r.push_back(sessions::lireOperation(j));
  return r;
}

json designation(const char* id, const std::string& texte) {
  return {{"op", "champsLigne"}, {"id", id}, {"champs", {{"designation", texte}}}};
}

// Only annex, number and verdict vary, the first two being what tells one point from another in
// the conformity test.
json pointJson(const char* accat, const char* numero, const char* evaluation = "OUI") {
  return {{"accat", accat}, {"numero", numero}, {"description", "Largeur"}, {"article", "Article 2"},
          {"type", "Article"}, {"evaluation", evaluation}, {"score", 3}};
}

}  // namespace

// A batch whose last operation is refused: the message names the field, the session holds exactly
// what the operations before it made, and it still answers its copy and takes further edits.
TEST(ReglesSession, OperationRefuseeNeLaisseRien) {
  // Each row gives operations that must stay applied and one that must be refused after them.
  // `avant` has to change the quote visibly, otherwise a session that rolled everything back would
  // pass too.
  struct Cas {
    const char* nom;
    json avant;  // operations that stay applied
    json refusee;
    const char* message;  // part of the refusal
  };
  // Linking b to the work package first is what makes the later direct amounts illegal: the same
  // fields are accepted on a line that follows no work package.
  const json frozen = {{"op", "rattacherOuvrage"}, {"id", "b"}, {"ouvrageId", "chape"}};
  // Several values sit just past a rule or far beyond it. A quantity of 1e300 on line a at 10 €
  // gives 1e301, which a double still holds, so a test for infinity alone would not refuse it. The
  // designation has 2001 characters for a cap of 2000. The loop puts S under a, whose own parent
  // is S.
  const Cas cas[] = {
      {"a quantity whose line total overflows", json::array({designation("a", "Avant")}),
       {{"op", "champsLigne"}, {"id", "a"}, {"champs", {{"quantite", 1e300}}}}, "dépasse ce qu'un devis peut porter"},
      {"a negative quantity", json::array({designation("a", "Avant")}),
       {{"op", "champsLigne"}, {"id", "a"}, {"champs", {{"quantite", -2}}}}, "« Quantité » doit être un nombre positif ou nul"},
      {"a line VAT of 250 %", json::array({designation("a", "Avant")}),
       {{"op", "champsLigne"}, {"id", "a"}, {"champs", {{"tva", 250}}}}, "« TVA % » doit être compris entre 0 et 100"},
      {"a typed amount of 1e308", json::array({designation("a", "Avant")}),
       {{"op", "saisieMontant"}, {"id", "a"}, {"poste", "cout_matieres_ht"}, {"valeur", 1e308}}, "« Matériaux (€/u) »"},
      {"typed hours of 1e308", json::array({designation("a", "Avant")}),
       {{"op", "saisieHeures"}, {"id", "a"}, {"heures", 1e308}}, "« Heures / unité »"},
      {"a markup of 1e300 %", json::array({designation("a", "Avant")}),
       {{"op", "pourcentageMarge"}, {"champ", "frais_generaux_pct"}, {"valeur", 1e300}}, "F.G — Frais Généraux (%)"},
      {"a designation past its cap", json::array({designation("a", "Avant")}), designation("a", std::string(2001, 'x')),
       "« Désignation » : 2000 caractères au plus"},
      {"an inserted line with a negative quantity", json::array({{{"op", "ajouterLot"}}}),
       {{"op", "insererLignes"}, {"lignes", {{{"id", "z"}, {"designation", "Z"}, {"quantite", -1}}}}}, "« Quantité »"},
      {"direct amounts on a frozen line through its fields", json::array({frozen}),
       {{"op", "champsLigne"},
        {"id", "b"},
        {"champs", {{"ds_saisie_directe", true}, {"manuel_ds", {{"cout_matieres_ht", 5000}, {"cout_main_oeuvre_ht", 0}, {"cout_materiel_ht", 0}}}}}},
       "Cette ligne suit un ouvrage de la bibliothèque"},
      {"direct amounts on a grouping line through its fields", json::array({designation("a", "Avant")}),
       {{"op", "champsLigne"}, {"id", "g"}, {"champs", {{"manuel_ds", {{"cout_matieres_ht", 500}, {"cout_main_oeuvre_ht", 0}, {"cout_materiel_ht", 0}}}}}},
       "se calculent à partir de ses sous-lignes"},
      {"a parent loop", json::array({{{"op", "ajouterLot"}}}),
       {{"op", "champsLigne"}, {"id", "S"}, {"champs", {{"ligne_parent_id", "a"}}}}, "ses propres sous-lignes"},
      {"a conformity point of an unknown annex", json::array({designation("a", "Avant")}),
       {{"op", "attacherPoints"}, {"points", json::array({pointJson("ACCAT99", "1.1")})}}, "Annexe de conformité inconnue : « ACCAT99 »."},
      {"an unknown annex through the quote's field", json::array({designation("a", "Avant")}),
       {{"op", "champDevis"}, {"champ", "conformite_points"}, {"valeur", json::array({pointJson("ACCAT99", "1.1")})}},
       "Annexe de conformité inconnue"},
      {"a lot linked to a work package", json::array({designation("a", "Avant")}),
       {{"op", "rattacherOuvrage"}, {"id", "L"}, {"ouvrageId", "chape"}}, "ne se rattache pas à un ouvrage"},
  };
  for (const auto& c : cas) {
    Session s = ouvrir();
    Session reference = ouvrir();
    // The reference receives the accepted operations alone, through the same path. Its id counter
    // also starts at zero, so a lot added by `avant` is "n1" in both sessions and the quotes can
    // be compared whole.
    reference.appliquer(ops(c.avant));
    // The refused operation goes last in the same batch, so the earlier ones are applied within
    // the call that throws.
    json lot = c.avant;
    lot.push_back(c.refusee);
    try {
      s.appliquer(ops(lot));
      // Reached only when nothing was thrown. An exception that is not an `Erreur` passes the
      // handler and fails the test as well.
      ADD_FAILURE() << c.nom << ": accepted";
    } catch (const Erreur& e) {
      // A substring is compared because the full message may also carry the received value; the
      // fragment is enough to show which rule refused.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.nom << ": " << e.what();
    }
    EXPECT_EQ(s.devis(), reference.devis()) << c.nom;
    // This needs its own check: nlohmann writes a non-finite number as null without throwing, so
    // the dump below would not reveal one.
    EXPECT_TRUE(std::isfinite(s.totaux().total_vente_ttc)) << c.nom;
    EXPECT_NO_THROW(s.copie().dump()) << c.nom;
    // Line b is edited in each case, including the one where it follows a work package, to show
    // the session is not stuck after the exception.
    EXPECT_NO_THROW(s.appliquer(ops(json::array({designation("b", "Après")})))) << c.nom;
  }
}

// A chain of lines one under the other stops at the depth cap; the lines before it stay, numbered.
TEST(ReglesSession, ProfondeurEtNombreDeLignesBornes) {
  // Trace: L, S and a fill levels 1 to 3, so n1 is at level 4 and n29 at level 32. The addition of
  // n30 would reach level 33 and is refused, which leaves 6 + 29 = 35 lines.
  Session s = ouvrir();
  json lot = json::array();
  std::string parent = "a";  // depth 3: L > S > a
  for (int i = 1; i <= 40; ++i) {
    lot.push_back({{"op", "ajouterLigne"}, {"parentId", parent}});
    // The next parent is named before it exists. This works because the session numbers its new
    // lines n1, n2 and so on, in the order of the batch.
    parent = "n" + std::to_string(i);
  }
  try {
    s.appliquer(ops(lot));
    ADD_FAILURE() << "a 43-level chain was accepted";
  } catch (const Erreur& e) {
    EXPECT_NE(std::string(e.what()).find("32 niveaux"), std::string::npos) << e.what();
  }
  EXPECT_EQ(s.devis().lignes.size(), 6u + 29u);
  // The chain was cut by an exception, yet n1 has its number under a (1.1.1), so numbering also
  // runs for the part that was kept.
  EXPECT_EQ(trouver(s.devis().lignes, "n1").numero, "1.1.1.1");

  Session t = ouvrir();
  const json ajout = {{"op", "ajouterLigne"}, {"parentId", nullptr}};
  try {
    // The batch has as many additions as the cap, on top of the six lines of the example. The last
    // six cannot fit: 9,994 are accepted and the next one throws.
    t.appliquer(ops(json(std::vector<json>(kLignesMaxDevis, ajout))));
    ADD_FAILURE() << "more lines than the cap were accepted";
  } catch (const Erreur& e) {
    EXPECT_NE(std::string(e.what()).find("ne peut pas dépasser 10000 lignes"), std::string::npos) << e.what();
  }
  // The quote is filled exactly to the cap, which shows that the limit itself is allowed and only
  // going past it is refused.
  EXPECT_EQ(t.devis().lignes.size(), kLignesMaxDevis);
}

// Additions in one batch are numbered as one by one: lots, sub-parts, lines, at the insertion point.
TEST(ReglesSession, AjoutsEnLotNumerotes) {
  // With no parent, a line goes to the current insertion point. n2 first lands directly in the new
  // lot n1; n3 is then added as a sub-part and takes 2.1, pushing n2 to 2.2. The next line without
  // a parent, n4, goes into that sub-part as 2.1.1.
  Session s = ouvrir();
  s.appliquer(ops(json::array({{{"op", "ajouterLot"}},
                               {{"op", "ajouterLigne"}, {"parentId", nullptr}},
                               {{"op", "ajouterSousLigne"}, {"id", "n1"}},
                               {{"op", "ajouterLigne"}, {"parentId", nullptr}},
                               {{"op", "ajouterLigne"}, {"parentId", "S"}}})));
  // The pairs come in list order, not number order: n5 is last although 1.1.3 places it under S.
  // New lines are appended and the tree is carried by parent and number.
  EXPECT_EQ(numeros(s.devis().lignes),
            (std::vector<std::pair<std::string, std::string>>{{"L", "1"},
                                                              {"S", "1.1"},
                                                              {"a", "1.1.1"},
                                                              {"b", "1.1.2"},
                                                              {"g", "1.2"},
                                                              {"p", "1.2.1"},
                                                              {"n1", "2"},
                                                              {"n2", "2.2"},
                                                              {"n3", "2.1"},
                                                              {"n4", "2.1.1"},
                                                              {"n5", "1.1.3"}}));
}

// A workbook row copied by hand repeats its line id: the copy gets a fresh one and the quote stays valid.
TEST(ReglesSession, RemplacerLignesDonneUnIdNeufAuDoublon) {
  // The operation is built directly as a value, without passing through the JSON reader. The first
  // x keeps its id; the second keeps its place and its amount of 12 and changes only its id.
  Session s = ouvrir();
  LigneDevis l = lot("L", 1);
  LigneDevis x = saisie("x", "L", 2, 10);
  LigneDevis copie = saisie("x", "L", 3, 12);
  s.appliquer({sessions::RemplacerLignes{{l, x, copie}}});
  const auto& lignes = s.devis().lignes;
  // Fatal on purpose, because the checks below index up to the third line.
  ASSERT_EQ(lignes.size(), 3u);
  EXPECT_EQ(lignes[1].id, "x");
  EXPECT_NE(lignes[2].id, "x");
  EXPECT_EQ(lignes[2].manuel_ds->cout_matieres_ht, 12);
  EXPECT_NO_THROW(quotes::verifierArbre(lignes));
}

// The panel's attach, verdict and detach go through the session, with the host's rules.
TEST(ReglesSession, PointsDeConformite) {
  // A point is identified by annex and number together. The second entry repeats ACCAT1 2.2 with
  // another verdict and is dropped, while ACCAT5 2.2 is a different point, so three entries give
  // two.
  Session s = ouvrir();
  const json deux = json::array({pointJson("ACCAT1", "2.2"), pointJson("ACCAT1", "2.2", "NON"), pointJson("ACCAT5", "2.2")});
  const json patch = s.appliquer(ops(json::array({{{"op", "attacherPoints"}, {"points", deux}}})));
  EXPECT_EQ(patch["entete"]["conformite_points"].size(), 2u);
  ASSERT_TRUE(s.devis().conformite_points);
  // The point was sent with "OUI" but starts as to be checked: attaching ignores the verdict
  // supplied, and only `verdictPoint` sets one.
  EXPECT_EQ(s.devis().conformite_points->at(0).evaluation, EvaluationConformite::a_verifier);
  s.appliquer(ops(json::array({{{"op", "verdictPoint"}, {"accat", "ACCAT5"}, {"numero", "2.2"}, {"evaluation", "NON"}}})));
  EXPECT_EQ(s.devis().conformite_points->at(1).evaluation, EvaluationConformite::NON);
  s.appliquer(ops(json::array({{{"op", "retirerPoint"}, {"accat", "ACCAT1"}, {"numero", "2.2"}},
                               {{"op", "retirerPoint"}, {"accat", "ACCAT5"}, {"numero", "2.2"}}})));
  // Once the last point is detached the field is unset, not left as an empty list.
  EXPECT_FALSE(s.devis().conformite_points);
}

}  // namespace merovak::test
