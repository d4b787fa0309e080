// A line's recipe and its catalogue links as session operations: what the line becomes, what the
// catalogue receives, and what the patch tells the page.
#include <gtest/gtest.h>

#include <map>

#include "app/core/erreurs.hpp"
#include "app/sessions/session.hpp"
#include "tests/app/quotes/lignes_fixture.hpp"

namespace merovak::test {

using nlohmann::json;
using sessions::Session;

namespace {

// The catalogue kept in memory, as the repository would keep it: ids given on first store.
struct Bibliotheque final : sessions::BibliothequeOuvrages {
  std::map<std::string, Ouvrage> stockes;
  int ecritures = 0;
  Ouvrage enregistrer(const Ouvrage& o) override {
    Ouvrage s = o;
    if (s.id.empty()) s.id = "ouv" + std::to_string(stockes.size() + 1);
    stockes[s.id] = s;
    ++ecritures;
    return s;
  }
  std::optional<Ouvrage> lire(const std::string& id) override {
    const auto it = stockes.find(id);
    return it == stockes.end() ? std::nullopt : std::optional<Ouvrage>(it->second);
  }
};

Composant composant(TypeComposant type, std::string nom, std::string unite, double q, std::optional<std::string> ref = {}) {
  Composant c;
  c.type = type;
  c.nom = std::move(nom);
  c.unite = std::move(unite);
  c.quantite = q;
  c.ref_id = std::move(ref);
  return c;
}

// Colle at 18 € a bag; the company rate is 35 €/h.
std::shared_ptr<sessions::Catalogue> catalogue() {
  auto c = std::make_shared<sessions::Catalogue>();
  c->parametres.taux_horaire_moyen = 35;
  Materiau colle;
  colle.id = "colle";
  colle.nom = "Colle";
  colle.unite = "sac";
  colle.prix_achat_ht = 18;
  c->materiaux.emplace(colle.id, colle);
  c->generation = 1;
  return c;
}

// Lot L with a hand-priced line M (40 materials + 70 labour typed per unit, quantity 3) and a line C
// frozen on the catalogue's "Pose carrelage" (1 h of labour per m², quantity 10).
Devis devis(Bibliotheque& b) {
  Ouvrage carrelage;
  carrelage.nom = "Pose carrelage";
  carrelage.unite = "m2";
  carrelage.composants = {composant(TypeComposant::main_oeuvre, "Pose", "h", 1)};
  carrelage = b.enregistrer(carrelage);
  b.ecritures = 0;
  Devis d;
  d.id = "devis";
  LigneDevis m = prix("M", "L", 2);
  m.designation = "Chape";
  m.unite = "m2";
  m.quantite = 3;
  m.tva = 10;
  m.ds_saisie_directe = true;
  m.manuel_ds = DebourseSecManuel{40, 70, 0, std::nullopt};
  LigneDevis c = prix("C", "L", 3);
  c.designation = carrelage.nom;
  c.unite = "m2";
  c.quantite = 10;
  c.tva = 10;
  c.ouvrage_id = carrelage.id;
  c.ouvrage_snapshot = carrelage;
  d.lignes = {lot("L", 1), m, c};
  return d;
}

Session ouvrir(Bibliotheque& b) {
  auto n = std::make_shared<int>(0);
  return Session(devis(b), catalogue(), [n] { return "n" + std::to_string(++*n); });
}

const LigneDevis& ligne(const Session& s, const std::string& id) { return trouver(s.devis().lignes, id); }

json appliquer(Session& s, const json& op, sessions::BibliothequeOuvrages* b) {
  return s.appliquer({sessions::lireOperation(op)}, 1, b);
}

}  // namespace

// Saving a hand-priced line as a work package: the typed breakdown becomes components, the line is
// frozen on the stored record and keeps its price.
TEST(SessionLiensCatalogue, CreerOuvrageDepuisLigneSaisie) {
  Bibliotheque b;
  Session s = ouvrir(b);
  ASSERT_DOUBLE_EQ(ligne(s, "M").prix_unitaire_ht, 110);
  const json patch = appliquer(s, {{"op", "creerOuvrageDepuisLigne"}, {"id", "M"}}, &b);

  ASSERT_EQ(b.ecritures, 1);
  const Ouvrage& stocke = b.stockes.at("ouv2");
  EXPECT_EQ(stocke.nom, "Chape");
  ASSERT_EQ(stocke.composants.size(), 2u);
  EXPECT_EQ(stocke.composants[0].nom, "Matériaux (agrégé)");
  EXPECT_EQ(stocke.composants[1].type, TypeComposant::main_oeuvre);
  EXPECT_DOUBLE_EQ(stocke.composants[1].quantite, 2);  // 70 € at 35 €/h

  const LigneDevis& l = ligne(s, "M");
  EXPECT_EQ(l.ouvrage_id, "ouv2");
  EXPECT_EQ(l.designation, "Chape");
  EXPECT_EQ(l.ordre, 2);
  EXPECT_DOUBLE_EQ(l.quantite, 3);
  EXPECT_DOUBLE_EQ(l.prix_unitaire_ht, 110);
  ASSERT_TRUE(patch.contains("lignes"));
  EXPECT_EQ(patch["lignes"].back()["figures"]["catalogue"], "ouv2");
  EXPECT_EQ(patch["message"],
            "« Chape » ajouté au catalogue et rattaché à cette ligne. Après modification de la recette, utilisez "
            "« Mettre à jour l'ouvrage catalogue » pour synchroniser.");
  EXPECT_FALSE(patch.contains("rangees"));
  EXPECT_TRUE(patch["modifie"]);
}

// Each link on the frozen line C: what the line keeps, what the catalogue gets.
TEST(SessionLiensCatalogue, LiensDeLaLigneFigee) {
  {  // Detaching keeps the price and makes the recipe the line's own; the catalogue is not written.
    Bibliotheque b;
    Session s = ouvrir(b);
    appliquer(s, {{"op", "detacherOuvrage"}, {"id", "C"}}, &b);
    const LigneDevis& l = ligne(s, "C");
    EXPECT_FALSE(l.ouvrage_id);
    EXPECT_FALSE(l.ouvrage_snapshot);
    ASSERT_TRUE(l.manuel_recette);
    EXPECT_EQ(l.manuel_recette->size(), 1u);
    EXPECT_DOUBLE_EQ(l.prix_unitaire_ht, 35);
    EXPECT_EQ(b.ecritures, 0);
  }
  {  // Duplicating stores "(copie)" and moves the line onto it; the original entry is untouched.
    Bibliotheque b;
    Session s = ouvrir(b);
    appliquer(s, {{"op", "dupliquerOuvrage"}, {"id", "C"}}, &b);
    ASSERT_EQ(b.stockes.size(), 2u);
    EXPECT_EQ(b.stockes.at("ouv2").nom, "Pose carrelage (copie)");
    EXPECT_EQ(b.stockes.at("ouv1").nom, "Pose carrelage");
    EXPECT_EQ(ligne(s, "C").ouvrage_id, "ouv2");
    EXPECT_EQ(ligne(s, "C").designation, "Pose carrelage");
  }
  {  // Updating the entry: the catalogue takes the line's frozen recipe, edited on the quote.
    Bibliotheque b;
    Session s = ouvrir(b);
    const json recette = {composant(TypeComposant::main_oeuvre, "Pose", "h", 1),
                          composant(TypeComposant::materiau, "Colle", "sac", 1, "colle")};
    appliquer(s, {{"op", "recetteLigne"}, {"id", "C"}, {"composants", recette}}, &b);
    EXPECT_DOUBLE_EQ(ligne(s, "C").prix_unitaire_ht, 53);  // 35 + one 18 € bag
    EXPECT_EQ(b.stockes.at("ouv1").composants.size(), 1u);  // the quote's copy only
    const json patch = appliquer(s, {{"op", "mettreAJourOuvrage"}, {"id", "C"}}, &b);
    EXPECT_EQ(b.stockes.at("ouv1").composants.size(), 2u);
    EXPECT_EQ(patch["message"], "Catalogue mis à jour : « Pose carrelage ».");
    EXPECT_DOUBLE_EQ(ligne(s, "C").prix_unitaire_ht, 53);
  }
  {  // An entry removed from the catalogue meanwhile: nothing happens.
    Bibliotheque b;
    Session s = ouvrir(b);
    b.stockes.clear();
    const LigneDevis avant = ligne(s, "C");
    const json patch = appliquer(s, {{"op", "mettreAJourOuvrage"}, {"id", "C"}}, &b);
    EXPECT_EQ(ligne(s, "C"), avant);
    EXPECT_FALSE(patch.contains("message"));
    EXPECT_EQ(b.ecritures, 0);
  }
}

// A recipe edit on a hand-priced line: its own recipe replaces the typed amounts; emptying it again
// leaves no cost behind.
TEST(SessionLiensCatalogue, RecetteDeLigneManuelle) {
  Bibliotheque b;
  Session s = ouvrir(b);
  const json colle = {composant(TypeComposant::materiau, "Colle", "sac", 2, "colle")};
  const json patch = appliquer(s, {{"op", "recetteLigne"}, {"id", "M"}, {"composants", colle}}, nullptr);
  const LigneDevis& l = ligne(s, "M");
  EXPECT_FALSE(l.ds_saisie_directe);
  ASSERT_TRUE(l.manuel_recette);
  EXPECT_DOUBLE_EQ(l.prix_unitaire_ht, 36);
  // The bag now appears in the bill of materials, which the patch announces with its new version.
  ASSERT_TRUE(patch.contains("besoinsVersion"));
  const json besoins = s.besoins();
  EXPECT_EQ(besoins["version"], patch["besoinsVersion"]);
  EXPECT_FALSE(besoins["besoins"].empty());
  appliquer(s, {{"op", "recetteLigne"}, {"id", "M"}, {"composants", json::array()}}, nullptr);
  EXPECT_FALSE(ligne(s, "M").manuel_recette);
  EXPECT_DOUBLE_EQ(ligne(s, "M").prix_unitaire_ht, 0);
}

// "Add a component", clicked twice before any answer: each click is its own operation, so the second
// appends to the recipe the first left, on a hand-priced line and on a frozen one alike.
TEST(SessionLiensCatalogue, AjoutsDeComposantsSuccessifs) {
  Bibliotheque b;
  Session s = ouvrir(b);
  s.appliquer({sessions::lireOperation({{"op", "ajouterComposant"}, {"id", "M"}, {"type", "materiau"}}),
               sessions::lireOperation({{"op", "ajouterComposant"}, {"id", "M"}, {"type", "main_oeuvre"}})},
              1, nullptr);
  appliquer(s, {{"op", "ajouterComposant"}, {"id", "C"}, {"type", "engin"}}, nullptr);
  const LigneDevis& m = ligne(s, "M");
  ASSERT_TRUE(m.manuel_recette);
  ASSERT_EQ(m.manuel_recette->size(), 2u);
  EXPECT_EQ((*m.manuel_recette)[0].type, TypeComposant::materiau);
  EXPECT_EQ((*m.manuel_recette)[1].type, TypeComposant::main_oeuvre);
  EXPECT_FALSE(m.ds_saisie_directe);
  const auto& fige = ligne(s, "C").ouvrage_snapshot->composants;
  ASSERT_EQ(fige.size(), 2u);
  EXPECT_EQ(fige[0].nom, "Pose");
  EXPECT_EQ(fige[1].type, TypeComposant::engin);
  EXPECT_THROW(appliquer(s, {{"op", "ajouterComposant"}, {"id", "L"}, {"type", "materiau"}}, nullptr), Erreur);
}

// Refusals leave the line as it was and write nothing.
TEST(SessionLiensCatalogue, Refus) {
  struct Cas {
    const char* nom;
    json operation;
    bool avecBibliotheque;
  };
  const Cas cas[] = {
      {"no catalogue to store into", {{"op", "creerOuvrageDepuisLigne"}, {"id", "M"}}, false},
      {"a lot has no recipe", {{"op", "recetteLigne"}, {"id", "L"}, {"composants", json::array()}}, true},
      {"a frozen line is already in the catalogue", {{"op", "creerOuvrageDepuisLigne"}, {"id", "C"}}, true},
      {"a hand-priced line has nothing to detach", {{"op", "detacherOuvrage"}, {"id", "M"}}, true},
      {"a hand-priced line has no entry to update", {{"op", "mettreAJourOuvrage"}, {"id", "M"}}, true},
  };
  for (const auto& c : cas) {
    Bibliotheque b;
    Session s = ouvrir(b);
    const auto avant = s.devis().lignes;
    EXPECT_THROW(appliquer(s, c.operation, c.avecBibliotheque ? &b : nullptr), Erreur) << c.nom;
    EXPECT_EQ(s.devis().lignes, avant) << c.nom;
    EXPECT_EQ(b.ecritures, 0) << c.nom;
  }
}

}  // namespace merovak::test
