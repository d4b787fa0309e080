#include "app/documents/modele_devis.hpp"

#include <gtest/gtest.h>

#include "tests/app/documents/exemples.hpp"

namespace merovak::documents {
namespace {

using namespace test;

TEST(ModelePdfDevis, EntrepriseEtIdentifiants) {
  Parametres p;
  EXPECT_EQ(modelePdfDevis(Devis{}, p).entreprise.nom, "Votre entreprise");
  EXPECT_TRUE(modelePdfDevis(Devis{}, p).entreprise.lignesAdresse.empty());

  p.nom_entreprise = "Durand Bâtiment";
  p.adresse = "3 rue des Lilas, 35000 Rennes";
  p.email = "contact@durand.fr";
  EXPECT_EQ(modelePdfDevis(Devis{}, p).entreprise.lignesAdresse,
            (std::vector<std::string>{"3 rue des Lilas, 35000 Rennes", "contact@durand.fr"}));

  p.forme_juridique = "SARL";
  p.capital_social = "10 000 €";
  p.siret = "123 456 789 00012";
  p.code_ape = "4399C";
  p.tva_intracom = "";
  p.assurance_decennale = "MAAF n° 42";
  const auto m = modelePdfDevis(Devis{}, p);
  EXPECT_EQ(m.entreprise.nom, "Durand Bâtiment");
  EXPECT_EQ(m.entreprise.lignesAdresse,
            (std::vector<std::string>{"3 rue des Lilas, 35000 Rennes", "contact@durand.fr",
                                      "SARL · Capital 10 000 € · SIRET 123 456 789 00012 · APE 4399C",
                                      "Assurance décennale : MAAF n° 42"}));
}

TEST(ModelePdfDevis, ClientChantierEtMeta) {
  Devis d = devisRemise();
  auto m = modelePdfDevis(d, Parametres{});
  EXPECT_EQ(m.client.nom, "—");
  EXPECT_EQ(m.client.adresse, "");
  EXPECT_EQ(m.meta.numero, "DEV-2026-0042");
  EXPECT_EQ(m.meta.validiteJours, 30);
  EXPECT_EQ(m.chantier, "Rénovation cuisine – Mme Dupré");

  Client c;
  c.nom = "Mme Dupré";
  c.adresse = "8 place du Marché";
  d.client_snapshot = c;
  m = modelePdfDevis(d, Parametres{});
  EXPECT_EQ(m.client.nom, "Mme Dupré");
  EXPECT_EQ(m.client.adresse, "8 place du Marché");
}

TEST(ModelePdfDevis, DateCourte) {
  // Noon UTC is the same calendar day in every time zone from −11 to +11.
  EXPECT_EQ(dateCourteFr(1767268800000), "01/01/2026");
  EXPECT_EQ(dateCourteFr(1709208000000), "29/02/2024");
}

TEST(ModelePdfDevis, LignesChiffreesSeulesDansLOrdre) {
  Devis d;
  LigneDevis lot;
  lot.id = "lot";
  lot.type_ligne = TypeLigne::section;
  lot.designation = "Lot 1";
  LigneDevis groupe = lignePrix("groupe", 2, 100, 3);
  groupe.ligne_parent_id = "lot";
  LigneDevis phase = lignePrix("phase", 1, 40, 1);
  phase.ligne_parent_id = "groupe";
  LigneDevis vide = lignePrix("vide", 2.5, 10, 2);
  vide.designation = "";
  vide.unite = "";
  d.lignes = {lot, groupe, phase, vide};

  const auto m = modelePdfDevis(d, Parametres{});
  EXPECT_EQ(m.lignes, (std::vector<LignePdfDevis>{{"—", 2.5, "u", 10, 25}, {"Prestation groupe", 2, "m2", 100, 200}}));
}

TEST(ModelePdfDevis, PrixUnitaireClient) {
  Devis d;
  LigneDevis l;
  l.prix_unitaire_ht = 50;  // direct cost only: 50 × 1.39 with the default percentages
  EXPECT_EQ(prixUnitaireClient(l, d, Parametres{}), 69.5);

  l.prix_decompose = PrixDecompose{};
  l.prix_decompose->prix_vente_ht = 12.345;
  EXPECT_EQ(prixUnitaireClient(l, d, Parametres{}), 12.35);

  l.prix_decompose->prix_vente_ht = 0;
  d.pricing = ParametresMarge{0, 0, 0, 0};
  EXPECT_EQ(prixUnitaireClient(l, d, Parametres{}), 50);

  l.prix_unitaire_ht = 0;
  EXPECT_EQ(prixUnitaireClient(l, d, Parametres{}), 0);
}

TEST(ModelePdfDevis, TotauxAvecRemise) {
  const auto m = modelePdfDevis(devisRemise(), Parametres{});
  EXPECT_EQ(m.totaux.remisePct, 10);
  EXPECT_EQ(m.totaux.remiseMontant, 100);
  EXPECT_EQ(m.totaux.totalHt, 900);
  EXPECT_EQ(m.totaux.tvaPct, 20);
  EXPECT_EQ(m.totaux.tvaMontant, 180);
  EXPECT_EQ(m.totaux.totalTtc, 1080);

  Devis sansRemise = devisRemise();
  sansRemise.remise_globale_pct = 0;
  sansRemise.tva_pct.reset();
  const auto n = modelePdfDevis(sansRemise, Parametres{});
  EXPECT_EQ(n.totaux.remiseMontant, 0);
  EXPECT_EQ(n.totaux.tvaPct, 10);  // the settings' default rate
}

TEST(ModelePdfDevis, MentionsConditionsIban) {
  Parametres p;
  auto m = modelePdfDevis(Devis{}, p);
  ASSERT_EQ(m.mentionsLegales.size(), 2u);
  EXPECT_EQ(m.mentionsLegales[0],
            "Devis valable jusqu’à signature. Toute commande implique l’acceptation des conditions de paiement.");
  EXPECT_EQ(m.mentionsLegales[1],
            "Document généré à titre d’offre commerciale. L’émetteur reste responsable du chiffrage.");
  EXPECT_EQ(m.iban, "");
  EXPECT_TRUE(m.zoneSignature);

  p.mentions_legales_pdf = "  Médiateur : CM2C.\n ";
  p.conditions_paiement = "30 % à la commande";
  p.iban = "FR76 3000 6000 0112 3456 7890 189";
  m = modelePdfDevis(Devis{}, p);
  ASSERT_EQ(m.mentionsLegales.size(), 3u);
  EXPECT_EQ(m.mentionsLegales[1], "Médiateur : CM2C.");
  EXPECT_EQ(m.conditionsPaiement, "30 % à la commande");
  EXPECT_EQ(m.iban, "FR76 3000 6000 0112 3456 7890 189");

  p.mentions_legales_pdf = "   ";
  EXPECT_EQ(modelePdfDevis(Devis{}, p).mentionsLegales.size(), 2u);
}

}  // namespace
}  // namespace merovak::documents
