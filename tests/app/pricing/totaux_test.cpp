/*
 * Checks the figures summed over a quote: cost, markups, discount, VAT, margin, hours, subtotals
 * per branch and the list of materials to buy. Lines are priced first, by rechiffrerLigne or by
 * hand, because totals read the current unit prices. The cases then guard against counting work
 * twice: a group and its phases describe the same work, so costs come from the group while
 * materials to buy come from the leaves. Others cover parent loops, very deep nesting and the
 * rules for merging supplies.
 */
#include "app/pricing/totaux.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "app/pricing/lignes.hpp"
#include "tests/app/pricing/fixtures.hpp"

namespace merovak::pricing {
namespace {

using namespace test;

// Empty catalogue, for lines whose costs come from typed amounts or price overrides.
const IndexMateriaux kAucun;

Devis devisAvec(std::vector<LigneDevis> lignes) {
  Devis d;
  d.lignes = std::move(lignes);
  return d;
}

TEST(TotauxDevis, RemiseEtTva) {
  Devis d = devisAvec({ligneDs("a", 1, {1000, 0, 0, std::nullopt})});
  // ligneDs leaves the unit price unset, and the total cost is taken from it, so it has to be
  // filled in.
  d.lignes[0].prix_unitaire_ht = 1000;
  d.pricing = marge(0, 0, 0, 0);  // P.V.H.T = D.S = 1000
  d.remise_globale_pct = 10;
  d.tva_pct = 20;
  // The discount applies to the sale total before VAT: 1000 - 10 % = 900, then 180 of VAT. The
  // margin compares 900 with the cost of 1000, and its percentage is taken on the sale: -100 / 900
  // = -11.11 %.
  const TotauxDevis t = totauxDevis(d, kAucun, Parametres{});
  EXPECT_EQ(t.total_cout_ht, 1000);
  EXPECT_EQ(t.total_pv_ht, 1000);
  EXPECT_EQ(t.total_vente_ht, 900);
  EXPECT_EQ(t.total_vente_tva, 180);
  EXPECT_EQ(t.total_vente_ttc, 1080);
  EXPECT_EQ(t.marge_brute_ht, -100);
  EXPECT_DOUBLE_EQ(t.marge_pct, -11.11);
  EXPECT_EQ(t.cout_materiaux_ht, 1000);
}

TEST(TotauxDevis, ChaineSurLeTotalAvecLePricingDuDevis) {
  Devis d = devisAvec({ligneDs("a", 2, {50, 0, 0, std::nullopt})});
  d.lignes[0] = rechiffrerLigne(d.lignes[0], kAucun, Parametres{});
  TotauxDevis t = totauxDevis(d, kAucun, Parametres{});
  EXPECT_EQ(t.total_cout_ht, 100);
  // Site costs and overhead are each 12 % of the 100 of cost, not chained on one another. Profit
  // is then 12 % of 124 = 14.88.
  EXPECT_EQ(t.total_frais_chantier, 12);
  EXPECT_EQ(t.total_overhead, 12);
  EXPECT_EQ(t.total_benefice_aleas, 14.88);
  EXPECT_EQ(t.total_pv_ht, 138.88);
  EXPECT_EQ(t.total_vente_ttc, 152.77);  // 138.88 + 13.888, rounded once
  EXPECT_EQ(t.total_vente_tva, 13.89);
  EXPECT_EQ(t.marge_pct, 28);  // 38.88 / 138.88 = 27.995…

  // The quote's own B&a applies even with the company settings only.
  d.pricing = marge(_, _, _, 20);
  t = totauxDevis(d, kAucun, Parametres{});
  EXPECT_EQ(t.total_benefice_aleas, 24.8);
  EXPECT_EQ(t.total_pv_ht, 148.8);
}

TEST(TotauxDevis, VenteNulleEtDevisVide) {
  const TotauxDevis vide = totauxDevis(Devis{}, kAucun, Parametres{});
  EXPECT_EQ(vide, TotauxDevis{});
  Devis d = devisAvec({ligneDs("a", 1, {10, 0, 0, std::nullopt})});
  d.lignes[0].prix_unitaire_ht = 10;
  // A full discount makes the sale zero. The margin percentage would then divide by zero, so 0 is
  // expected, while the margin amount still shows the loss.
  d.remise_globale_pct = 100;
  const TotauxDevis t = totauxDevis(d, kAucun, Parametres{});
  EXPECT_EQ(t.total_vente_ht, 0);
  EXPECT_EQ(t.marge_pct, 0);
  EXPECT_EQ(t.marge_brute_ht, -10);
}

TEST(TotauxDevis, LigneDeRegroupementDeDeuxPhases) {
  const Parametres p;
  std::vector<LigneDevis> lignes = {
      lot("L1"),
      ligneDs("g", 10, {0, 0, 0, std::nullopt}, "L1"),
      ligneDs("a", 10, {12, 0, 0, std::nullopt}, "g"),
      ligneDs("b", 10, {0, 7, 1, std::nullopt}, "g"),
  };
  // Replaces the breakdown of phase a by a recipe worth the same, 1.2 × 10 = 12, to check that
  // both kinds of source add up in a group.
  lignes[2].manuel_ds.reset();
  lignes[2].manuel_recette = std::vector{materiauParNom("Plâtre", 1.2, 10)};
  const Devis d = devisAvec(rechiffrerLignes(lignes, kAucun, p));
  EXPECT_EQ(d.lignes[1].prix_unitaire_ht, 20);
  const TotauxDevis t = totauxDevis(d, kAucun, p);
  EXPECT_EQ(t.total_cout_ht, 200);  // the phases are not added again
  EXPECT_EQ(t.cout_materiaux_ht, 120);
  EXPECT_EQ(t.heures_main_oeuvre, 2);  // 7 € of labour at 35 €/h × 10, counted once

  // The last argument is the hourly rate. Amounts are those of the group, 7 × 10 = 70 for labour
  // and 1 × 10 = 10 for equipment; adding the phases as well would double them.
  const TotauxBranche lot1 = sousTotauxBranche(d.lignes, "L1", 35);
  EXPECT_EQ(lot1.dsTotal, 200);
  EXPECT_EQ(lot1.matieresTotal, 120);
  EXPECT_EQ(lot1.mainOeuvreTotal, 70);
  EXPECT_EQ(lot1.materielTotal, 10);
  EXPECT_EQ(lot1.heuresTotal, 2);
  EXPECT_EQ(lot1.pvTotal, 277.8);                                    // 27.78 × 10
  EXPECT_EQ(sousTotauxBranche(d.lignes, "a", 35), TotauxBranche{});  // a phase is not a priced line
}

TEST(TotauxDevis, HeuresEtMateriauxDesFeuilles) {
  const Parametres p;
  const IndexMateriaux catalogue = indexer(std::vector{materiauCatalogue("ciment", 10)});
  LigneDevis ouvrageLigne =
      ligneDepuisOuvrage(ouvrage("o", "m2", {mainOeuvre(2), materiau("ciment", 1)}), 3, catalogue, p, 0);
  LigneDevis recette;
  recette.id = "r";
  recette.quantite = 2;
  // The crew size counts in the hours: 1.5 h × 2 workers × 2 units = 6.
  recette.manuel_recette = std::vector{mainOeuvre(1.5, 2)};
  LigneDevis sansDecomposition = ligneDs("d", 4, {5, 35, 0, std::nullopt});
  const Devis d = devisAvec({ouvrageLigne, recette, sansDecomposition});
  const TotauxDevis t = totauxDevis(d, catalogue, p);
  // One term per line, in quote order. The last is derived from its labour cost: 35 / 35 × 4 units
  // = 4.
  EXPECT_EQ(t.heures_main_oeuvre, 6 + 6 + 4);
  EXPECT_EQ(t.cout_materiaux_ht, 30 + 0 + 20);  // decompositions computed where missing
  EXPECT_EQ(t.total_cout_ht, 240);              // the unpriced lines count for their current prices (0)
}

TEST(SousTotauxBranche, QuantitesEtHeures) {
  // Line a sits two levels below L, through the sub-section S. Line b has a NaN quantity, which
  // must count as nothing, since a single NaN would spoil the sums.
  std::vector<LigneDevis> lignes = {lot("L"), lot("S"), ligneDs("a", 2, {10, 35, 5, 1}, "S"),
                                    ligneDs("b", NAN, {100, 0, 0, std::nullopt}, "L")};
  lignes[1].type_ligne = TypeLigne::sous_section;
  lignes[1].ligne_parent_id = "L";
  lignes[2].prix_unitaire_ht = 51;
  lignes[2].heures_unitaires = 3;
  const TotauxBranche t = sousTotauxBranche(lignes, "L", 35);
  EXPECT_EQ(t.heuresTotal, 6);  // typed hours win over labour / rate
  EXPECT_EQ(t.sousTraitanceTotal, 2);
  EXPECT_EQ(t.materielTotal, 10);
  EXPECT_EQ(t.matieresTotal, 20);
  EXPECT_EQ(t.mainOeuvreTotal, 70);
  EXPECT_EQ(t.dsTotal, 102);
  EXPECT_EQ(t.pvTotal, 0);  // no decomposition yet
  // Without typed hours they come from labour and rate, 35 / 35 × 2 = 2. With no rate either,
  // nothing can be derived and the result is 0.
  lignes[2].heures_unitaires.reset();
  EXPECT_EQ(sousTotauxBranche(lignes, "L", 35).heuresTotal, 2);
  EXPECT_EQ(sousTotauxBranche(lignes, "L").heuresTotal, 0);
  EXPECT_EQ(sousTotauxBranche(lignes, "inconnu", 35), TotauxBranche{});

  // A parent loop in damaged data ends.
  lignes[0].ligne_parent_id = "S";
  EXPECT_EQ(sousTotauxBranche(lignes, "L", 35).dsTotal, 102);
}

// Self-parented and looping lines are priced as the table shows them: roots, not phases.
TEST(TotauxDevis, LigneParenteDElleMemeComptee) {
  Devis d = devisAvec({ligneDs("a", 1, {100, 0, 0, std::nullopt}, "a")});
  d.lignes[0].prix_unitaire_ht = 100;
  EXPECT_EQ(totauxDevis(d, kAucun, Parametres{}).total_cout_ht, 100);
  d.lignes.push_back(ligneDs("b", 1, {10, 0, 0, std::nullopt}, "a"));
  d.lignes[1].prix_unitaire_ht = 10;
  d.lignes[0].ligne_parent_id = "b";  // a ↔ b: cut at a, b is a's phase
  EXPECT_EQ(totauxDevis(d, kAucun, Parametres{}).total_cout_ht, 100);
}

// Sub-parts nested 50,000 deep, each with a priced line: every line's share reaches the lot.
TEST(SousTotauxBranche, ChaineTresProfonde) {
  constexpr int kProfondeur = 50'000;
  std::vector<LigneDevis> lignes = {lot("L")};
  for (int i = 0; i < kProfondeur; ++i) {
    LigneDevis s = lot("s" + std::to_string(i));
    s.type_ligne = TypeLigne::sous_section;
    // Each sub-section hangs from the previous one, the first from the lot. At this depth a walk
    // that recursed once per level could exhaust the stack.
    s.ligne_parent_id = i == 0 ? "L" : "s" + std::to_string(i - 1);
    lignes.push_back(std::move(s));
    lignes.push_back(ligneDs("p" + std::to_string(i), 1, {1, 0, 0, std::nullopt}, "s" + std::to_string(i)));
  }
  const auto totaux = sousTotauxParBranche(lignes);
  EXPECT_EQ(totaux[0].matieresTotal, kProfondeur);
  // Totals share the index of their line. After the lot come pairs of sub-section and priced line,
  // so size - 2 is the deepest sub-section, which holds a single line.
  EXPECT_EQ(totaux[lignes.size() - 2].matieresTotal, 1);
  EXPECT_EQ(sousTotauxBranche(lignes, "L").matieresTotal, kProfondeur);
}

TEST(BesoinsMateriaux, FusionEtTri) {
  // Transport and handling add up before losses apply: 10 × (1 + 0.05 + 0.03) × 1.10 = 11.88.
  Materiau ciment = materiauCatalogue("ciment", 10, 5, 3, 10);
  ciment.nom = "Ciment";
  ciment.fournisseur = "Point.P";
  Materiau agglo = materiauCatalogue("agglo", 2);
  agglo.nom = "Agglo";
  const IndexMateriaux catalogue = indexer(std::vector{ciment, agglo});

  // Same catalogue reference at another price: it must still join the cement row, because a
  // reference alone identifies a catalogue material.
  Composant cimentCher = materiau("ciment", 1);
  cimentCher.prix_achat_ht_override = 20;
  LigneDevis a;
  a.id = "a";
  a.quantite = 2;
  a.ouvrage_snapshot =
      ouvrage("o", "m3 foisonné", {materiau("ciment", 3), mainOeuvre(1), materiau("agglo", 10)});
  LigneDevis b;
  b.id = "b";
  b.quantite = 1;
  b.manuel_recette = std::vector{cimentCher, materiauParNom("Sable", 0.5, 30), materiauParNom("Sable", 1, 99),
                                 materiauParNom("éponge", 1, _), materiau("disparu", 4)};
  // Renames the component whose reference is not in the catalogue. Its row then shows this name
  // and a price of 0. The rename comes before the copy into phase, so both lines carry it.
  b.manuel_recette->back().nom = "Ancien";
  LigneDevis groupe = ligneDs("g", 1, {0, 0, 0, std::nullopt});
  groupe.ouvrage_snapshot = ouvrage("x", "u", {materiau("agglo", 1000)});  // not a leaf: ignored
  LigneDevis phase = b;
  phase.id = "p";
  phase.ligne_parent_id = "g";
  const auto besoins = besoinsMateriaux(devisAvec({a, b, groupe, phase}), catalogue);

  // Rows are sorted by name, with the accented é placed before S, where a plain byte comparison
  // would put it last.
  ASSERT_EQ(besoins.size(), 6u);
  EXPECT_EQ(besoins[0], (BesoinMateriau{"agglo", "Agglo", "u", 20, 2, 40, _}));
  EXPECT_EQ(besoins[1], (BesoinMateriau{"disparu", "Ancien", "u", 8, 0, 0, _}));
  EXPECT_EQ(besoins[2].nom, "Ciment");
  // The buying list takes the 3 per unit as written, although the package's unit is bulked.
  EXPECT_EQ(besoins[2].quantite, 8);                       // 3 × 2 (no bulking) + 1 + 1
  EXPECT_NEAR(besoins[2].prix_unitaire_ht, 11.88, 1e-12);  // the first occurrence's price
  EXPECT_NEAR(besoins[2].total_ht, 8 * 11.88, 1e-9);
  EXPECT_EQ(besoins[2].fournisseur, "Point.P");
  EXPECT_EQ(besoins[3], (BesoinMateriau{_, "éponge", "u", 2, 0, 0, _}));
  // Typed by name: the same name at two prices is two supplies.
  EXPECT_EQ(besoins[4], (BesoinMateriau{_, "Sable", "u", 1, 30, 30, _}));
  EXPECT_EQ(besoins[5], (BesoinMateriau{_, "Sable", "u", 2, 99, 198, _}));
}

// Four lines' "Fournitures" typed by name must not become one row of 24.5 u at the first price.
TEST(BesoinsMateriaux, NomUniteEtPrixDistinguentLesFournituresSaisies) {
  struct Cas {
    const char* pourquoi;
    std::vector<std::tuple<const char*, double, double>> composants;  // unit, quantity, unit price
    std::vector<std::tuple<const char*, double, double>> lignes;      // unit, quantity, total
  };
  // Rows with the same name are expected in order of first appearance, 380 before 15, and a merged
  // row keeps the first spelling of its unit.
  const Cas cas[] = {
      {"same unit and price merge", {{"u", 1, 380}, {"u", 1, 380}}, {{"u", 2, 760}}},
      {"same unit, spelt differently, merge", {{"m2", 4, 10}, {"m²", 1.5, 10}}, {{"m2", 5.5, 55}}},
      {"different units never merge",
       {{"u", 1, 380}, {"u", 1, 380}, {"m2", 18.5, 25}, {"m2", 4, 25}},
       {{"u", 2, 760}, {"m2", 22.5, 562.5}}},
      {"different prices never merge", {{"u", 1, 380}, {"u", 1, 15}}, {{"u", 1, 380}, {"u", 1, 15}}},
  };
  for (const auto& c : cas) {
    std::vector<LigneDevis> lignes;
    for (const auto& [unite, quantite, prix] : c.composants) {
      // Each component gets a line of its own, so the merging is tested across lines and not
      // within one recipe.
      LigneDevis l;
      l.id = "l" + std::to_string(lignes.size());
      l.quantite = 1;
      Composant f = materiauParNom("Fournitures", quantite, prix);
      f.unite = unite;
      l.manuel_recette = std::vector{f};
      lignes.push_back(std::move(l));
    }
    const auto besoins = besoinsMateriaux(devisAvec(lignes), {});
    // Stops the test on a size mismatch, since the loop below reads the expected rows at the same
    // index.
    ASSERT_EQ(besoins.size(), c.lignes.size()) << c.pourquoi;
    for (std::size_t k = 0; k < besoins.size(); ++k) {
      EXPECT_EQ(besoins[k].unite, std::get<0>(c.lignes[k])) << c.pourquoi;
      EXPECT_DOUBLE_EQ(besoins[k].quantite, std::get<1>(c.lignes[k])) << c.pourquoi;
      EXPECT_DOUBLE_EQ(besoins[k].total_ht, std::get<2>(c.lignes[k])) << c.pourquoi;
    }
  }
}

}  // namespace
}  // namespace merovak::pricing
