// The synthetic corpus: the random source against the reference algorithm, the generator's rules, and
// the figures read back through the graph extraction.
#include <gtest/gtest.h>

#include "app/corpus/agregats.hpp"
#include "app/corpus/aleatoire.hpp"
#include "app/corpus/generateur.hpp"
#include "app/graph/vocabulaire.hpp"

namespace merovak::corpus {
namespace {

// Each seed starts a fresh generator and the first three draws are compared in order, so the
// second and third values also check how the state is carried from one draw to the next. A single
// wrong step shifts everything the corpus derives from the seed.
TEST(Mulberry32, SuitLAlgorithmeDeReference) {
  // Values printed by the published JavaScript mulberry32 for the same seeds.
  struct Cas {
    double graine;
    double attendus[3];
  };
  // Seeds are doubles because callers may pass values outside 32 bits. 42 + 9 * 1000003 is
  // 9000069, which still fits; 4294967296 + 7 must behave as seed 7, and -5 as 4294967291.
  const Cas cas[] = {
      {42, {0.60110375192016363, 0.44829055899754167, 0.85246579349040985}},
      {42 + 9 * 1000003.0, {0.64693014998920262, 0.91534641431644559, 0.76135254860855639}},
      {0, {0.26642920868471265, 0.00032974570058286190, 0.22327202744781971}},
      // Negative seeds and seeds past 2³² wrap as a 32-bit integer.
      {-5, {0.48384718922898173, 0.052967495052143931, 0.93903323379345238}},
      {4294967296.0 + 7, {0.011704753153026104, 0.061958257574588060, 0.97690763277933002}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.graine);
    Mulberry32 rng(c.graine);
    for (double attendu : c.attendus) EXPECT_DOUBLE_EQ(rng.tirage(), attendu);
  }
}

// Comparing two separate calls shows that nothing survives from one generation to the next. Seed
// 42.9 loses its fraction and must give the corpus of 42, not one of its own.
TEST(CorpusSynthetique, MemeGraineMemesEnonces) {
  const auto a = genererCorpus(42);
  EXPECT_EQ(a, genererCorpus(42));
  EXPECT_NE(a, genererCorpus(43));
  EXPECT_EQ(genererCorpus(42.9), a) << "la graine est lue comme un entier";
}

TEST(CorpusSynthetique, BornesParInstance) {
  for (double graine : {42.0, 43.0, 0.0, 123456.0}) {
    for (int i = 0; i < kNombreInstances; ++i) {
      SCOPED_TRACE(testing::Message() << "graine " << graine << ", instance " << i);
      const auto inst = genererInstance(graine, i);
      // The minimum rises by 4 over a cycle of four instances: 12, 16, 20, 24, then 12 again for i
      // = 4. Up to 6 more are drawn on top, so instance 3 holds 24 to 30 materials.
      const auto minMateriaux = static_cast<std::size_t>(12 + (i % 4) * 4);
      EXPECT_GE(inst.materiaux.size(), minMateriaux);
      EXPECT_LE(inst.materiaux.size(), minMateriaux + 6);
      EXPECT_GE(inst.clients.size(), 6u);
      EXPECT_LE(inst.clients.size(), 12u);
      ASSERT_EQ(inst.devis.size(), static_cast<std::size_t>(kDevisParInstance));
      for (const auto& d : inst.devis) {
        EXPECT_GE(d.lignes.size(), 5u);
        EXPECT_LE(d.lignes.size(), 15u);
        EXPECT_GE(d.validite_jours, 25);
        EXPECT_LE(d.validite_jours, 45);
        // An invoiced price and its deviation go together: a quote carries both or neither.
        EXPECT_EQ(d.prix_facture_ht.has_value(), d.ecart_prix_pct.has_value());
        for (const auto& l : d.lignes) {
          EXPECT_GE(l.prix_unitaire_ht, 15);
          EXPECT_LE(l.prix_unitaire_ht, 295);
          // An absent recipe is legal, but one that is present has at least one component.
          // Counting recipes with has_value() further down relies on this.
          if (l.manuel_recette) {
            EXPECT_GE(l.manuel_recette->size(), 1u);
            EXPECT_LE(l.manuel_recette->size(), 3u);
          }
        }
      }
    }
  }
}

// tiragesRecette keeps the draw made for each line, indexed by quote and then by line like
// inst.devis. A line has a recipe exactly when its draw is strictly below the instance's share, so
// a draw equal to the share gives none.
TEST(CorpusSynthetique, RecetteSeulementSousLaPartDeLInstance) {
  for (double graine : {42.0, 43.0}) {
    for (int i = 0; i < kNombreInstances; ++i) {
      const auto inst = genererInstance(graine, i);
      const double part = kPartLignesAvecRecette[static_cast<std::size_t>(i)];
      for (std::size_t q = 0; q < inst.devis.size(); ++q)
        for (std::size_t l = 0; l < inst.devis[q].lignes.size(); ++l) {
          const double tirage = inst.tiragesRecette[q][l];
          EXPECT_EQ(inst.devis[q].lignes[l].manuel_recette.has_value(), tirage < part)
              << "graine " << graine << ", instance " << i << ", devis " << q << ", ligne " << l << ", tirage "
              << tirage << ", part " << part;
        }
    }
  }
}

TEST(CorpusSynthetique, PremiereInstanceDeLaGraine42) {
  // Fixed by the tables and the first draws: material count 12 + entier(0, 6) with draw 0.6011… → 16.
  const auto inst = genererInstance(42, 0);
  // Draw 0.6011 over the seven values 0 to 6 lands on 4 (0.6011 × 7 ≈ 4.2), and 12 + 4 = 16.
  EXPECT_EQ(inst.materiaux.size(), 16u);
  EXPECT_EQ(inst.entreprise.siret, "90000123456789");
  EXPECT_EQ(inst.entreprise.iban, "FR76 1234 5678 90AB CDEF GH0I0");
  // The printed number counts quotes from 1 while the index counts from 0, so devis[0] is 001.
  EXPECT_EQ(inst.devis[0].numero, "SYN-0-001");
  EXPECT_EQ(inst.devis[9].region, Region::ProvenceAlpesCoteDAzur);  // (3·0 + 7·9) mod 15 = 3
}

// The laboratory figures come from reading the graph back, so they are checked against instances
// generated directly from the same seed. A value lost or altered on its way through the triples
// shows up as a difference between the two.
TEST(CorpusSynthetique, StatistiquesEtRelecture) {
  const Laboratoire lab = laboratoire(42);
  EXPECT_EQ(lab.statistiques.companySettingsSubjectCount, 10u);
  EXPECT_EQ(lab.statistiques.issuedByCompanyCount, 100u);
  EXPECT_EQ(lab.statistiques.tripleCount, genererCorpus(42).size());
  // The streamed message is evaluated only when the expectation fails, that is when the list has
  // an element, so front() is never called on an empty list.
  EXPECT_TRUE(lab.avertissements.empty()) << lab.avertissements.front();
  EXPECT_EQ(lab.nbDevis, 100);
  // Both vectors are indexed by instance number in the loop below, so a wrong size has to stop the
  // test here.
  ASSERT_EQ(lab.instances.size(), 10u);
  ASSERT_EQ(lab.parInstance.size(), 10u);
  int lignes = 0;
  for (int i = 0; i < kNombreInstances; ++i) {
    SCOPED_TRACE(i);
    const auto inst = genererInstance(42, i);
    const ResumeInstance& r = lab.instances[static_cast<std::size_t>(i)];
    EXPECT_EQ(r.entreprise, inst.entreprise.nom_entreprise);
    EXPECT_EQ(r.fc_pct, inst.entreprise.frais_chantier_pct_defaut);
    EXPECT_EQ(r.devis, 10);
    EXPECT_EQ(r.materiaux, static_cast<int>(inst.materiaux.size()));
    EXPECT_EQ(r.clients, static_cast<int>(inst.clients.size()));
    int lignesInstance = 0, avecRecette = 0;
    double vente = 0;
    for (const auto& d : inst.devis)
      for (const auto& l : d.lignes) {
        ++lignesInstance;
        // has_value() adds 0 or 1. It is enough here because generated recipes are never empty;
        // the work catalogue itself does not count an empty recipe.
        avecRecette += l.manuel_recette.has_value();
        vente += l.quantite * l.prix_unitaire_ht;
      }
    EXPECT_EQ(r.lignes, lignesInstance);
    EXPECT_EQ(r.avecRecette, avecRecette);
    // A sum of doubles depends on the order of its additions, and lines may come back from the
    // graph in another order, hence a tolerance instead of equality.
    EXPECT_NEAR(r.vente_ht, vente, 1e-6);
    EXPECT_EQ(lab.parInstance[static_cast<std::size_t>(i)].indicateurs.nbLignes, lignesInstance);
    EXPECT_EQ(lab.parInstance[static_cast<std::size_t>(i)].indicateurs.lignesAvecRecette, avecRecette);
    lignes += lignesInstance;
  }
  EXPECT_EQ(lab.nbLignes, lignes);
  EXPECT_EQ(lab.global.indicateurs.nbLignes, lignes);
  EXPECT_EQ(lab.global.catalogueTravaux.size(), 15u);
}

// The instance number is the run of digits between "synth-" and the next dash. Without the dash
// ("synth-3x"), the digits or the prefix there is no result. The number is not checked against the
// instance count: 12 is returned although the corpus has ten instances.
TEST(CorpusSynthetique, InstanceDeId) {
  struct Cas {
    const char* id;
    std::optional<int> attendu;
  };
  const Cas cas[] = {{"synth-3-proj-2", 3}, {"synth-0-mat-11", 0}, {"synth-12-cli-1", 12}, {"synth-", {}},
                     {"synth-x-mat-1", {}}, {"synth-3x", {}},      {"mat-3", {}}};
  for (const auto& c : cas) EXPECT_EQ(instanceDeId(c.id), c.attendu) << c.id;
}

// Leaving out the recipe gives an absent one, which differs from passing an empty vector; the
// catalogue test uses both.
LigneDevis ligne(std::string id, std::string designation, double quantite, double pu,
                 std::optional<std::vector<Composant>> recette = {}) {
  LigneDevis l;
  l.id = std::move(id);
  l.designation = std::move(designation);
  l.quantite = quantite;
  l.prix_unitaire_ht = pu;
  l.manuel_recette = std::move(recette);
  return l;
}

// A price of std::nullopt leaves the component without a price of its own, which the cost test
// below counts as zero.
Composant composant(double quantite, std::optional<double> prix) {
  Composant c;
  c.quantite = quantite;
  c.prix_unitaire_override = prix;
  return c;
}

TEST(Agregats, CatalogueTravaux) {
  Devis d;
  // Line "e" spells out an empty vector because a bare {} would make the optional itself empty,
  // and the case of a recipe with no components would go untested.
  d.lignes = {ligne("a", " Chape ", 2, 10), ligne("b", "Enduit", 1, 30), ligne("c", "Chape", 3, 20, {{composant(1, 5)}}),
              ligne("d", "", 1, 7), ligne("e", "Enduit", 1, 50, std::vector<Composant>{}), ligne("f", "Chape", 1, 15)};
  const auto g = catalogueTravaux({d});
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0].designation, "Chape");  // trimmed, grouped with "Chape"
  EXPECT_EQ(g[0].occurrences, 3);
  EXPECT_DOUBLE_EQ(g[0].sumQuantite, 6);
  EXPECT_DOUBLE_EQ(g[0].minPuHt, 10);
  EXPECT_DOUBLE_EQ(g[0].maxPuHt, 20);
  // This is the plain mean of the unit prices, (10 + 20 + 15) / 3 = 15. Weighting by quantity
  // would give 95 / 6, about 15.83.
  EXPECT_DOUBLE_EQ(g[0].avgPuHt, 15);
  EXPECT_DOUBLE_EQ(g[0].sumVenteHt, 2 * 10 + 3 * 20 + 15);
  EXPECT_EQ(g[0].avecRecette, 1);
  EXPECT_EQ(g[1].designation, "Enduit");
  EXPECT_EQ(g[1].avecRecette, 0) << "une recette vide ne compte pas";
  EXPECT_EQ(g[2].designation, "(sans libellé)");
}

