/*
 * Checks how a priced line is split into phases, which are child lines of it. The first split
 * moves the line's own content into a first phase and adds an empty second one; an empty line
 * simply gets one phase at a time. From then on the line is a grouping line. The remaining tests
 * cover the pieces this relies on: deciding whether a line has content, and copying a line into a
 * phase. Results are looked up by the ids that the counter hands out, so the order in which ids
 * are drawn matters.
 */
#include "app/quotes/phases.hpp"

#include <gtest/gtest.h>

#include "tests/app/quotes/lignes_fixture.hpp"

namespace merovak::test {

using quotes::Lignes;

// Copies of the returned function share one count through the shared pointer. Each new source
// starts again at id1.
quotes::SourceIdentifiants compteur() {
  auto n = std::make_shared<int>(0);
  return [n] { return "id" + std::to_string(++*n); };
}

Composant composantBeton() {
  Composant c;
  c.nom = "Béton";
  c.quantite = 0.2;
  return c;
}

// A priced line in m3 under a lot, with its own recipe and hours.
Lignes terrassement() {
  LigneDevis p = prix("T", "L", 2);
  // The surrounding spaces are there on purpose: the first phase must receive the trimmed text.
  p.designation = "  Terrassement ";
  p.unite = "m3";
  p.quantite = 12;
  p.tva = 10;
  p.prix_unitaire_ht = 42;
  p.cout_unitaire_ht = 42;
  p.manuel_recette = std::vector<Composant>{composantBeton()};
  p.prix_decompose = PrixDecompose{};
  p.heures_unitaires = 0.5;
  p.categorie_id = "gros_oeuvre";
  return {lot("L", 1), p};
}

TEST(Phases, DecomposerTerrassementEnM3) {
  // One call yields four lines: the lot, T, a phase id1 with the old content and a new phase id2.
  auto r = quotes::ajouterPhase(terrassement(), "T", compteur());
  ASSERT_EQ(r.lignes.size(), 4u);
  const auto& t = trouver(r.lignes, "T");
  EXPECT_EQ(t.est_ligne_regroupement, true);
  // Whatever made the price must leave T, or the same work would be counted on T and again in its
  // first phase.
  EXPECT_FALSE(t.manuel_recette || t.prix_decompose || t.heures_unitaires || t.manuel_ds);
  EXPECT_EQ(t.prix_unitaire_ht, 0);
  // The quantity stays on T and is also copied to both phases.
  EXPECT_EQ(t.quantite, 12);

  const auto& premiere = trouver(r.lignes, "id1");
  EXPECT_EQ(premiere.designation, "Terrassement");
  EXPECT_EQ(premiere.ligne_parent_id, "T");
  EXPECT_EQ(premiere.unite, "m3");
  EXPECT_EQ(premiere.quantite, 12);
  EXPECT_EQ(premiere.prix_unitaire_ht, 42);
  EXPECT_EQ(premiere.manuel_recette, std::vector<Composant>{composantBeton()});
  EXPECT_EQ(premiere.heures_unitaires, 0.5);
  EXPECT_EQ(premiere.categorie_id, "gros_oeuvre");
  EXPECT_EQ(premiere.numero, "1.1.1");
  // The first phase has nothing before it to wait for; the sequential mode starts with the second.
  EXPECT_FALSE(premiere.mode_ordonnancement.has_value());

  // The returned id is that of the new empty phase, not of the one that took over the content.
  ASSERT_EQ(r.phase, "id2");
  const auto& seconde = trouver(r.lignes, "id2");
  EXPECT_EQ(seconde.designation, "Phase 2");
  // From the second phase on, a line in m3 proposes the bulked unit. The first phase keeps m3, as
  // its price was set in that unit.
  EXPECT_EQ(seconde.unite, "m3 foisonné");
  EXPECT_EQ(seconde.quantite, 12);
  EXPECT_EQ(seconde.prix_unitaire_ht, 0);
  // Starts with typed amounts present but all at zero, which does not count as content.
  EXPECT_EQ(seconde.manuel_ds, DebourseSecManuel{});
  EXPECT_EQ(seconde.mode_ordonnancement, ModeOrdonnancement::sequential);
  EXPECT_EQ(seconde.numero, "1.1.2");
  EXPECT_GT(seconde.ordre, premiere.ordre);
}

TEST(Phases, LigneViderEnPhasesSuccessives) {
  LigneDevis vide = prix("V", "L", 2);
  vide.unite = "m3";
  vide.manuel_ds = DebourseSecManuel{};  // an empty line carries zero amounts
  // Zero amounts are no content, so there is nothing to move and a single phase is created.
  auto une = quotes::ajouterPhase({lot("L", 1), vide}, "V", compteur());
  const auto& p1 = trouver(une.lignes, *une.phase);
  EXPECT_EQ(p1.designation, "Phase 1");
  EXPECT_EQ(p1.unite, "m3");  // a single phase keeps the line's unit
  EXPECT_FALSE(p1.mode_ordonnancement.has_value());

  // A fixed id, because a new `compteur()` would start again at id1 and clash with the phase
  // created above.
  auto deux = quotes::ajouterPhase(une.lignes, "V", [] { return std::string("id-b"); });
  const auto& p2 = trouver(deux.lignes, "id-b");
  EXPECT_EQ(p2.designation, "Phase 2");
  EXPECT_EQ(p2.unite, "m3 foisonné");
  EXPECT_EQ(p2.mode_ordonnancement, ModeOrdonnancement::sequential);
  EXPECT_EQ(deux.lignes.size(), 4u);  // no content moved from a line that already has phases
}

TEST(Phases, RienHorsDesLignesDePrix) {
  const Lignes lignes = terrassement();
  // A lot cannot be split and an unknown id matches nothing: in both cases the list comes back
  // unchanged and no phase id is given.
  for (auto id : {"L", "absent"}) {
    auto r = quotes::ajouterPhase(lignes, id, compteur());
    EXPECT_EQ(r.lignes, lignes) << id;
    EXPECT_FALSE(r.phase) << id;
  }
}

TEST(Phases, ContenuDUneLigne) {
  // Builds a blank priced line and applies one change, so that each case differs from the blank
  // line by a single point.
  auto avec = [](auto modifier) {
    LigneDevis l = prix("p", "L", 1);
    modifier(l);
    return l;
  };
  struct Cas {
    const char* nom;
    LigneDevis ligne;
    bool attendu;
  };
  const Cas cas[] = {
      {"ligne vierge", avec([](LigneDevis&) {}), false},
      {"montants saisis à zéro", avec([](LigneDevis& l) { l.manuel_ds = DebourseSecManuel{}; }), false},
      {"sous-traitance saisie", avec([](LigneDevis& l) { l.manuel_ds = DebourseSecManuel{0, 0, 0, 5.0}; }), true},
      {"copie d'ouvrage", avec([](LigneDevis& l) { l.ouvrage_snapshot = Ouvrage{}; }), true},
      {"recette vide", avec([](LigneDevis& l) { l.manuel_recette = std::vector<Composant>{}; }), false},
      {"recette", avec([](LigneDevis& l) { l.manuel_recette = std::vector<Composant>{composantBeton()}; }), true},
      {"prix unitaire", avec([](LigneDevis& l) { l.prix_unitaire_ht = 0.01; }), true},
      {"un lot n'a jamais de contenu", avec([](LigneDevis& l) {
         // The price alone would count as content on a priced line; here the line type decides
         // before the amounts are looked at.
         l.type_ligne = TypeLigne::section;
         l.prix_unitaire_ht = 3;
       }),
       false},
  };
  for (const auto& c : cas) EXPECT_EQ(quotes::ligneAContenu(c.ligne), c.attendu) << c.nom;
}

TEST(Phases, CopieSansDesignation) {
  LigneDevis l = prix("p", "L", 1);
  l.designation = "   ";
  // The arguments after the line are the parent's id, the `ordre` and the new id. A designation of
  // spaces counts as missing and becomes "Phase 1".
  auto phase = quotes::copierEnPhase(l, "p", 9, "n");
  EXPECT_EQ(phase.designation, "Phase 1");
  EXPECT_EQ(phase.id, "n");
  EXPECT_EQ(phase.ordre, 9);
  EXPECT_EQ(phase.ligne_parent_id, "p");
}

}  // namespace merovak::test
