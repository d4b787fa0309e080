/*
 * Checks how quote lines get their unit price and hours. A single line is priced from the first
 * source it has, in a fixed order: direct entry of hours, frozen work package, own recipe, typed
 * breakdown. A grouping line is then rebuilt from its priced phases, and rechiffrerLignes does
 * both over a whole quote. The remaining tests go the other way, from a line back to a work
 * package, and cover amounts and VAT rates. Most expected figures rest on cement at 10 and the
 * default labour rate of 35 an hour.
 */
#include "app/pricing/lignes.hpp"

#include <gtest/gtest.h>

#include "app/pricing/engins.hpp"
#include "app/pricing/ouvrages.hpp"
#include "tests/app/pricing/fixtures.hpp"

namespace merovak::pricing {
namespace {

using namespace test;

// Cement has no transport, handling or loss percentages here, so one unit costs exactly 10.
const IndexMateriaux kCatalogue = indexer(std::vector{materiauCatalogue("ciment", 10)});

TEST(RechiffrerLigne, DepuisUnOuvrage) {
  const Parametres p;
  // The price is the direct cost, 2 h × 35 = 70 per m2; markups do not enter prix_unitaire_ht.
  LigneDevis l = ligneDepuisOuvrage(ouvrage("enduit", "m2", {mainOeuvre(2)}), 3, kCatalogue, p, 7);
  EXPECT_EQ(l.id.size(), 36u);
  EXPECT_EQ(l.ouvrage_id, "enduit");
  EXPECT_EQ(l.ouvrage_snapshot->composants.size(), 1u);
  EXPECT_EQ(l.designation, "Ouvrage enduit");
  EXPECT_EQ(l.unite, "m2");
  EXPECT_EQ(l.quantite, 3);
  EXPECT_EQ(l.ordre, 7);
  EXPECT_EQ(l.tva, 10);  // the settings' default, the package having none
  EXPECT_EQ(l.prix_unitaire_ht, 70);
  EXPECT_EQ(l.cout_unitaire_ht, 70);
  EXPECT_FALSE(l.type_ligne);

  // Repricing works from the frozen copy inside the line, so the result must not drift: still 70,
  // and 70 × 3 = 210 for the line.
  l = rechiffrerLigne(l, kCatalogue, p);
  EXPECT_EQ(l.prix_unitaire_ht, 70);
  EXPECT_EQ(l.heures_unitaires, 2);
  EXPECT_EQ(montantLigne(l), 210);

  // A rate carried by the work package wins over the settings' default. Two calls with the same
  // input must still give two different ids.
  Ouvrage avecTva = ouvrage("x", "u", {});
  avecTva.tva = 5.5;
  EXPECT_EQ(ligneDepuisOuvrage(avecTva, 1, kCatalogue, p, 0).tva, 5.5);
  EXPECT_NE(ligneDepuisOuvrage(avecTva, 1, kCatalogue, p, 0).id,
            ligneDepuisOuvrage(avecTva, 1, kCatalogue, p, 0).id);
}

TEST(RechiffrerLigne, SaisieDirecteDesHeures) {
  Parametres p;
  p.taux_horaire_moyen = 40;
  // The labour figure of 999 is deliberately absurd: with direct entry it must be replaced by 1.5
  // h × 40 = 60, giving 5 + 60 = 65.
  LigneDevis l = ligneDs("a", 1, {5, 999, 0, std::nullopt});
  l.ds_saisie_directe = true;
  l.heures_unitaires = 1.5;
  // Even a frozen work package does not win over direct entry.
  l.ouvrage_snapshot = ouvrage("o", "u", {mainOeuvre(10)});
  const LigneDevis r = rechiffrerLigne(l, kCatalogue, p);
  EXPECT_EQ(r.manuel_ds->cout_main_oeuvre_ht, 60);
  EXPECT_EQ(r.prix_unitaire_ht, 65);
  EXPECT_EQ(r.prix_decompose->cout_main_oeuvre_ht, 60);
  EXPECT_EQ(r.heures_unitaires, 1.5);

  // Multiplying the hours by a zero rate would wipe out the labour cost, so the price falls back
  // to 5 + 999 = 1004.
  p.taux_horaire_moyen = 0;  // no rate: the typed labour cost stays
  EXPECT_EQ(rechiffrerLigne(l, kCatalogue, p).prix_unitaire_ht, 1004);
}

TEST(RechiffrerLigne, SourcesParOrdreDePriorite) {
  const Parametres p;
  struct Cas {
    const char* nom;
    LigneDevis ligne;
    double prixUnitaire;
    std::optional<double> heures;
  };
  // The breakdown adds up to 4 and the recipe to 2 × 10 + 1 × 35 = 55, so the price tells which
  // source was used.
  LigneDevis recette = ligneDs("r", 1, {1, 1, 1, 1});
  recette.manuel_recette = std::vector{materiau("ciment", 2), mainOeuvre(1)};
  LigneDevis recetteFoisonnee = recette;
  // The leading space checks that the unit is trimmed before it is recognised. Bulking raises
  // materials alone: 20 × 1.3 + 35 = 61.
  recetteFoisonnee.unite = " m3 foisonné";
  LigneDevis snapshotGagne = recette;
  // This copy costs 10 and holds no labour, so both the price and the hours differ from those of
  // the recipe it must beat.
  snapshotGagne.ouvrage_snapshot = ouvrage("o", "m3", {materiau("ciment", 1)});
  LigneDevis snapshotFoisonne = snapshotGagne;
  // Bulking follows the line's unit, not the package's: the copy stays in m3 and still costs 10 ×
  // 1.3 = 13.
  snapshotFoisonne.unite = "m3 foisonné";
  LigneDevis snapshotEnM3 = snapshotGagne;
  snapshotEnM3.unite = "m3";
  snapshotFoisonne.ouvrage_snapshot->unite = "m3";
  // With nothing to price from, the typed price and hours must come back as they were.
  LigneDevis sansSource;
  sansSource.prix_unitaire_ht = 12.34;
  sansSource.heures_unitaires = 9;
  const std::vector<Cas> cas = {
      {"recette propre", recette, 55, 1},
      {"recette, matériaux foisonnés par l'unité de la ligne", recetteFoisonnee, 61, 1},
      {"ventilation saisie", ligneDs("d", 1, {10, 70, 0, 5}), 85, 2},
      {"copie d'ouvrage avant la recette", snapshotGagne, 10, 0},
      {"unité de ligne foisonnée sur un ouvrage en m3", snapshotFoisonne, 13, 0},
      {"même ouvrage en m3", snapshotEnM3, 10, 0},
      {"sans source : inchangée", sansSource, 12.34, 9},
  };
  // For the typed breakdown the hours are derived from the labour cost: 70 / 35 = 2.
  for (const auto& c : cas) {
    const LigneDevis r = rechiffrerLigne(c.ligne, kCatalogue, p);
    EXPECT_DOUBLE_EQ(r.prix_unitaire_ht, c.prixUnitaire) << c.nom;
    EXPECT_EQ(r.heures_unitaires, c.heures) << c.nom;
  }
  // The own recipe's costs are copied into the breakdown; sub-contracting 0 is left out.
  const LigneDevis r = rechiffrerLigne(recette, kCatalogue, p);
  EXPECT_EQ(r.manuel_ds, (DebourseSecManuel{20, 35, 0, std::nullopt}));
  EXPECT_EQ(r.prix_decompose->debourse_sec, 55);
  EXPECT_EQ(r.cout_unitaire_ht, 55);
}

TEST(RechiffrerLigne, SurchargeDeLigneEtContexte) {
  const Parametres p;
  // The component names its machine by id alone, so its cost can be found only through an index of
  // machines passed in the context.
  Composant camion;
  camion.type = TypeComposant::engin;
  camion.quantite = 2;
  camion.engin_id = "benne";
  Engin benne = enginVide();
  benne.id = "benne";
  // Gives 2200 / (22 × 8) = 12.5 per rotation, hence 25 for the two rotations of the component.
  benne.amortissement_mensuel_ht = 2200;
  const IndexEngins engins = indexer(std::vector{benne});
  LigneDevis l;
  l.ouvrage_snapshot = ouvrage("terrassement", "m3", {camion});
  // Explicit zeros override the settings' markups, which makes the sale price equal to the direct
  // cost.
  l.pricing_override = marge(0, 0, 0, 0);
  EXPECT_EQ(rechiffrerLigne(l, kCatalogue, p).prix_unitaire_ht, 0);  // no machines index
  const LigneDevis r = rechiffrerLigne(l, kCatalogue, p, {std::nullopt, &engins, nullptr});
  EXPECT_EQ(r.prix_unitaire_ht, 25);
  EXPECT_EQ(r.prix_decompose->prix_vente_ht, 25);  // the line's own zero markups
}

TEST(AgregerLigneRegroupement, Phases) {
  const Parametres p;
  // Gives the grouping line sources of its own, so that the test can see them dropped once its
  // price comes from the phases.
  LigneDevis groupe = ligneDs("g", 10, {1, 1, 1, std::nullopt});
  groupe.ouvrage_id = "ancien";
  groupe.manuel_recette = std::vector{mainOeuvre(1)};
  groupe.ds_saisie_directe = true;
  const LigneDevis a = rechiffrerLigne(ligneDs("a", 10, {12, 0, 0, std::nullopt}, "g"), kCatalogue, p);
  const LigneDevis b = rechiffrerLigne(ligneDs("b", 10, {0, 7, 1, std::nullopt}, "g"), kCatalogue, p);

  // The lot has the same call position as a phase but is a section, so it adds nothing. The result
  // is (10 × 12 + 10 × 8) / 10 = 20.
  const LigneDevis r = agregerLigneRegroupement(groupe, {a, b, lot("pas-une-phase")}, p);
  EXPECT_EQ(r.est_ligne_regroupement, true);
  EXPECT_EQ(r.prix_unitaire_ht, 20);
  EXPECT_EQ(r.cout_unitaire_ht, 20);
  EXPECT_EQ(r.manuel_ds, (DebourseSecManuel{12, 7, 1, std::nullopt}));
  EXPECT_EQ(r.prix_decompose->debourse_sec, 20);
  // Phase b has 7 / 35 = 0.2 h per unit over 10 units, brought back to the 10 units of the group.
  EXPECT_EQ(r.heures_unitaires, 0.2);
  EXPECT_FALSE(r.ds_saisie_directe);
  EXPECT_FALSE(r.manuel_recette);
  EXPECT_FALSE(r.ouvrage_id);
  EXPECT_EQ(r.id, "g");

  // Without phases there is nothing to add up: the line is flagged as a group but keeps its own
  // sources.
  const LigneDevis seul = agregerLigneRegroupement(groupe, {}, p);
  EXPECT_EQ(seul.est_ligne_regroupement, true);
  EXPECT_EQ(seul.ouvrage_id, "ancien");
  EXPECT_EQ(seul.manuel_ds, groupe.manuel_ds);
}

TEST(AgregerLigneRegroupement, UnitesDifferentesEtSousTraitance) {
  const Parametres p;
  LigneDevis groupe = ligneDs("g", 2, {0, 0, 0, std::nullopt}, std::nullopt, "forfait");
  // 10 m² at 12 and 4 h at 8 for a grouping line of 2 packages: (120 + 32) / 2 = 76 per package.
  const LigneDevis a = rechiffrerLigne(ligneDs("a", 10, {12, 0, 0, std::nullopt}, "g", "m2"), kCatalogue, p);
  const LigneDevis b = rechiffrerLigne(ligneDs("b", 4, {0, 8, 0, std::nullopt}, "g", "h"), kCatalogue, p);
  const LigneDevis r = agregerLigneRegroupement(groupe, {a, b}, p);
  EXPECT_EQ(r.prix_unitaire_ht, 76);
  EXPECT_EQ(r.prix_decompose->debourse_sec, 76);
  // Each cost is weighted by the phase's quantity and divided by the group's: 10 × 12 / 2 = 60 and
  // 4 × 8 / 2 = 16.
  EXPECT_EQ(r.manuel_ds, (DebourseSecManuel{60, 16, 0, std::nullopt}));

  // Sub-contracting of the phases stays in the grouping line's cost.
  const LigneDevis st = rechiffrerLigne(ligneDs("s", 2, {10, 0, 0, 40}, "g", "forfait"), kCatalogue, p);
  const LigneDevis rs = agregerLigneRegroupement(groupe, {st}, p);
  EXPECT_EQ(rs.prix_unitaire_ht, 50);
  EXPECT_EQ(rs.manuel_ds->cout_sous_traitance_ht, 40);
  EXPECT_EQ(rs.prix_decompose->cout_sous_traitance_ht, 40);

  // Phases without any component: the unit cost alone, no decomposition.
  LigneDevis nue;
  nue.id = "n";
  nue.unite = "forfait";
  nue.prix_unitaire_ht = 30;
  LigneDevis avecAncienne = groupe;
  // Starts with a decomposition already present, so the last check proves that a stale one is
  // removed and not kept.
  avecAncienne.prix_decompose = PrixDecompose{};
  const LigneDevis rn = agregerLigneRegroupement(avecAncienne, {nue}, p);
  EXPECT_EQ(rn.prix_unitaire_ht, 30);
  EXPECT_FALSE(rn.prix_decompose);
}

TEST(RechiffrerLignes, ArbreDuDevis) {
  const Parametres p;
  // Groups stand before their phases in the list, so their totals cannot be taken in a single pass
  // from top to bottom. One group sits in a lot and the other at the root.
  std::vector<LigneDevis> lignes = {
      lot("L1"),
      ligneDs("g", 10, {0, 0, 0, std::nullopt}, "L1"),
      ligneDs("a", 10, {12, 0, 0, std::nullopt}, "g"),
      ligneDs("b", 10, {0, 8, 0, std::nullopt}, "g"),
      ligneDs("racine", 1, {0, 0, 0, std::nullopt}),
      ligneDs("phase", 1, {5, 0, 0, std::nullopt}, "racine"),
      ligneDs("simple", 2, {0, 0, 3, std::nullopt}, "L1"),
  };
  lignes[0].prix_unitaire_ht = 999;  // lots are left as they are
  const auto r = rechiffrerLignes(lignes, kCatalogue, p);
  // The checks below index the result by input position, so a wrong size has to stop the test
  // here.
  ASSERT_EQ(r.size(), lignes.size());
  EXPECT_EQ(r[0], lignes[0]);
  EXPECT_EQ(r[1].prix_unitaire_ht, 20);
  EXPECT_EQ(r[1].est_ligne_regroupement, true);
  EXPECT_EQ(r[1].heures_unitaires, 0.23);  // 8 / 35, from this pricing's breakdown
  EXPECT_EQ(r[2].prix_unitaire_ht, 12);
  EXPECT_EQ(r[3].heures_unitaires, 0.23);
  EXPECT_EQ(r[4].prix_unitaire_ht, 5);
  EXPECT_EQ(r[4].est_ligne_regroupement, true);
  EXPECT_EQ(r[6].prix_unitaire_ht, 3);
  // A line under a lot without phases of its own must not be flagged as a group.
  EXPECT_FALSE(r[6].est_ligne_regroupement);
  // Pricing again changes nothing.
  EXPECT_EQ(rechiffrerLignes(r, kCatalogue, p), r);
}

TEST(Lignes, RecetteManuelleEtOuvrageCatalogue) {
  // Name and unit are trimmed, and a blank unit becomes "u". An empty name becomes "Ligne", as
  // checked below.
  const Ouvrage o = recetteManuelle("  Chape  ", " ", {mainOeuvre(1)});
  EXPECT_EQ(o.id, "__manuel_recette__");
  EXPECT_EQ(o.nom, "Chape");
  EXPECT_EQ(o.unite, "u");
  EXPECT_EQ(o.composants.size(), 1u);
  EXPECT_EQ(o.cree_le, 0);
  EXPECT_EQ(recetteManuelle("", "m2", {}).nom, "Ligne");

  struct Cas {
    std::optional<std::string> ouvrageId, snapshotId, attendu;
  };
  // The line's own ouvrage_id comes first, then the id of the frozen copy. A copy whose id is
  // empty or of the snap-ouv kind does not point to the catalogue.
  const std::vector<Cas> cas = {
      {"cat", "autre", "cat"}, {_, "cat", "cat"}, {_, "snap-ouv:devis:ligne", _}, {_, "", _}, {_, _, _},
  };
  for (const auto& c : cas) {
    LigneDevis l;
    l.ouvrage_id = c.ouvrageId;
    if (c.snapshotId) l.ouvrage_snapshot = ouvrage(*c.snapshotId, "u", {});
    EXPECT_EQ(ouvrageCatalogueDeLigne(l), c.attendu) << c.snapshotId.value_or("-");
  }
}

TEST(Lignes, BrouillonOuvrageDepuisLigne) {
  Parametres p;
  // The zero equipment cost must produce no component, which is why three are expected from four
  // amounts.
  LigneDevis l = ligneDs("x", 3, {100, 70, 0, 25});
  l.designation = "  Cloison ";
  l.unite = "m2 ";
  l.tva = 20;
  l.pricing_override = marge(_, _, _, 15);
  const Ouvrage o = brouillonOuvrageDepuisLigne(l, p);
  EXPECT_EQ(o.id, "");
  EXPECT_EQ(o.nom, "Cloison");
  EXPECT_EQ(o.unite, "m2");
  EXPECT_EQ(o.tva, 20);
  EXPECT_EQ(o.pricing, l.pricing_override);
  ASSERT_EQ(o.composants.size(), 3u);
  EXPECT_EQ(o.composants[0].nom, "Matériaux (agrégé)");
  EXPECT_EQ(o.composants[0].type, TypeComposant::materiel);
  EXPECT_EQ(o.composants[0].prix_unitaire_override, 100);
  EXPECT_EQ(o.composants[1].nom, "Main d’œuvre");
  // Labour is turned back into hours, 70 / 35 = 2 h at 35, so hours and cost both survive the
  // conversion.
  EXPECT_EQ(o.composants[1].quantite, 2);
  EXPECT_EQ(o.composants[1].prix_unitaire_override, 35);
  EXPECT_EQ(o.composants[2].nom, "Sous-traitance");
  EXPECT_EQ(o.composants[2].unite, "forfait");
  // Priced back, the draft keeps the line's direct cost.
  EXPECT_EQ(prixDecomposeOuvrage(o, kCatalogue, p).debourse_sec, 195);

  // No hours can be obtained by dividing by a zero rate, yet the total must remain 100 + 70 + 25 =
  // 195.
  p.taux_horaire_moyen = 0;  // without a rate the labour cost is still kept
  EXPECT_EQ(prixDecomposeOuvrage(brouillonOuvrageDepuisLigne(l, p), kCatalogue, p).debourse_sec, 195);

  // A recipe is copied component by component and takes precedence over the aggregated breakdown,
  // which is still set on this line.
  LigneDevis recette = l;
  recette.manuel_recette = std::vector{materiau("ciment", 1)};
  EXPECT_EQ(brouillonOuvrageDepuisLigne(recette, p).composants, *recette.manuel_recette);
  LigneDevis vide;
  const Ouvrage ov = brouillonOuvrageDepuisLigne(vide, p);
  EXPECT_EQ(ov.nom, "Nouvel ouvrage");
  EXPECT_TRUE(ov.composants.empty());
  EXPECT_FALSE(ov.pricing);
}

TEST(Lignes, MontantEtTva) {
  LigneDevis l;
  // Half cents go upwards, not away from zero: 0.125 gives 0.13 but -0.125 gives -0.12. Both are
  // exact in binary, so the tie is real. 33.333 × 3 = 99.999 rounds to 100.
  const std::vector<std::tuple<double, double, double>> cas = {
      {70, 3, 210}, {0.125, 1, 0.13}, {-0.125, 1, -0.12}, {33.333, 3, 100}, {10, 0, 0}};
  for (const auto& [pu, q, attendu] : cas) {
    l.prix_unitaire_ht = pu;
    l.quantite = q;
    EXPECT_DOUBLE_EQ(montantLigne(l), attendu) << pu << " × " << q;
  }
  Devis d;
  EXPECT_EQ(tauxTvaDevis(d, Parametres{}), 10);
  // A rate of 0 is a choice and must not be taken for an absent rate, which would give 10.
  d.tva_pct = 0;
  EXPECT_EQ(tauxTvaDevis(d, Parametres{}), 0);
}

}  // namespace
}  // namespace merovak::pricing