// The unit cost is the sum of quantity times price over the recipe: "x4" costs 1 × 12 + 0.5 × 16 =
// 20 and sells at 80, so its ratio is 4; "x2" costs 2 × 10 = 20 and sells at 40, ratio 2. The line
// without a recipe is left out.
TEST(Agregats, EcartsPvDsEtIndicateurs) {
  Devis d;
  d.id = "synth-1-proj-0";
  d.numero = "SYN-1-001";
  d.lignes = {ligne("sans", "Sans recette", 1, 100), ligne("x2", "Double", 1, 40, {{composant(2, 10)}}),
              ligne("nul", "Coût nul", 1, 30, {{composant(2, std::nullopt)}}),
              ligne("x4", "Quadruple", 2, 80, {{composant(1, 12), composant(0.5, 16)}})};
  const auto e = ecartsPvDs({d});
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].ligneId, "x4");
  EXPECT_DOUBLE_EQ(e[0].dsUnitaire, 20);
  EXPECT_DOUBLE_EQ(*e[0].ratioPvSurDs, 4);
  EXPECT_DOUBLE_EQ(e[0].ecartPuVsDs, 60);
  EXPECT_EQ(e[0].numero, "SYN-1-001");
  EXPECT_EQ(e[1].ligneId, "x2");
  // The order is by falling ratio, with lines that have none at the end. Sorting by price
  // difference would put "nul" (30 − 0) ahead of "x2" (40 − 20).
  EXPECT_EQ(e[2].ligneId, "nul");
  EXPECT_FALSE(e[2].ratioPvSurDs.has_value());

  Materiau gratuit, cher;
  cher.prix_achat_ht = 12;
  const auto i = indicateurs({gratuit, cher}, {d}, e);
  EXPECT_DOUBLE_EQ(i.prixAchatMoyen, 12) << "les prix nuls sont écartés";
  EXPECT_EQ(i.nbLignes, 4);
  EXPECT_EQ(i.lignesAvecRecette, 3);
  EXPECT_DOUBLE_EQ(i.puLigneMoyen, (100 + 40 + 30 + 80) / 4.0);
  EXPECT_DOUBLE_EQ(i.venteTotale, 100 + 40 + 30 + 160);
  // The mean covers the lines that have a ratio, (4 + 2) / 2 = 3. "nul" is skipped here, though it
  // does count among the three lines with a recipe.
  EXPECT_DOUBLE_EQ(*i.ratioMoyen, 3);
  // With nothing to average the result is absent rather than a division by zero.
  EXPECT_FALSE(indicateurs({}, {}, {}).ratioMoyen.has_value());
}

}  // namespace
}  // namespace merovak::corpus
