/*
 * Checks costs from the bottom up: the unit cost of a material, then the cost of a component by
 * type, then the sums and the decomposed price of a package. Components refer to the catalogue by
 * id, and the indexes in Catalogue resolve those ids; tools and machines reach the functions
 * through a context that can also carry the line's unit. Prices and rates can be replaced on a
 * component, a package or a line, and the line's rates win over the package's.
 */
#include "app/pricing/composants.hpp"

#include <gtest/gtest.h>

#include "app/pricing/ouvrages.hpp"
#include "tests/app/pricing/fixtures.hpp"

namespace merovak::pricing {
namespace {

using namespace test;

// A small catalogue: one material at 10 € (+5 % transport, +3 % handling, +10 % losses = 11.88),
// a tool amortised 250 €/year, a rented crane at 300 €/day.
struct Catalogue {
  IndexMateriaux materiaux = indexer(std::vector{materiauCatalogue("ciment", 10, 5, 3, 10)});
  IndexMaterielsReutilisables outils;
  IndexEngins engins;
  // The tool is given a price and a life in years only, so 1000 / 4 = 250 a year is the one cost
  // it can yield. The fallback to the crane tested below relies on this.
  Catalogue() {
    MaterielReutilisable perceuse;
    perceuse.id = "perceuse";
    perceuse.cout_achat_ht = 1000;
    perceuse.duree_vie_annees = 4;
    outils = indexer(std::vector{perceuse});
    Engin grue;
    grue.id = "grue";
    grue.propriete = Propriete::location;
    grue.famille = FamilleEngin::levage;
    grue.cout_unitaire_ht = 300;
    engins = indexer(std::vector{grue});
  }
  // The context points into this Catalogue, which must outlive it and stay where it is; the tests
  // use it within the same call.
  ContexteChiffrage contexte(std::optional<std::string> unite = std::nullopt) const {
    return {std::move(unite), &engins, &outils};
  }
};

// Either reference may be absent, or both, so the choice between tool and machine can be tested on
// one component.
Composant equipement(std::optional<std::string> outil, std::optional<std::string> engin,
                     double quantite = 1) {
  Composant c;
  c.type = TypeComposant::materiel;
  c.quantite = quantite;
  c.materiel_reutilisable_id = std::move(outil);
  c.engin_id = std::move(engin);
  return c;
}

TEST(Composants, CoutUnitaireMateriauEtSurcharges) {
  const Materiau m = materiauCatalogue("m", 10, 5, 3, 10);
  // Transport and handling add up, then losses multiply: 10 × 1.08 × 1.10. Floating-point steps
  // may miss 11.88 by a hair, hence NEAR.
  EXPECT_NEAR(coutUnitaireMateriau(m), 11.88, 1e-12);
  EXPECT_EQ(coutUnitaireMateriau(materiauCatalogue("m", 10)), 10);

  Composant c = materiau("m", 1);
  c.prix_achat_ht_override = 20;
  c.pertes_pct_override = 0;
  const Materiau s = materiauAvecSurcharges(m, c);
  // The price 20 replaces 10, and losses drop to 0 because a given 0 counts; transport was not
  // given and stays at 5. That makes 20 × 1.08 = 21.6.
  EXPECT_EQ(s.prix_achat_ht, 20);
  EXPECT_EQ(s.frais_transport_pct, 5);
  EXPECT_EQ(s.pertes_pct, 0);
  EXPECT_NEAR(coutUnitaireMateriau(s), 21.6, 1e-12);
}

// Each override alone moves the unit price: 10 € with 5 % transport, 3 % handling and 10 % losses.
TEST(Composants, ChaqueSurchargeDeMateriauSeule) {
  const Materiau m = materiauCatalogue("m", 10, 5, 3, 10);
  struct Cas {
    const char* nom;
    std::optional<double> Composant::*champ;
    double valeur;
    double attendu;
  };
  const Cas cas[] = {
      {"prix d'achat", &Composant::prix_achat_ht_override, 20, 20 * 1.08 * 1.10},
      {"transport", &Composant::frais_transport_pct_override, 0, 10 * 1.03 * 1.10},
      {"manutention", &Composant::frais_manutention_pct_override, 7, 10 * 1.12 * 1.10},
      {"pertes", &Composant::pertes_pct_override, 0, 10 * 1.08},
  };
  for (const auto& c : cas) {
    Composant composant = materiau("m", 1);
    composant.*c.champ = c.valeur;
    EXPECT_NEAR(coutUnitaireMateriau(materiauAvecSurcharges(m, composant)), c.attendu, 1e-9) << c.nom;
    // The overload taking the component must agree with applying the overrides first.
    EXPECT_NEAR(coutUnitaireMateriau(m, composant), c.attendu, 1e-9) << c.nom;
  }
}

TEST(Composants, CoutParType) {
  const Catalogue cat;
  Parametres p;
  struct Cas {
    const char* nom;
    Composant composant;
    std::optional<std::string> unite;
    double attendu;
  };
  Composant macon = mainOeuvre(3, 2);
  Composant maconA50 = mainOeuvre(3);
  maconA50.prix_unitaire_override = 50;
  Composant cimentGratuit = materiau("ciment", 2);
  cimentGratuit.prix_unitaire_override = 0;
  // The price entered on the component goes ahead of both the tool and the crane: 0.5 × 40 = 20.
  Composant outilSurcharge = equipement("perceuse", "grue", 0.5);
  outilSurcharge.prix_unitaire_override = 40;
  Composant outilMarge = equipement("perceuse", _);
  outilMarge.marge_materiel_pct = 10;
  // This mode cannot be worked out for the tool, so the cost falls back to the crane at 300.
  Composant outilModeAbsent = equipement("perceuse", "grue");
  outilModeAbsent.mode_calcul_materiel = ModeCalculMateriel::cout_par_utilisation;
  // 300 × 1.25 for difficult access × 2 = 750. The bulked unit in its row changes nothing, as it
  // raises materials only.
  Composant grueDifficile = equipement(_, "grue", 2);
  grueDifficile.type = TypeComposant::engin;
  grueDifficile.conditions_engin = ConditionsEngin{_, Accessibilite::difficile, _};
  // An unknown type costs 0 even with a price entered, so the 50 must not reach the result.
  Composant typeInconnu = materiau("ciment", 2);
  typeInconnu.type = TypeComposant::inconnu;
  typeInconnu.type_inconnu = "sous_traitance";
  typeInconnu.prix_unitaire_override = 50;
  const std::vector<Cas> cas = {
      {"main d'œuvre 3 h × 2 au taux de 35", macon, _, 210},
      {"main d'œuvre au taux de la ligne", maconA50, _, 150},
      {"main d'œuvre jamais foisonnée", mainOeuvre(2), "m3 foisonné", 70},
      {"matériau du catalogue", materiau("ciment", 2), _, 23.76},
      {"matériau foisonné", materiau("ciment", 2), "M³  Foisonné", 2.6 * 11.88},
      {"surcharge 0 sur un matériau", cimentGratuit, _, 0},
      {"matériau inconnu", materiau("absent", 2), _, 0},
      {"matériau saisi par nom", materiauParNom("Sable", 3, 4), _, 12},
      {"matériau sans référence ni prix", materiauParNom("Sable", 3, _), _, 0},
      {"surcharge d'équipement prioritaire", outilSurcharge, _, 20},
      {"outil plutôt qu'engin", equipement("perceuse", "grue"), _, 250},
      {"outil avec marge", outilMarge, _, 275},
      {"outil non calculable : l'engin", outilModeAbsent, _, 300},
      {"outil inconnu : l'engin", equipement("absent", "grue"), _, 300},
      {"engin en conditions difficiles", grueDifficile, "m3 foisonné", 750},
      {"équipement sans référence", equipement(_, _), _, 0},
      {"type d'une autre version : 0, même avec un prix saisi", typeInconnu, _, 0},
  };
  for (const auto& c : cas)
    EXPECT_NEAR(coutComposant(c.composant, cat.materiaux, p, cat.contexte(c.unite)), c.attendu, 1e-9)
        << c.nom;

  // Without the context's indexes, tools and machines cost nothing.
  EXPECT_EQ(coutComposant(equipement("perceuse", "grue"), cat.materiaux, p), 0);
}

TEST(Composants, QuantiteEffective) {
  // Bulking multiplies a material's quantity by 1.3: 2 × 1.3 = 2.6.
  EXPECT_NEAR(quantiteEffective(materiau("x", 2), "m3f"), 2.6, 1e-12);
  EXPECT_EQ(quantiteEffective(materiau("x", 2), "m3"), 2);
  EXPECT_EQ(quantiteEffective(equipement(_, _, 2), "m3f"), 2);
}

TEST(Composants, NouveauComposant) {
  const Composant engin = nouveauComposant(TypeComposant::engin);
  EXPECT_EQ(engin.nom, "Engin / véhicule");
  EXPECT_EQ(engin.unite, "rotation");
  EXPECT_EQ(engin.materiel_role, RoleMateriel::location);
  const Composant mo = nouveauComposant(TypeComposant::main_oeuvre);
  EXPECT_EQ(mo.nom, "Main d’œuvre");
  EXPECT_EQ(mo.unite, "h");
  EXPECT_EQ(mo.effectif_travailleurs, 1);
  const Composant materiel = nouveauComposant(TypeComposant::materiel);
  EXPECT_EQ(materiel.nom, "Matériel");
  EXPECT_EQ(materiel.materiel_role, RoleMateriel::autre);
  const Composant mat = nouveauComposant(TypeComposant::materiau);
  EXPECT_EQ(mat.nom, "");
  EXPECT_EQ(mat.unite, "u");
  EXPECT_FALSE(mat.materiel_role);
  for (const auto& c : {engin, mo, materiel, mat}) {
    EXPECT_EQ(c.quantite, 1);
    // ASSERT rather than EXPECT, since the next line dereferences localId.
    ASSERT_TRUE(c.localId);
    EXPECT_EQ(c.localId->size(), 36u);
  }
  // Two new components must not share an id.
  EXPECT_NE(engin.localId, mo.localId);
}

TEST(Ouvrages, SommesEtDecomposition) {
  const Catalogue cat;
  Parametres p;
  // Material 2 × 1.3 × 11.88 = 30.888, labour 2 × 35 = 70 and tool 0.1 × 250 = 25, together
  // 125.888.
  const Ouvrage mur =
      ouvrage("mur", "M³  Foisonné", {materiau("ciment", 2), mainOeuvre(2), equipement("perceuse", _, 0.1)});
  // The context has no unit here, so the package's own unit decides the bulking.
  const SommesParPoste s = sommesParPoste(mur, cat.materiaux, p, cat.contexte());
  EXPECT_NEAR(s.matieres, 2.6 * 11.88, 1e-9);
  EXPECT_EQ(s.mainOeuvre, 70);
  EXPECT_EQ(s.materiel, 25);

  // The line's unit replaces the package's for bulking.
  EXPECT_NEAR(sommesParPoste(mur, cat.materiaux, p, cat.contexte("m2")).matieres, 23.76, 1e-9);
  // The reverse case: the package is in plain m3 and the line's unit brings the bulking.
  Ouvrage murM3 = mur;
  murM3.unite = "m3";
  EXPECT_NEAR(sommesParPoste(murM3, cat.materiaux, p, cat.contexte("m3 foisonné")).matieres, 2.6 * 11.88,
              1e-9);

  const PrixDecompose d = prixDecomposeOuvrage(mur, cat.materiaux, p, _, cat.contexte());
  EXPECT_DOUBLE_EQ(d.cout_matieres_ht, 30.89);  // 30.888
  EXPECT_DOUBLE_EQ(d.debourse_sec, 125.89);     // rounded once, from the unrounded sum 125.888
  EXPECT_DOUBLE_EQ(d.prix_vente_ht, 174.83);    // 125.888 × 1.3888 = 174.8332…
  EXPECT_EQ(d.cout_sous_traitance_ht, 0);

  // An empty package has a direct cost of 0, so K reads 0 instead of a ratio.
  const PrixDecompose vide = prixDecomposeOuvrage(ouvrage("vide", "u", {}), cat.materiaux, p);
  EXPECT_EQ(vide.debourse_sec, 0);
  EXPECT_EQ(vide.coefficient_k, 0);
}

TEST(Ouvrages, SurchargesEnCouches) {
  // Labour needs no catalogue, so an empty index will do.
  const IndexMateriaux aucun;
  Parametres p;
  // 100 / 35 hours at the default rate of 35 make a direct cost of 100.
  Ouvrage o = ouvrage("o", "u", {mainOeuvre(100.0 / 35)});
  o.pricing = marge(0, _, _, 20);
  const PrixDecompose parOuvrage = prixDecomposeOuvrage(o, aucun, p);
  EXPECT_EQ(parOuvrage.frais_chantier_pct, 0);
  EXPECT_EQ(parOuvrage.frais_operation_pct, 4);
  EXPECT_EQ(parOuvrage.benefice_aleas_pct, 20);
  // Each rate is taken from the line, else from the package, else from the settings; an absent one
  // passes to the next level.
  const PrixDecompose parLigne = prixDecomposeOuvrage(o, aucun, p, marge(_, 0, _, 5));
  EXPECT_EQ(parLigne.frais_chantier_pct, 0);   // from the package
  EXPECT_EQ(parLigne.frais_operation_pct, 0);  // from the line
  EXPECT_EQ(parLigne.benefice_aleas_pct, 5);   // the line wins
  EXPECT_DOUBLE_EQ(debourseSecOuvrage(o, aucun, p), 100);
  EXPECT_DOUBLE_EQ(prixVenteOuvrage(o, aucun, p), 134.4);  // (100 + 0 + 12) × 1.2
}

TEST(Ouvrages, Heures) {
  // 3 h × 2 workers + 1.5 h = 7.5. The material's 9 is not hours, and the bulked unit leaves time
  // unchanged.
  EXPECT_EQ(heuresMainOeuvreOuvrage(
                ouvrage("o", "m3 foisonné", {mainOeuvre(3, 2), mainOeuvre(1.5), materiau("x", 9)})),
            7.5);
  EXPECT_EQ(heuresMainOeuvreOuvrage(Ouvrage{}), 0);
}

}  // namespace
}  // namespace merovak::pricing
