/*
 * Checks how quote lines, kept as a flat list, form a tree: ligne_parent_id links a child to its
 * parent and the order field ranks siblings. The tests feed small lists to the numbering
 * functions, then to assurerLot and normaliserLots, which attach stray lines to a lot and renumber
 * when something moved. Results are compared by line id and number, in list order where the whole
 * list matters. New lot ids come from a source passed in by the test, so each expected id is known
 * beforehand.
 */
#include "app/quotes/structure.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/quotes/lignes_fixture.hpp"

namespace merovak::test {

using quotes::Lignes;
using Numeros = std::vector<std::pair<std::string, std::string>>;
using ::testing::ElementsAre;
using ::testing::Pair;

// Hands out the given ids one by one. The remaining ids sit behind a shared pointer, so copies of
// the returned function draw from the same list. Calling it with nothing left is undefined, since
// front() needs an element: suite({}) fits only calls that must create no lot.
quotes::SourceIdentifiants suite(std::vector<std::string> ids) {
  auto reste = std::make_shared<std::vector<std::string>>(std::move(ids));
  return [reste] {
    std::string id = reste->front();
    reste->erase(reste->begin());
    return id;
  };
}

TEST(Structure, RenumeroterParcourtLotsSousPartiesPuisLignes) {
  struct Cas {
    const char* nom;
    Lignes lignes;
    Numeros attendus;
  };
  // Takes the line by value and returns it, so a typed number can be set inside a braced list.
  auto tape = [](LigneDevis l, const char* numero) {
    l.numero = numero;
    return l;
  };
  // In the first case s1 and s2 take 1.1 and 1.2 although p has a lower order than both; p and q
  // then continue with 1.3 and 1.4. The returned list keeps its input order: only the numbers
  // change.
  const Cas cas[] = {
      {"sous-parties avant les lignes directes, quel que soit l'ordre",
       {lot("L", 1), prix("p", "L", 2), sousPartie("s1", "L", 3), prix("q", "L", 4), sousPartie("s2", "L", 5)},
       {{"L", "1"}, {"p", "1.3"}, {"s1", "1.1"}, {"q", "1.4"}, {"s2", "1.2"}}},
      {"lots par ordre, enfants d'une sous-partie et phases d'une ligne",
       {lot("B", 9), lot("A", 2), sousPartie("s", "A", 3), prix("x", "s", 5), prix("w", "s", 4),
        prix("ph", "w", 6)},
       {{"B", "2"}, {"A", "1"}, {"s", "1.1"}, {"x", "1.1.2"}, {"w", "1.1.1"}, {"ph", "1.1.1.1"}}},
      {"un numéro tapé revient à sa place, une ligne hors lot garde le sien",
       {lot("L", 1), tape(prix("p", "L", 2), "7"), tape(prix("r", std::nullopt, 3), "99")},
       {{"L", "1"}, {"p", "1.1"}, {"r", "99"}}},
      {"un cycle de parents ne boucle pas et garde ses numéros",
       {lot("L", 1), tape(prix("a", "b", 2), "x"), tape(prix("b", "a", 3), "y")},
       {{"L", "1"}, {"a", "x"}, {"b", "y"}}},
  };
  for (const auto& c : cas) EXPECT_EQ(numeros(quotes::renumeroter(c.lignes)), c.attendus) << c.nom;
}

TEST(Structure, NumerosDesNouvellesLignes) {
  auto numerote = [](LigneDevis l, const char* n) {
    l.numero = n;
    return l;
  };
  // L holds a sub-part and a price line, s holds one price line, and V is a lot left without a
  // number. The line "racine" has no parent at all.
  const Lignes lignes = {numerote(lot("L", 1), "2"),      numerote(sousPartie("s", "L", 2), "2.1"),
                         numerote(prix("p", "L", 3), "2.2"), numerote(prix("q", "s", 4), "2.1.1"),
                         lot("V", 5),                      prix("racine", std::nullopt, 6)};
  EXPECT_EQ(quotes::numeroNouveauLot(lignes), "3");
  EXPECT_EQ(quotes::numeroNouveauLot({}), "1");
  struct Cas {
    const char* parent;
    const char* sousPartie;
    const char* ligne;
  };
  // Under L, the sub-part s and the line p make two children, so a new sub-part is 2.3. A new
  // price line counts p alone and gets 2.2, the number p already bears.
  const Cas cas[] = {
      {"L", "2.3", "2.2"},  // children of any kind vs price lines only
      {"s", "2.1.2", "2.1.2"},
      {"V", "1.1", ".1"},  // an empty number counts as "1" only for a sub-part
      {"absent", "1.1", "1"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(quotes::numeroNouvelleSousPartie(lignes, c.parent), c.sousPartie) << c.parent;
    EXPECT_EQ(quotes::numeroNouvelleLigne(lignes, c.parent), c.ligne) << c.parent;
  }
  // The orders run from 1 to 6, so the next is 7; an empty list starts at 1.
  EXPECT_EQ(quotes::ordreSuivant(lignes), 7);
  EXPECT_EQ(quotes::ordreSuivant({}), 1);
}

TEST(Structure, SansLotUnLot1AccueilleToutesLesLignes) {
  // b comes second in the list but has the lower order, so it must be numbered 1.1, before a.
  const Lignes lignes = {prix("a", std::nullopt, 4), prix("b", std::nullopt, 2)};
  // The source holds a single id, enough for the one lot to be created. The 5.5 is the VAT rate
  // that lot must carry.
  auto r = quotes::assurerLot(lignes, 5.5, suite({"neuf"}));
  ASSERT_EQ(r.lignes.size(), 3u);
  const auto& lot1 = r.lignes.front();
  EXPECT_EQ(lot1.id, "neuf");
  EXPECT_EQ(lot1.type_ligne, TypeLigne::section);
  EXPECT_EQ(lot1.numero, "1");
  EXPECT_EQ(lot1.designation, "");
  EXPECT_EQ(lot1.unite, "u");
  EXPECT_EQ(lot1.quantite, 1);
  EXPECT_EQ(lot1.prix_unitaire_ht, 0);
  EXPECT_EQ(lot1.tva, 5.5);
  EXPECT_EQ(lot1.ordre, 1);
  EXPECT_EQ(trouver(r.lignes, "b").numero, "1.1");
  EXPECT_EQ(trouver(r.lignes, "a").numero, "1.2");
  EXPECT_EQ(trouver(r.lignes, "a").ligne_parent_id, "neuf");
  // lotCree names the lot just added, and new lines go under that same lot as it has no sub-part.
  EXPECT_EQ(r.lotCree, "neuf");
  EXPECT_EQ(r.parentInsertion, "neuf");
}

TEST(Structure, NormaliserRattacheAuDernierLotRencontre) {
  struct Cas {
    const char* nom;
    Lignes lignes;
    std::vector<std::pair<std::string, std::optional<std::string>>> parents;
  };
  const Cas cas[] = {
      {"avant tout lot : le premier lot ; ensuite : le dernier lot rencontré",
       {prix("p0", std::nullopt, 1), lot("L1", 2), prix("p1", std::nullopt, 3), lot("L2", 4),
        prix("p2", std::nullopt, 5)},
       {{"p0", "L1"}, {"L1", std::nullopt}, {"p1", "L1"}, {"L2", std::nullopt}, {"p2", "L2"}}},
      {"parent disparu : la ligne revient dans un lot",
       {lot("L", 1), prix("p", "parti", 2)},
       {{"L", std::nullopt}, {"p", "L"}}},
      {"une sous-partie à la racine n'est pas une ligne de prix",
       {lot("L", 1), ligneDe("s", TypeLigne::sous_section, std::nullopt, 2)},
       {{"L", std::nullopt}, {"s", std::nullopt}}},
  };
  for (const auto& c : cas) {
    // Each case already has a lot, so no id may be drawn and the empty source is enough.
    auto r = quotes::normaliserLots(c.lignes, 20, suite({}));
    // The size check catches a line added or lost, which the lookups by id below would not show.
    ASSERT_EQ(r.size(), c.parents.size()) << c.nom;
    for (const auto& [id, parent] : c.parents) EXPECT_EQ(trouver(r, id).ligne_parent_id, parent) << c.nom << " " << id;
  }
}

TEST(Structure, LesLignesRattacheesSontRenumerotees) {
  auto tape = [](LigneDevis l, const char* numero) {
    l.numero = numero;
    return l;
  };
  // p0 and p2 have no parent and must join L1. That move renumbers the whole list, so the typed 9,
  // 5 and 5.1 are replaced: p0, first by order, becomes 1.1 and p1 becomes 1.2.
  const Lignes lignes = {tape(prix("p0", std::nullopt, 1), "9"), tape(lot("L1", 2), "5"),
                         tape(prix("p1", "L1", 3), "5.1"), tape(prix("p2", std::nullopt, 4), "")};
  EXPECT_EQ(numeros(quotes::normaliserLots(lignes, 20, suite({}))),
            (Numeros{{"p0", "1.1"}, {"L1", "1"}, {"p1", "1.2"}, {"p2", "1.3"}}));
}

// Counterpart of the previous test: p already has its lot, nothing is attached, and the list comes
// back equal, typed 7 included.
TEST(Structure, NormaliserSansChangementGardeLesNumerosTapes) {
  Lignes lignes = {lot("L", 1), prix("p", "L", 2)};
  lignes[1].numero = "7";
  EXPECT_EQ(quotes::normaliserLots(lignes, 20, suite({})), lignes);
}

TEST(Structure, PointDInsertion) {
  struct Cas {
    const char* nom;
    Lignes lignes;
    std::optional<std::string> attendu;
  };
  // The last lot is chosen by order, not by place in the list: B comes first but has order 3
  // against 1 for A. The same goes for s2, listed before s1.
  const Cas cas[] = {
      {"sans lot", {prix("p", std::nullopt, 1)}, std::nullopt},
      {"dernier lot en ordre", {lot("B", 3), lot("A", 1), prix("p", "A", 2)}, "B"},
      {"dernière sous-partie du dernier lot",
       {lot("L", 1), sousPartie("s2", "L", 4), sousPartie("s1", "L", 2), prix("p", "L", 5)}, "s2"},
  };
  for (const auto& c : cas) EXPECT_EQ(quotes::parentInsertion(c.lignes), c.attendu) << c.nom;
}

TEST(Structure, UneLigneAjouteeVaDansLaDerniereSousPartie) {
  // Renumbering first gives s2 the number 2.2 and p 2.2.1, which the expected 2.2.2 below builds
  // on.
  const Lignes lignes = quotes::renumeroter(
      {lot("L1", 1), lot("L2", 2), sousPartie("s1", "L2", 3), sousPartie("s2", "L2", 4), prix("p", "s2", 5)});
  auto r = quotes::assurerLot(lignes, 20, suite({}));
  EXPECT_EQ(r.lotCree, std::nullopt);
  // Must stop the test on failure, because the next line dereferences this optional.
  ASSERT_EQ(r.parentInsertion, "s2");
  EXPECT_EQ(quotes::numeroNouvelleLigne(r.lignes, *r.parentInsertion), "2.2.2");
}

TEST(Structure, AjouterUnLotRenumeroteUnNumeroTape) {
  Lignes lignes = quotes::renumeroter({lot("L", 1), prix("p", "L", 2)});
  lignes[1].numero = "7";
  // The new lot's number and order are computed from the list before it is added: 2 and 3 here.
  lignes.push_back(quotes::nouveauLot("L2", quotes::numeroNouveauLot(lignes), 20, quotes::ordreSuivant(lignes)));
  // Renumbering puts p, typed as 7, back to 1.1; the new lot keeps 2.
  EXPECT_THAT(numeros(quotes::renumeroter(lignes)), ElementsAre(Pair("L", "1"), Pair("p", "1.1"), Pair("L2", "2")));
}

}  // namespace merovak::test
