/*
 * Checks the links between quote lines and catalogue packages, in both directions: a hand-priced
 * line becomes a package, a package is attached to a line, detached, updated, duplicated or
 * inserted. A linked line carries the package's id and a frozen copy of it, and its price comes
 * from that copy. The helpers below build one small catalogue and one package whose prices can be
 * worked out by hand, and the tests follow those figures through each operation. Functions that
 * return lines return a new list, so a test can compare before and after.
 */
#include "app/quotes/liens_catalogue.hpp"

#include <gtest/gtest.h>

#include "app/core/erreurs.hpp"
#include "app/pricing/lignes.hpp"
#include "tests/app/quotes/lignes_fixture.hpp"

namespace merovak::test {
namespace {

using quotes::Chiffrage;
using quotes::Lignes;

// The counter sits behind a shared pointer so that copies of the returned function go on counting
// together. Each call to `ids()` starts again at n1.
quotes::SourceIdentifiants ids() {
  auto n = std::make_shared<int>(0);
  return [n] { return "n" + std::to_string(++*n); };
}

// The two prices behind the figures in this suite: labour at 35 an hour and glue at 18 a sack.
Chiffrage chiffrage() {
  Chiffrage c;
  c.parametres.taux_horaire_moyen = 35;
  Materiau colle;
  colle.id = "colle";
  colle.nom = "Colle";
  colle.unite = "sac";
  colle.prix_achat_ht = 18;
  c.materiaux.emplace(colle.id, colle);
  return c;
}

// Has no catalogue reference, so its cost comes from the average hourly rate: 2 hours give 70.
Composant mainOeuvre(double heures) {
  Composant c;
  c.type = TypeComposant::main_oeuvre;
  c.nom = "Pose";
  c.unite = "h";
  c.quantite = heures;
  return c;
}

// Has no price of its own; `ref_id` leads to the material of the same id in `chiffrage()`, so half
// a sack costs 9.
Composant colle(double quantite) {
  Composant c;
  c.type = TypeComposant::materiau;
  c.nom = "Colle";
  c.unite = "sac";
  c.quantite = quantite;
  c.ref_id = "colle";
  return c;
}

Ouvrage carrelage() {
  Ouvrage o;
  o.id = "O1";
  o.nom = "Pose carrelage";
  o.unite = "m2";
  o.composants = {mainOeuvre(1), colle(0.5)};  // 35 + 9 = 44 per m²
  o.tva = 20;
  return o;
}

// A hand-priced line: 40 of materials and 70 of labour typed per unit.
LigneDevis ligneManuelle(std::string designation) {
  LigneDevis l = prix("M", "L", 4);
  l.designation = std::move(designation);
  l.numero = "1.1";
  l.quantite = 3;
  l.tva = 5.5;
  l.manuel_ds = DebourseSecManuel{40, 70, 0, std::nullopt};
  l.ds_saisie_directe = true;
  // Typed amounts need no material, so the index can be empty. The line comes back priced at 40 +
  // 70 = 110.
  return pricing::rechiffrerLigne(l, {}, chiffrage().parametres);
}

// A lot holding one line frozen on `carrelage()`, priced.
Lignes devisCarrelage(const std::string& ligneId) {
  // The lot is at index 0 and the priced line at index 1, a position several tests use to change
  // the line directly.
  Lignes lignes{lot("L", 1), prix(ligneId, "L", 2)};
  lignes[1].quantite = 10;
  lignes[1].numero = "1.1";
  // Quantity and number are set before this call because attaching a package leaves them as they
  // are.
  return quotes::rattacherOuvrageALigne(lignes, ligneId, carrelage(), chiffrage());
}

TEST(LiensCatalogue, LigneManuelleDevientOuvrageAgrege) {
  const Chiffrage c = chiffrage();
  const LigneDevis ligne = ligneManuelle("Chape");
  const Ouvrage o = quotes::ouvrageDepuisLigneManuelle(ligne, c.parametres);
  // One component for each amount that was typed: the zero and the absent one produce nothing.
  ASSERT_EQ(o.composants.size(), 2u);
  EXPECT_EQ(o.composants[0].nom, "Matériaux (agrégé)");
  EXPECT_DOUBLE_EQ(*o.composants[0].prix_unitaire_override, 40);
  EXPECT_EQ(o.composants[1].type, TypeComposant::main_oeuvre);
  EXPECT_DOUBLE_EQ(o.composants[1].quantite, 2);  // 70 at 35 €/h
  // The package gets its id when it is stored, which the test imitates below before linking the
  // line to it.
  EXPECT_TRUE(o.id.empty());

  Ouvrage stocke = o;
  stocke.id = "NOUVEAU";
  const Lignes r = quotes::lierLigneAOuvrageStocke({lot("L", 1), ligne}, "M", stocke, c);
  const LigneDevis& l = trouver(r, "M");
  EXPECT_EQ(pricing::ouvrageCatalogueDeLigne(l), "NOUVEAU");  // the "Catalogue" badge
  // Priced again from the package, 40 + 2 × 35 = 110: turning the line into a package must not
  // move its price.
  EXPECT_DOUBLE_EQ(l.prix_unitaire_ht, 110);
  // Direct entry has to end, since the cost now comes from the package and no longer from the
  // typed amounts.
  EXPECT_FALSE(l.ds_saisie_directe);
  EXPECT_EQ(l.ordre, 4);
  EXPECT_DOUBLE_EQ(l.tva, 5.5);
  EXPECT_DOUBLE_EQ(l.quantite, 3);
  EXPECT_EQ(l.ligne_parent_id, "L");
  EXPECT_EQ(l.numero, "1.1");
  EXPECT_EQ(l.designation, "Chape");
}

TEST(LiensCatalogue, DesignationVideDevientLeNomStocke) {
  struct Cas {
    const char* designation;
    const char* attendue;
  };
  // A designation made of spaces counts as empty, and the line then takes the name given to the
  // stored package.
  for (const Cas& cas : {Cas{"Chape", "Chape"}, Cas{"   ", "Nouvel ouvrage"}, Cas{"", "Nouvel ouvrage"}}) {
    const LigneDevis ligne = ligneManuelle(cas.designation);
    Ouvrage stocke = quotes::ouvrageDepuisLigneManuelle(ligne, chiffrage().parametres);
    stocke.id = "S";
    const Lignes r = quotes::lierLigneAOuvrageStocke({lot("L", 1), ligne}, "M", stocke, chiffrage());
    EXPECT_EQ(trouver(r, "M").designation, cas.attendue) << "« " << cas.designation << " »";
  }
}

TEST(LiensCatalogue, DetacherGardeLePrixEtRendLaRecetteEditable) {
  const Lignes avant = devisCarrelage("C");
  const LigneDevis& lie = trouver(avant, "C");
  // Stops here if the starting price is wrong, as the comparison after detaching would mean
  // nothing.
  ASSERT_DOUBLE_EQ(lie.prix_unitaire_ht, 44);
  const Lignes apres = quotes::detacherLigneCatalogue(avant, "C", chiffrage());
  const LigneDevis& l = trouver(apres, "C");
  EXPECT_DOUBLE_EQ(l.prix_unitaire_ht, 44);
  EXPECT_EQ(l.prix_decompose, lie.prix_decompose);
  // The components of the frozen copy become the line's own recipe, so the same inputs give the
  // same price once the link is gone.
  EXPECT_EQ(l.manuel_recette, carrelage().composants);
  EXPECT_FALSE(l.ouvrage_id);
  EXPECT_FALSE(l.ouvrage_snapshot);
  EXPECT_FALSE(pricing::ouvrageCatalogueDeLigne(l));
}

// A package with its own markups: the detached line keeps them, so its selling price does not move;
// a line override of its own stays.
TEST(LiensCatalogue, DetacherGardeLesMargesDeLOuvrageFige) {
  const ParametresMarge duPaquet{std::nullopt, std::nullopt, std::nullopt, 30.0};
  const ParametresMarge deLaLigne{std::nullopt, std::nullopt, std::nullopt, 5.0};
  // Runs once without an override on the line, where the package's 30 must be carried over, and
  // once with the line's own 5, which must win.
  for (const std::optional<ParametresMarge>& propre : {std::optional<ParametresMarge>{}, std::optional(deLaLigne)}) {
    Ouvrage o = carrelage();
    o.pricing = duPaquet;
    Lignes lignes{lot("L", 1), prix("C", "L", 2)};
    lignes[1].quantite = 10;
    lignes = quotes::rattacherOuvrageALigne(lignes, "C", o, chiffrage());
    if (propre) {
      lignes[1].pricing_override = propre;
      // The override was written straight into the line, so it has to be priced again before its
      // selling price can serve as a reference.
      lignes[1] = pricing::rechiffrerLigne(lignes[1], chiffrage().materiaux, chiffrage().parametres);
    }
    const LigneDevis avant = trouver(lignes, "C");
    const LigneDevis l = trouver(quotes::detacherLigneCatalogue(lignes, "C", chiffrage()), "C");
    EXPECT_EQ(l.pricing_override, propre ? deLaLigne : duPaquet);
    // Both breakdowns are dereferenced just below.
    ASSERT_TRUE(l.prix_decompose && avant.prix_decompose);
    EXPECT_DOUBLE_EQ(l.prix_decompose->prix_vente_ht, avant.prix_decompose->prix_vente_ht);
  }
}

TEST(LiensCatalogue, MettreAJourLeCatalogueLaisseLesAutresDevis) {
  const Chiffrage c = chiffrage();
  // Frozen on the catalogue package before quote A changes it, so that any leak from one quote to
  // the other would show.
  const Lignes autreDevis = devisCarrelage("B");
  // Quote A doubles the glue on its frozen copy and carries a line override.
  Lignes a = devisCarrelage("A");
  a = quotes::modifierRecetteLigne(a, "A", {mainOeuvre(1), colle(1)}, c);
  a[1].pricing_override = ParametresMarge{std::nullopt, std::nullopt, std::nullopt, 20.0};
  // One hour and one sack: 35 + 18 = 53, against 44 for the catalogue version.
  ASSERT_DOUBLE_EQ(trouver(a, "A").prix_unitaire_ht, 53);

  // The line supplies the recipe and the markups, and the package passed second supplies the
  // identity, so the id stays O1.
  const Ouvrage maj = quotes::ouvrageMisAJourDepuisLigne(trouver(a, "A"), carrelage());
  EXPECT_EQ(maj.id, "O1");
  EXPECT_EQ(maj.composants[1].quantite, 1);
  EXPECT_EQ(maj.pricing->benefice_aleas_pct, 20.0);

  const Lignes relue = quotes::ligneSurOuvrageMisAJour(a, "A", maj, c);
  const LigneDevis& l = trouver(relue, "A");
  EXPECT_EQ(l.ouvrage_id, "O1");
  // The markup has moved into the package, so the line goes back to following it. The unit price
  // stays at 53 because it does not include that markup.
  EXPECT_FALSE(l.pricing_override);
  EXPECT_DOUBLE_EQ(l.prix_unitaire_ht, 53);

  // The other quote, priced again against the same catalogue, keeps its frozen copy and price.
  const Lignes b = pricing::rechiffrerLignes(autreDevis, c.materiaux, c.parametres, c.contexte());
  EXPECT_EQ(trouver(b, "B").ouvrage_snapshot, carrelage());
  EXPECT_DOUBLE_EQ(trouver(b, "B").prix_unitaire_ht, 44);
}

TEST(LiensCatalogue, DupliquerPrendLaSurchargeDeLaLigne) {
  Lignes lignes = devisCarrelage("C");
  // Without an override on the line the copy has no markups. Its id is empty because it is a new
  // package that has not been stored.
  Ouvrage copie = quotes::ouvrageDupliqueDepuisLigne(trouver(lignes, "C"));
  EXPECT_EQ(copie.nom, "Pose carrelage (copie)");
  EXPECT_TRUE(copie.id.empty());
  EXPECT_FALSE(copie.pricing);
  EXPECT_DOUBLE_EQ(*copie.tva, 20);
  // Changes the line and not its frozen copy: the second duplicate must take its markups and VAT
  // from the line, 10 instead of the package's 20.
  lignes[1].pricing_override = ParametresMarge{5.0, std::nullopt, std::nullopt, std::nullopt};
  lignes[1].tva = 10;
  copie = quotes::ouvrageDupliqueDepuisLigne(trouver(lignes, "C"));
  EXPECT_EQ(copie.pricing, lignes[1].pricing_override);
  EXPECT_DOUBLE_EQ(*copie.tva, 10);
}

TEST(LiensCatalogue, ModifierRecette) {
  const Chiffrage c = chiffrage();
  // Frozen line: the copy takes the components, the catalogue link stays.
  Lignes r = quotes::modifierRecetteLigne(devisCarrelage("C"), "C", {mainOeuvre(2)}, c);
  EXPECT_EQ(trouver(r, "C").ouvrage_snapshot->composants.size(), 1u);
  EXPECT_EQ(trouver(r, "C").ouvrage_id, "O1");
  // Two hours at 35, with the glue gone from the recipe.
  EXPECT_DOUBLE_EQ(trouver(r, "C").prix_unitaire_ht, 70);

  // Hand-priced line in direct entry: the recipe wins from now on.
  r = quotes::modifierRecetteLigne({lot("L", 1), ligneManuelle("Chape")}, "M", {colle(1)}, c);
  const LigneDevis& m = trouver(r, "M");
  // While direct entry is on, the typed 40 and 70 would set the price, so the flag has to go for
  // the recipe to give 18.
  EXPECT_FALSE(m.ds_saisie_directe);
  EXPECT_EQ(m.manuel_recette->size(), 1u);
  EXPECT_DOUBLE_EQ(m.prix_unitaire_ht, 18);

  // Emptying the recipe removes it and the cost it made.
  r = quotes::modifierRecetteLigne(r, "M", {}, c);
  EXPECT_FALSE(trouver(r, "M").manuel_recette);
  // The price falls to 0 and not back to the 110 typed earlier.
  EXPECT_DOUBLE_EQ(trouver(r, "M").prix_unitaire_ht, 0);
}

TEST(LiensCatalogue, AjouterDepuisCatalogueSousLePointDInsertion) {
  struct Cas {
    const char* nom;
    Lignes lignes;
    const char* parent;
    const char* numero;
    bool lotCree;
  };
  // In an empty quote the new lot uses up the first id, n1, and becomes the parent of the line.
  // Otherwise the line goes into the last sub-part of the last lot: S is the first child of the
  // second lot, hence 2.1.1.
  const Cas cas[] = {
      {"devis vide", {}, "n1", "1.1", true},
      {"dernier lot avec sous-partie", {lot("A", 1), lot("B", 2), sousPartie("S", "B", 3)}, "S", "2.1.1", false},
  };
  for (const Cas& k : cas) {
    // A fresh id source for each case keeps n1 as the first id whatever ran before.
    const auto r = quotes::ajouterDepuisCatalogue(k.lignes, carrelage(), 10, chiffrage(), ids());
    const LigneDevis& l = trouver(r.lignes, r.ligne);
    EXPECT_EQ(l.ligne_parent_id, k.parent) << k.nom;
    EXPECT_EQ(l.numero, k.numero) << k.nom;
    EXPECT_EQ(l.type_ligne, TypeLigne::prestation) << k.nom;
    EXPECT_EQ(l.ouvrage_id, "O1") << k.nom;
    EXPECT_DOUBLE_EQ(l.quantite, 1) << k.nom;
    EXPECT_DOUBLE_EQ(l.prix_unitaire_ht, 44) << k.nom;
    EXPECT_EQ(r.lotCree.has_value(), k.lotCree) << k.nom;
  }
}

TEST(LiensCatalogue, RattacherGardeLaPlaceDeLaLigne) {
  LigneDevis ancienne = ligneManuelle("Ancienne");
  // Differs from the number its place in the tree would give, so a renumbering during the
  // attachment would show.
  ancienne.numero = "7";
  const Lignes r = quotes::rattacherOuvrageALigne({lot("L", 1), ancienne}, "M", carrelage(), chiffrage());
  const LigneDevis& l = trouver(r, "M");
  EXPECT_EQ(l.designation, "Pose carrelage");
  EXPECT_EQ(l.numero, "7");
  EXPECT_EQ(l.ligne_parent_id, "L");
  EXPECT_EQ(l.ordre, 4);
  EXPECT_DOUBLE_EQ(l.quantite, 3);
  // The typed amounts must go, so that the package alone gives the price of 44.
  EXPECT_FALSE(l.manuel_ds);
  EXPECT_DOUBLE_EQ(l.prix_unitaire_ht, 44);
}

TEST(LiensCatalogue, RefusAvecMessage) {
  const Chiffrage c = chiffrage();
  EXPECT_THROW(quotes::detacherLigneCatalogue(devisCarrelage("C"), "absente", c), Erreur);
  // The line exists but has no catalogue link to cut, which is refused just like an unknown id.
  EXPECT_THROW(quotes::detacherLigneCatalogue({ligneManuelle("x")}, "M", c), Erreur);
  EXPECT_THROW(quotes::ouvrageDupliqueDepuisLigne(ligneManuelle("x")), Erreur);
  // The line is already linked to a package, so it is not a hand-priced one to convert.
  EXPECT_THROW(quotes::ouvrageDepuisLigneManuelle(devisCarrelage("C")[1], c.parametres), Erreur);
  // A hand-priced line has no frozen copy from which to update the package.
  EXPECT_THROW(quotes::ouvrageMisAJourDepuisLigne(ligneManuelle("x"), carrelage()), Erreur);
}

}  // namespace
}  // namespace merovak::test
