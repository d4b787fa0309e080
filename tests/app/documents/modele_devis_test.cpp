/*
 * Builds quotes and settings in memory and compares the fields of the model that modelePdfDevis
 * returns for them; no PDF is read back here. The tests cover the company block, client, dates,
 * unit prices, line order, lots, totals and legal notices. Several build on the defaults of an
 * empty Parametres, such as a 10 % VAT rate and the percentages that turn a direct cost into 1.39
 * times its value, so a change of those defaults moves the expected numbers. The fixtures
 * lignePrix and devisRemise supply lines whose price is already decomposed.
 */
#include "app/documents/modele_devis.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/app/documents/exemples.hpp"

namespace merovak::documents {
namespace {

using namespace test;

// The same settings object is filled in step by step, so each expectation includes what the
// earlier steps set. Address and e-mail take a line each, the identifiers share one line joined by
// " · ", and the insurance comes last on its own.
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
  // An empty identifier must leave neither its label nor a stray separator: the expected line ends
  // at the APE code.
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
  // Without a client snapshot the name falls back to a dash while the address stays empty.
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
  // A leap day, which a conversion with a wrong month table would turn into 1 March.
  EXPECT_EQ(dateCourteFr(1709208000000), "29/02/2024");
}

// A line is kept when it carries a price of its own: the section goes, and so does "phase", whose
// parent is itself a priced line. The other two follow their ordre, not their place in the vector,
// so "vide" (2) comes before "groupe" (3).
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
  // An empty designation prints as a dash and an empty unit as "u"; the line still counts, for 2.5
  // × 10 = 25.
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

  // A selling price in the decomposition takes precedence over the direct cost, and is rounded to
  // the cent: 12.345 gives 12.35.
  l.prix_decompose = PrixDecompose{};
  l.prix_decompose->prix_vente_ht = 12.345;
  EXPECT_EQ(prixUnitaireClient(l, d, Parametres{}), 12.35);

  // A zero selling price counts as absent, so the price is derived again from the direct cost of
  // 50. The quote's own percentages, all zero, now replace the defaults, which gives 50 and not
  // 69.5.
  l.prix_decompose->prix_vente_ht = 0;
  d.pricing = ParametresMarge{0, 0, 0, 0};
  EXPECT_EQ(prixUnitaireClient(l, d, Parametres{}), 50);

  l.prix_unitaire_ht = 0;
  EXPECT_EQ(prixUnitaireClient(l, d, Parametres{}), 0);
}

// The discount comes off before VAT: 1000 less 10 % is 900, VAT at 20 % on 900 is 180, and the
// total is 1080.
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
  // An unset rate differs from a rate of zero: unset falls back to the settings.
  sansRemise.tva_pct.reset();
  const auto n = modelePdfDevis(sansRemise, Parametres{});
  EXPECT_EQ(n.totaux.remiseMontant, 0);
  EXPECT_EQ(n.totaux.tvaPct, 10);  // the settings' default rate
}

TEST(ModelePdfDevis, MentionsConditionsIban) {
  Parametres p;
  auto m = modelePdfDevis(Devis{}, p);
  ASSERT_EQ(m.mentionsLegales.size(), 2u);
  // Thirty days' validity is printed in the header: the footer does not contradict it.
  EXPECT_EQ(m.mentionsLegales[0], "Toute commande implique l’acceptation des conditions de paiement.");
  // Zero days means no printed validity, and only then does the notice say that the quote holds
  // until signature.
  Devis sansValidite;
  sansValidite.validite_jours = 0;
  EXPECT_EQ(modelePdfDevis(sansValidite, p).mentionsLegales[0],
            "Devis valable jusqu’à signature. Toute commande implique l’acceptation des conditions de paiement.");
  EXPECT_EQ(m.mentionsLegales[1],
            "Document généré à titre d’offre commerciale. L’émetteur reste responsable du chiffrage.");
  EXPECT_EQ(m.iban, "");
  EXPECT_TRUE(m.zoneSignature);

  // The custom notice is trimmed, newline included, and goes between the two fixed ones, hence
  // index 1.
  p.mentions_legales_pdf = "  Médiateur : CM2C.\n ";
  p.conditions_paiement = "30 % à la commande";
  p.iban = "FR76 3000 6000 0112 3456 7890 189";
  m = modelePdfDevis(Devis{}, p);
  ASSERT_EQ(m.mentionsLegales.size(), 3u);
  EXPECT_EQ(m.mentionsLegales[1], "Médiateur : CM2C.");
  EXPECT_EQ(m.conditionsPaiement, "30 % à la commande");
  EXPECT_EQ(m.iban, "FR76 3000 6000 0112 3456 7890 189");

  // Blank text counts as no notice, so no empty paragraph is added.
  p.mentions_legales_pdf = "   ";
  EXPECT_EQ(modelePdfDevis(Devis{}, p).mentionsLegales.size(), 2u);
}


