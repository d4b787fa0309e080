/*
 * Checks how a direct cost becomes a selling price. Site costs and overhead are both percentages
 * of the direct cost, profit and contingencies are a percentage of the sum so reached, and amounts
 * are rounded to cents only once the chain is done. The tests enter that chain from a single
 * total, from separate buckets, with subcontracting given aside and from a quote total. They also
 * check that rates given for a quote replace the default settings one by one.
 */
#include "app/pricing/chaine.hpp"

#include <gtest/gtest.h>

#include "tests/app/pricing/fixtures.hpp"

namespace merovak::pricing {
namespace {

using test::_;
using test::marge;

// Keeps only the ids, in order, so one comparison covers which steps exist, how many there are and
// their sequence.
std::vector<std::string> ids(const std::vector<EtapeCalcul>& etapes) {
  std::vector<std::string> r;
  for (const auto& e : etapes) r.push_back(e.id);
  return r;
}

TEST(DecomposerPrix, FormeDebourseSecAvecLesDefauts) {
  const auto r = decomposerPrix(PostesCout::depuisDebourseSec(100), {}, Parametres{});
  const PrixDecompose& p = r.prixDecompose;
  EXPECT_DOUBLE_EQ(p.debourse_sec, 100);
  EXPECT_DOUBLE_EQ(p.frais_chantier_ht, 12);
  EXPECT_DOUBLE_EQ(p.cout_production, 112);
  EXPECT_DOUBLE_EQ(p.overhead_ht, 12);
  EXPECT_DOUBLE_EQ(p.cout_revient, 124);
  EXPECT_DOUBLE_EQ(p.benefice_aleas_ht, 14.88);
  EXPECT_DOUBLE_EQ(p.prix_vente_ht, 138.88);
  // 138.88 / 100 is 1.3888, and K is kept to two decimals.
  EXPECT_DOUBLE_EQ(p.coefficient_k, 1.39);
  // A cost given as one total goes to the fourth bucket of PostesCout, so it shows up neither as
  // materials nor as subcontracting.
  EXPECT_EQ(p.cout_matieres_ht, 0);
  EXPECT_EQ(p.cout_sous_traitance_ht, 0);
  EXPECT_EQ((std::vector<double>{p.frais_chantier_pct, p.frais_operation_pct, p.frais_generaux_pct,
                                 p.benefice_aleas_pct}),
            (std::vector<double>{12, 4, 8, 12}));

  // ASSERT stops the test if a step is missing, before the indexing below reads past the end.
  ASSERT_EQ(ids(r.etapes), (std::vector<std::string>{"ds", "mb", "pv"}));
  EXPECT_EQ(r.etapes[0], (EtapeCalcul{"ds", "Déboursé Sec (D.S)", "EstLaSommeDe", "100,00 €", 100}));
  EXPECT_EQ(r.etapes[1],
            (EtapeCalcul{"mb", "Marge brute (F.C + overhead + B&a)", "estComposeDe", "38,88 €", 38.88}));
  EXPECT_EQ(r.etapes[2], (EtapeCalcul{"pv", "Prix de Vente HT (P.V.H.T)", "estComposeDe",
                                      "100,00 + 38,88 = 138,88 €", 138.88}));
  EXPECT_EQ(r.detail, (PostesCout{0, 0, 0, 100}));
}

TEST(DecomposerPrix, KDuneUniteEtDebourseNulOuNegatif) {
  EXPECT_DOUBLE_EQ(
      decomposerPrix(PostesCout::depuisDebourseSec(1), {}, Parametres{}).prixDecompose.coefficient_k, 1.39);
  // Price over direct cost has no value at 0, so K reads 0; the rates are still reported.
  const auto zero = decomposerPrix({0, 0, 0, 0}, {}, Parametres{}).prixDecompose;
  EXPECT_EQ(zero, (PrixDecompose{.frais_chantier_pct = 12,
                                 .frais_operation_pct = 4,
                                 .frais_generaux_pct = 8,
                                 .benefice_aleas_pct = 12}));
  // A credit: the amounts follow the sign, K stays 0 rather than a negative ratio.
  const auto credit = decomposerPrix({0, 0, 0, -100}, {}, Parametres{}).prixDecompose;
  EXPECT_DOUBLE_EQ(credit.prix_vente_ht, -138.88);
  EXPECT_DOUBLE_EQ(credit.benefice_aleas_ht, -14.88);
  EXPECT_EQ(credit.coefficient_k, 0);
}

TEST(DecomposerPrix, EtapesDesPostes) {
  struct Cas {
    PostesCout postes;
    bool agreges;
    std::vector<std::string> attendu;
  };
  // A bucket at 0 gets no step, and agreges drops the bucket steps altogether. The fourth bucket
  // has no step of its own: {1, 2, 3, 4} lists three buckets, and the 4 counts only in the direct
  // cost.
  const std::vector<Cas> cas = {
      {{40, 0, 60}, false, {"mat", "matl", "ds", "mb", "pv"}},
      {{40, 0, 60}, true, {"ds", "mb", "pv"}},
      {{0, -5, 0}, false, {"mo", "ds", "mb", "pv"}},  // only an exact 0 is skipped
      {{1, 2, 3, 4}, false, {"mat", "mo", "matl", "ds", "mb", "pv"}},
  };
  for (const auto& c : cas)
    EXPECT_EQ(ids(decomposerPrix(c.postes, {}, Parametres{}, {c.agreges}).etapes), c.attendu);

  const auto r = decomposerPrix({40, 0, 60}, {}, Parametres{});
  EXPECT_EQ(r.etapes[0], (EtapeCalcul{"mat", "Matériaux", std::nullopt, "40,00 €", 40}));
  EXPECT_EQ(r.etapes[1], (EtapeCalcul{"matl", "Matériel", std::nullopt, "60,00 €", 60}));
  // With materials at 0 the labour step comes first, hence index 0.
  EXPECT_EQ(decomposerPrix({0, -3, 0}, {}, Parametres{}).etapes[0].formule, "-3,00 €");
  EXPECT_EQ(decomposerPrix({0, 12.5, 0}, {}, Parametres{}).etapes[0].label, "Main d'œuvre");
  EXPECT_DOUBLE_EQ(r.prixDecompose.cout_matieres_ht, 40);
  EXPECT_DOUBLE_EQ(r.prixDecompose.cout_materiel_ht, 60);
}

TEST(DecomposerPrix, SurchargesZeroContreAbsente) {
  // A given 0 replaces the default 12, while _ leaves the default in place.
  const auto sansFc = decomposerPrix({0, 0, 0, 100}, marge(0, _, _, _), Parametres{}).prixDecompose;
  EXPECT_EQ(sansFc.frais_chantier_pct, 0);
  EXPECT_EQ(sansFc.frais_chantier_ht, 0);
  EXPECT_DOUBLE_EQ(sansFc.prix_vente_ht, 125.44);  // (100 + 12) × 1.12
  const auto herite = decomposerPrix({0, 0, 0, 100}, marge(_, _, _, 20), Parametres{}).prixDecompose;
  EXPECT_EQ(herite.frais_chantier_pct, 12);
  EXPECT_DOUBLE_EQ(herite.prix_vente_ht, 148.8);
  Parametres p;
  p.frais_chantier_pct_defaut = 10;
  EXPECT_EQ(decomposerPrix({0, 0, 0, 100}, {}, p).prixDecompose.frais_chantier_ht, 10);
}

TEST(DecomposerPrix, ArrondiALaFinSeulement) {
  // 0.005 per bucket: summed first (0.015), then rounded; never the rounded buckets summed.
  const auto p = decomposerPrix({0.005, 0.005, 0.005}, {}, Parametres{}).prixDecompose;
  EXPECT_DOUBLE_EQ(p.cout_matieres_ht, 0.01);
  EXPECT_DOUBLE_EQ(p.debourse_sec, 0.02);
  // 0.015 × 1.3888 = 0.0208 gives 0.02; starting from the rounded 0.02 would give 0.0278, thus
  // 0.03.
  EXPECT_DOUBLE_EQ(p.prix_vente_ht, 0.02);
}

TEST(PrixDecomposeDepuisPostes, SousTraitanceACote) {
  // The last argument is subcontracting. It joins the direct cost, 10 + 20 + 30 + 40 = 100, and
  // bears the same markups.
  const auto p = prixDecomposeDepuisPostes(10, 20, 30, {}, Parametres{}, 40);
  EXPECT_DOUBLE_EQ(p.debourse_sec, 100);
  EXPECT_DOUBLE_EQ(p.cout_matieres_ht, 10);
  EXPECT_DOUBLE_EQ(p.cout_main_oeuvre_ht, 20);
  EXPECT_DOUBLE_EQ(p.cout_materiel_ht, 30);
  EXPECT_DOUBLE_EQ(p.cout_sous_traitance_ht, 40);
  EXPECT_DOUBLE_EQ(p.prix_vente_ht, 138.88);
  EXPECT_DOUBLE_EQ(p.coefficient_k, 1.39);

  // Absent subcontracting counts as 0. The overrides come after the settings here, the reverse of
  // decomposerPrix.
  const auto ds = prixDecomposeDepuisDs({10, 20, 30, std::nullopt}, Parametres{}, marge(0, _, _, _));
  EXPECT_DOUBLE_EQ(ds.debourse_sec, 60);
  EXPECT_EQ(ds.cout_sous_traitance_ht, 0);
  EXPECT_EQ(ds.frais_chantier_ht, 0);
}

TEST(MargesGlobalesDevis, ChaineSurLeTotal) {
  EXPECT_EQ(margesGlobalesDevis(100, Parametres{}, std::nullopt), (MargesGlobales{12, 12, 14.88, 138.88}));
  // The 20 % applies to 124, not to 100: 124 × 0.2 = 24.8.
  const auto b20 = margesGlobalesDevis(100, Parametres{}, marge(_, _, _, 20));
  EXPECT_DOUBLE_EQ(b20.benefice_aleas_ht, 24.8);
  EXPECT_DOUBLE_EQ(b20.prix_vente_ht, 148.8);
}

TEST(ParametresEffectifs, RemplaceSeulementCeQuiEstDonne) {
  Parametres p;
  p.nom_entreprise = "BTP Martin";
  // A missing set of overrides and an empty one mean the same: the settings stay untouched.
  EXPECT_EQ(parametresEffectifs(p, std::nullopt), p);
  EXPECT_EQ(parametresEffectifs(p, ParametresMarge{}), p);
  const Parametres e = parametresEffectifs(p, marge(_, _, _, 20));
  Parametres attendu = p;
  attendu.benefice_aleas_pct_defaut = 20;
  // Comparing the whole object also shows that the other fields, such as the company name, are
  // carried over.
  EXPECT_EQ(e, attendu);
  EXPECT_EQ(parametresEffectifs(p, marge(0, _, _, _)).frais_chantier_pct_defaut, 0);
}

// Each quote rate alone lands in its own setting and moves the price by its own share (12/4/8/12 by
// default, on 100 of direct cost): a swap of F.op and F.G shows in the settings.
TEST(ParametresEffectifs, ChaqueTauxDuDevisSeulALaBonnePlace) {
  const Parametres p;
  struct Cas {
    const char* nom;
    ParametresMarge surcharge;
    // A pointer to member lets one loop aim each row at its own setting.
    double Parametres::*champ;
    double valeur;
    double prixVente;
  };
  const Cas cas[] = {
      {"F.C", marge(20, _, _, _), &Parametres::frais_chantier_pct_defaut, 20, 147.84},  // 132 × 1.12
      {"F.op", marge(_, 7, _, _), &Parametres::frais_operation_pct_defaut, 7, 142.24},  // 127 × 1.12
      {"F.G", marge(_, _, 10, _), &Parametres::frais_generaux_pct_defaut, 10, 141.12},  // 126 × 1.12
      {"B&a", marge(_, _, _, 20), &Parametres::benefice_aleas_pct_defaut, 20, 148.8},   // 124 × 1.2
  };
  for (const auto& c : cas) {
    Parametres attendu = p;
    attendu.*c.champ = c.valeur;
    EXPECT_EQ(parametresEffectifs(p, c.surcharge), attendu) << c.nom;
    // The same override must give the same price through the quote total and through the
    // decomposition.
    EXPECT_DOUBLE_EQ(margesGlobalesDevis(100, p, c.surcharge).prix_vente_ht, c.prixVente) << c.nom;
    EXPECT_DOUBLE_EQ(decomposerPrix(PostesCout::depuisDebourseSec(100), c.surcharge, p).prixDecompose.prix_vente_ht,
                     c.prixVente)
        << c.nom;
  }
}

}  // namespace
}  // namespace merovak::pricing