// An identifier typed with its own label is not labelled twice.
TEST(ModelePdfDevis, IdentifiantDejaNomme) {
  // The two identifiers as typed in the settings, and the joined line expected from them.
  struct Cas {
    const char* rcs;
    const char* tva;
    const char* attendu;
  };
  const Cas cas[] = {
      {"Lyon B 123", "FR12345", "SIRET 1 · RCS Lyon B 123 · TVA FR12345"},
      {"RCS Lyon B 123", "TVA FR12345", "SIRET 1 · RCS Lyon B 123 · TVA FR12345"},
      {"rcs Lyon", "tva: FR1", "SIRET 1 · rcs Lyon · tva: FR1"},
      {"RCSLyon", "TVAFR1", "SIRET 1 · RCS RCSLyon · TVA TVAFR1"},  // a longer word is not the label
  };
  // The label is recognised whatever its case, but only as a whole word: "rcs Lyon" stays as
  // typed, while "RCSLyon" still receives its label. With no insurance set, the identifiers are
  // the last address line, which is why back() finds them.
  for (const auto& c : cas) {
    Parametres p;
    p.siret = "1";
    p.numero_rcs = c.rcs;
    p.tva_intracom = c.tva;
    EXPECT_EQ(modelePdfDevis(Devis{}, p).entreprise.lignesAdresse.back(), c.attendu) << c.rcs;
  }
}

// The printed lines add up to the total before discount, lot by lot; the cents the lines' own
// roundings leave go on the last line of the largest lot; a measured quantity prints to the hundredth.
TEST(ModelePdfDevis, LotsEtLignesQuiSAdditionnent) {
  // There is no decomposition here, so the unit price is derived and rounded before it is
  // multiplied: 10.01 × 1.39 = 13.9139 prints as 13.91, and three of them make 41.73.
  auto ligneDs = [](const char* id, double quantite, double ds, std::int64_t ordre, const char* parent) {
    LigneDevis l;
    l.id = id;
    l.designation = std::string("Ligne ") + id;
    l.type_ligne = TypeLigne::prestation;
    l.quantite = quantite;
    l.unite = "m2";
    l.prix_unitaire_ht = ds;  // direct cost: 1.39 with the default percentages
    l.ordre = ordre;
    l.ligne_parent_id = parent;
    return l;
  };
  auto lot = [](const char* id, const char* nom, std::int64_t ordre) {
    LigneDevis l;
    l.id = id;
    l.designation = nom;
    l.type_ligne = TypeLigne::section;
    l.ordre = ordre;
    return l;
  };
  Devis d;
  d.remise_globale_pct = 5;
  // The flag marks the quantity as measured: 20.0414 prints as 20.04, and the line total has to
  // follow the printed figure, 13.90 × 20.04 = 278.56 once rounded.
  LigneDevis mesuree = ligneDs("a2", 20.0414, 10, 2, "A");
  mesuree.quantite_pilotee_par_plan = true;
  d.lignes = {lot("A", "Sols", 0), ligneDs("a1", 3, 10.01, 1, "A"), mesuree, lot("B", "Peinture", 3),
              ligneDs("b1", 1, 7.77, 4, "B"), ligneDs("b2", 7, 0.33, 5, "B")};
  const auto m = modelePdfDevis(d, Parametres{});
  ASSERT_EQ(m.lignes.size(), 4u);
  EXPECT_DOUBLE_EQ(m.lignes[1].quantite, 20.04);
  // Every line is its unit price × printed quantity, but the last of the largest lot ("Sols"), which
  // carries the few cents left between the lines and the whole quote's total.
  auto produit = [](const LignePdfDevis& l) { return std::round(l.puHt * l.quantite * 100) / 100; };
  for (std::size_t k : {0u, 2u, 3u}) EXPECT_NEAR(m.lignes[k].totalHt, produit(m.lignes[k]), 1e-9) << k;
  const double ecart = m.lignes[1].totalHt - produit(m.lignes[1]);
  // Without this check the test could pass on figures that happen to add up exactly, and prove
  // nothing about where the cents go.
  EXPECT_NE(ecart, 0) << "the fixture leaves a rounding difference";
  EXPECT_LT(std::abs(ecart), 0.5);
  ASSERT_EQ(m.lots.size(), 2u);
  EXPECT_EQ(m.lots[0].titre, "Sols");
  EXPECT_EQ(m.lots[1].titre, "Peinture");
  // debut and fin index into m.lignes and fin is exclusive, so one lot ends where the next begins.
  EXPECT_EQ(std::make_pair(m.lots[0].debut, m.lots[0].fin), std::make_pair(std::size_t{0}, std::size_t{2}));
  EXPECT_EQ(std::make_pair(m.lots[1].debut, m.lots[1].fin), std::make_pair(std::size_t{2}, std::size_t{4}));
  EXPECT_NEAR(m.lots[0].sousTotalHt, m.lignes[0].totalHt + m.lignes[1].totalHt, 1e-9);
  EXPECT_NEAR(m.lots[1].sousTotalHt, m.lignes[2].totalHt + m.lignes[3].totalHt, 1e-9);
  double somme = 0;
  for (const auto& l : m.lignes) somme += l.totalHt;
  EXPECT_NEAR(somme, m.totaux.totalHtAvantRemise, 1e-9);
  // The discount and the net total are rounded amounts too, and must still add back to the gross
  // total.
  EXPECT_NEAR(m.totaux.remiseMontant + m.totaux.totalHt, m.totaux.totalHtAvantRemise, 1e-9);
}

}  // namespace
}  // namespace merovak::documents
