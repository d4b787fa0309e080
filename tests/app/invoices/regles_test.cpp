// Billing rules on a two-rate quote: 1 000 € HT at 10 % and 500 € HT at 20 % (1 700 € TTC).
#include "app/invoices/regles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/core/erreurs.hpp"

namespace merovak::invoices {
namespace {

Contexte contexte() {
  Contexte c;
  c.devis.id = "d1";
  c.devis.numero = "DEV-2026-0001";
  c.devis.statut = StatutDevis::accepte;
  c.base = {{"l1", "Maçonnerie", "m²", 40, 25, 10, 1000}, {"l2", "Électricité", "u", 5, 100, 20, 500}};
  return c;
}

// As the store would after issue: numbered and frozen.
Facture emise(Facture f, const std::string& id) {
  // Later invoices refer back to this id, as "a1" in facture_deduite_id or "s1" in
  // facture_corrigee_id, so two invoices of one scenario need different ids.
  f.id = id;
  f.numero = "FA-2026-" + id;
  f.statut = StatutFacture::emise;
  return f;
}

// The member pointer picks the field to add up. Rounding to the cent at the end removes binary
// drift from the additions, which lets callers compare with EXPECT_EQ.
double somme(const std::vector<Facture>& fs, double Facture::*champ) {
  double s = 0;
  for (const auto& f : fs) s += f.*champ;
  return std::round(s * 100) / 100;
}

// An empty result means nothing was thrown, so a case expecting a message fails when the rule
// accepts the input. Only Erreur is caught; another exception type would escape and fail the test.
std::string messageDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const Erreur& e) {
    return e.what();
  }
  return "";
}

TEST(Acompte, SeRepartitSurLesTauxAuProrataDesBasesEtTombeJusteAuCentime) {
  struct Cas {
    std::optional<double> pct, ttc;
    double attendu;
  };
  for (const auto& cas : {Cas{30, {}, 510}, Cas{{}, 100, 100}, Cas{{}, 333.33, 333.33}, Cas{100, {}, 1700}}) {
    SCOPED_TRACE(cas.attendu);
    const auto f = acompte(contexte(), cas.pct, cas.ttc);
    EXPECT_EQ(f.type, TypeFacture::acompte);
    // ASSERT rather than EXPECT, because the indexed reads below need both rates to be present.
    ASSERT_EQ(f.totaux_tva.size(), 2u);
    // The tolerance is under one cent. For 333.33, rounding each share alone gives bases 196.08
    // and 98.04 with 19.61 of VAT each, which makes 333.34 and would fail. The looser 0.011 on the
    // base leaves room for the cent that has to move.
    EXPECT_NEAR(f.total_ttc, cas.attendu, 0.0051);
    // The deposit's bases keep the quote's: 1 000 of the quote's 1 700 € TTC at 10 %.
    EXPECT_NEAR(f.totaux_tva[0].base_ht, cas.attendu * 1000 / 1700, 0.011);
    EXPECT_EQ(f.net_a_payer, f.total_ttc);
  }
  const auto f = acompte(contexte(), 30, {});
  EXPECT_EQ(f.totaux_tva[0].base_ht, 300);  // 330 € TTC at 10 %
  EXPECT_EQ(f.totaux_tva[1].base_ht, 150);  // 180 € TTC at 20 %
  // The whole quote as a deposit is the quote itself.
  EXPECT_EQ(acompte(contexte(), 100, {}).totaux_tva, totauxDevis(contexte()));
}

TEST(Acompte, LesDemandesImpossiblesSontRefusees) {
  struct Cas {
    std::optional<double> pct, ttc;
    std::string message;
  };
  // The percentage range excludes 0 but includes 100, which the previous test accepts. 1700.01 is
  // one cent above the quote, and giving both values or neither leads to the same refusal.
  for (const auto& cas : {
           Cas{0, {}, "Le pourcentage de l'acompte doit être compris entre 0 et 100 %."},
           Cas{120, {}, "Le pourcentage de l'acompte doit être compris entre 0 et 100 %."},
           Cas{{}, 1700.01, "L'acompte (1700,01 €) dépasse le total TTC du devis (1700,00 €)."},
           Cas{30, 100, "Indiquez soit le pourcentage de l'acompte, soit son montant TTC."},
           Cas{{}, {}, "Indiquez soit le pourcentage de l'acompte, soit son montant TTC."},
       })
    EXPECT_EQ(messageDe([&] { acompte(contexte(), cas.pct, cas.ttc); }), cas.message);
  // A second deposit counts the first.
  auto c = contexte();
  // 50 % of 1 700 is 850, so 850 remains. The 900 asked for next would fit the whole quote but not
  // that remainder, hence the different message.
  c.factures.push_back(emise(acompte(c, 50, {}), "a1"));
  EXPECT_EQ(messageDe([&] { acompte(c, {}, 900); }), "L'acompte (900,00 €) dépasse le reste à facturer du devis (850,00 €).");
}

// Deposit 30 %, statements at 40 %, 70 %, 90 % (deposit deducted pro rata), then the final invoice.
TEST(Situations, TroisSituationsPuisLeSoldeFontExactementLeDevis) {
  auto c = contexte();
  c.retenue_garantie_pct = 5;
  std::vector<Facture> toutes;
  // Stores the issued invoice and refreshes the context, so the next call works from everything
  // billed so far. Without the refresh, a statement would bill earlier progress again.
  auto garder = [&](Facture f, const std::string& id) {
    toutes.push_back(emise(std::move(f), id));
    c.factures = toutes;
  };
  garder(acompte(c, 30, {}), "a1");
  struct Etape {
    // Progress reached since the start of the works, in percent, not the share done in this
    // period.
    double l1, l2;
    double travauxHt;  // works billed by this statement
  };
  int n = 1;
  // Works are the difference from the previous step: 40 % of 1 000 + 40 % of 500 = 600, then 30 %
  // of 1 000 = 300, then 20 % of 1 000 + 60 % of 500 = 500.
  for (const auto& e : {Etape{40, 40, 600}, Etape{70, 40, 300}, Etape{90, 100, 500}}) {
    SCOPED_TRACE(n);
    auto s = situation(c, {{"l1", e.l1}, {"l2", e.l2}});
    // Numbering starts at 1 although the deposit was issued before, so deposits do not count as
    // statements. The increment happens here, which means statement 1 is stored below under the id
    // "s2".
    EXPECT_EQ(s.numero_situation, n++);
    double travaux = 0, deduit = 0;
    // Two kinds of line share the invoice: works point to a quote line, deductions point to the
    // deposit and carry a negative amount. Summing them apart checks each against its own rule.
    for (const auto& l : s.lignes) {
      if (l.ligne_devis_id) travaux += l.montant_ht;
      if (l.facture_deduite_id) {
        EXPECT_EQ(*l.facture_deduite_id, "a1");
        EXPECT_LT(l.montant_ht, 0);
        deduit += l.montant_ht;
      }
    }
    EXPECT_NEAR(travaux, e.travauxHt, 0.001);
    EXPECT_LT(deduit, 0);
    EXPECT_EQ(s.factures_deduites, std::vector<std::string>{"a1"});
    // Retention: 5 % of the works incl. VAT, off the net to pay, not off the VAT base.
    EXPECT_GT(s.retenue_garantie, 0);
    EXPECT_NEAR(s.net_a_payer, s.total_ttc - s.retenue_garantie, 0.001);
    EXPECT_NEAR(s.total_ht, travaux + deduit, 0.001);
    garder(s, "s" + std::to_string(n));
  }
  // Line l1 stands at 90 % and l2 at 100 %, so 100 € of works are left to bill, less what remains
  // of the deposit.
  const auto f = solde(c);
  EXPECT_EQ(f.type, TypeFacture::solde);
  for (const auto& l : f.lignes)
    if (l.ligne_devis_id) {
      // Works lines on the final invoice show the progress reached, not the last 10 points.
      EXPECT_EQ(l.avancement_pct, 100);
    }
  garder(f, "f");
  // Deductions cancel the deposit: the invoices add up to the quote, excl. and incl. VAT.
  EXPECT_EQ(somme(toutes, &Facture::total_ht), 1500);
  EXPECT_EQ(somme(toutes, &Facture::total_ttc), 1700);
  EXPECT_EQ(prixFactureHt(toutes), 1500);
  // The refusal depends on the final invoice having been stored in c.factures by garder() above.
  EXPECT_EQ(messageDe([&] { solde(c); }), "Le devis est déjà soldé.");
}

TEST(Situations, UnAvancementImpossibleEstRefuse) {
  auto c = contexte();
  // Line l2 is left out of the map, which is accepted. The statement leaves l1 at 40 %, the floor
  // for the cases below.
  c.factures.push_back(emise(situation(c, {{"l1", 40}}), "s1"));
  struct Cas {
    std::map<std::string, double> avancements;
    std::string message;
  };
  // Going back to 30 % is refused as a decrease, while repeating 40 % passes that check and is
  // refused because no line moves.
  for (const auto& cas : {
           Cas{{{"l1", 101}}, "L'avancement de la ligne « Maçonnerie » doit être compris entre 0 et 100 %."},
           Cas{{{"l2", -5}}, "L'avancement de la ligne « Électricité » doit être compris entre 0 et 100 %."},
           Cas{{{"l1", 30}},
               "L'avancement de la ligne « Maçonnerie » (30 %) ne peut pas être inférieur à celui de la situation "
               "précédente (40 %)."},
           Cas{{{"l1", 40}}, "La situation ne fait avancer aucune ligne du devis."},
           Cas{{{"zz", 10}}, "Ligne de devis inconnue dans les avancements : zz."},
       })
    EXPECT_EQ(messageDe([&] { situation(c, cas.avancements); }), cas.message);
  // Set only after the table, so the cases above meet their own refusals. The 50 % asked for next
  // is valid progress, which leaves the rate above 5 % as the sole reason to refuse.
  c.retenue_garantie_pct = 6;
  EXPECT_EQ(messageDe([&] { situation(c, {{"l1", 50}}); }), "La retenue de garantie doit être comprise entre 0 et 5 %.");
}

TEST(Situations, LaDeductionTotaleRetireToutLAcompteDesLaPremiere) {
  auto c = contexte();
  c.factures.push_back(emise(acompte(c, 30, {}), "a1"));
  // The mode is passed explicitly here; the other calls use the default. The deposit's 450 € HT
  // comes off in one go, leaving 1 050.
  const auto s = situation(c, {{"l1", 100}, {"l2", 100}}, DeductionAcomptes::totale);
  EXPECT_NEAR(s.total_ht, 1500 - (300 + 150), 0.001);
  // The next invoice deducts nothing more.
  c.factures.push_back(emise(s, "s1"));
  for (const auto& l : solde(c).lignes) {
    EXPECT_FALSE(l.facture_deduite_id);
  }
}

TEST(Avoir, PartielOuTotalSansJamaisDepasserLaFacture) {
  auto c = contexte();
  const auto s = emise(situation(c, {{"l1", 50}, {"l2", 100}}), "s1");  // 500 @10 %, 500 @20 %
  // The credit names a line and an amount excluding VAT; the line's own 10 % rate then makes 100
  // into 110.
  const auto partiel = avoir(s, {}, "Erreur de métré", std::vector<LigneAvoir>{{"l1", 100}});
  EXPECT_EQ(partiel.type, TypeFacture::avoir);
  EXPECT_EQ(partiel.facture_corrigee_id, "s1");
  EXPECT_EQ(partiel.total_ht, 100);
  EXPECT_EQ(partiel.total_ttc, 110);
  const std::vector<Facture> avoirs{emise(partiel, "v1")};
  struct Cas {
    std::optional<std::vector<LigneAvoir>> lignes;
    std::string motif, message;
  };
  // Line l1 was billed 500 and v1 already credited 100, so 400 is left and 400.01 is one cent too
  // much. A reason made of a single space counts as missing.
  for (const auto& cas : {
           Cas{std::vector<LigneAvoir>{{"l1", 400.01}}, "x",
               "L'avoir dépasse le montant de la facture : la ligne « Maçonnerie » n'a plus que 400,00 € HT à "
               "créditer."},
           Cas{std::vector<LigneAvoir>{{"l9", 1}}, "x", "Ligne de facture inconnue : l9."},
           Cas{std::vector<LigneAvoir>{{"l1", -1}}, "x", "Le montant à créditer doit être positif."},
           Cas{std::nullopt, " ", "Indiquez le motif de l'avoir."},
       })
    EXPECT_EQ(messageDe([&] { avoir(s, avoirs, cas.motif, cas.lignes); }), cas.message);
  // The whole: what remains of every line.
  const auto reste = avoir(s, avoirs, "Annulation", std::nullopt);
  // 400 left on l1 plus the untouched 500 of l2.
  EXPECT_EQ(reste.total_ht, 900);
  EXPECT_EQ(messageDe([&] { avoir(s, {avoirs[0], emise(reste, "v2")}, "Encore", std::nullopt); }),
            "Cette facture est déjà entièrement annulée par avoir.");
  // A credit note stores a positive total, 100 here, so prixFactureHt() has to subtract it by
  // type: 1 000 - 100 = 900.
  EXPECT_EQ(prixFactureHt({s, avoirs[0]}), 900);
}

TEST(Autoliquidation, AucuneTvaNEstFacturee) {
  auto c = contexte();
  c.autoliquidation = true;
  // The context is not extended between the three calls, so each invoice is computed from an
  // unbilled quote.
  for (const auto& f : {acompte(c, 30, {}), situation(c, {{"l1", 50}}), solde(c)}) {
    EXPECT_EQ(f.total_tva, 0);
    EXPECT_EQ(f.total_ttc, f.total_ht);
    // The quote's 10 % and 20 % groups merge into a single one at rate 0.
    ASSERT_EQ(f.totaux_tva.size(), 1u);
    EXPECT_EQ(f.totaux_tva[0].taux, 0);
  }
  EXPECT_EQ(acompte(c, 30, {}).total_ttc, 450);  // 30 % of 1 500, nothing on top
}

TEST(Arrondis, LaTvaDUnTauxSeCalculeUneFoisSurLaSommeDesLignesArrondies) {
  // Three lines of 0.35 € at 10 %: 0.105 of VAT rounds to 0.11 on the base, not 3 × 0.04 line by line.
  Facture f;
  // The values are positional: quantity 1, price 0.35, rate 10, and last the line amount already
  // rounded to the cent.
  for (const char* id : {"a", "b", "c"}) f.lignes.push_back({id, {}, {}, "x", "u", 1, 0.35, 10, {}, {}, 0.35});
  calculerTotaux(f);
  EXPECT_EQ(f.total_ht, 1.05);
  EXPECT_EQ(f.total_tva, 0.11);
  EXPECT_EQ(f.total_ttc, 1.16);
}

TEST(Numerotation, SuitLaSerieDeLAnneeEtDuGenre) {
  // In the 2026 invoice series 0007 is the highest valid number. The others belong to another year
  // or prefix, and "00x8" is skipped as malformed.
  const std::vector<std::string> existants{"FA-2026-0007", "FA-2025-0012", "AV-2026-0003", "FA-2026-00x8",
                                           "DEV-2026-0099"};
  struct Cas {
    TypeFacture type;
    int annee;
    std::vector<std::string> existants;
    std::string attendu;
  };
  // Deposits, statements and final invoices share the FA series, while credit notes count in AV.
  // Four digits is a minimum width, so 9999 is followed by 10000.
  for (const auto& cas : {
           Cas{TypeFacture::acompte, 2026, {}, "FA-2026-0001"},
           Cas{TypeFacture::situation, 2026, existants, "FA-2026-0008"},
           Cas{TypeFacture::avoir, 2026, existants, "AV-2026-0004"},
           Cas{TypeFacture::solde, 2027, existants, "FA-2027-0001"},  // a new year starts again
           Cas{TypeFacture::solde, 2026, {"FA-2026-9999"}, "FA-2026-10000"},
       })
    EXPECT_EQ(prochainNumero(cas.type, cas.annee, cas.existants), cas.attendu);
}

TEST(MentionsObligatoires, UnChampManquantRefuseLEmissionEnLeNommant) {
  Parametres complet;
  complet.nom_entreprise = "Durand BTP";
  complet.siret = "12345678900011";
  complet.adresse = "1 rue Haute, 75001 Paris";
  complet.tva_intracom = "FR32123456789";
  complet.assurance_decennale = "MAAF n° 42";
  // Shows the full settings are accepted, so each refusal below comes from the one field emptied
  // in a fresh copy.
  EXPECT_EQ(entrepriseFacture(complet).siret, "12345678900011");
  struct Cas {
    std::function<void(Parametres&)> vider;
    std::string message;
  };
  // A blank, a cleared string, an unset optional and an empty string must all count as missing.
  for (const auto& cas : {
           Cas{[](Parametres& p) { p.siret = " "; }, "Renseignez le SIRET dans Paramètres avant d'émettre une facture."},
           Cas{[](Parametres& p) { p.nom_entreprise.clear(); },
               "Renseignez le nom de l'entreprise dans Paramètres avant d'émettre une facture."},
           Cas{[](Parametres& p) { p.tva_intracom.reset(); },
               "Renseignez le numéro de TVA intracommunautaire dans Paramètres avant d'émettre une facture."},
           Cas{[](Parametres& p) { p.assurance_decennale = ""; },
               "Renseignez l'assurance décennale dans Paramètres avant d'émettre une facture."},
       }) {
    auto p = complet;
    cas.vider(p);
    EXPECT_EQ(messageDe([&] { entrepriseFacture(p); }), cas.message);
  }
  Client syndic;
  syndic.nom = "Syndic Azur";
  syndic.type_client = TypeClient::syndic;
  EXPECT_EQ(messageDe([&] { exigerClientFacturable(syndic); }),
            "Renseignez le SIRET du client « Syndic Azur » avant d'émettre une facture.");
  // Only the client type changes: the same client without a SIRET is refused as a syndic and
  // accepted as a private individual.
  syndic.type_client = TypeClient::particulier;
  EXPECT_EQ(messageDe([&] { exigerClientFacturable(syndic); }), "");
}

TEST(TableauFactures, RetardsFiltresEtSommesSurLesFacturesGardees) {
  auto facture = [](std::string id, TypeFacture type, StatutFacture statut, double ttc, Horodatage echeance) {
    Facture f;
    f.id = std::move(id);
    f.type = type;
    f.statut = statut;
    f.total_ttc = f.net_a_payer = ttc;
    f.date_echeance = echeance;
    return f;
  };
  const Horodatage maintenant = 1'000'000;
  // Due one unit before now, hence late. The 30 paid below leaves 70 of its 100.
  auto enRetard = facture("a", TypeFacture::acompte, StatutFacture::emise, 100, maintenant - 1);
  enRetard.paiements.push_back({0, 30});
  // "d" credits 20 of "e": only 30 of "e" remains to be paid.
  auto avoirSurE = facture("d", TypeFacture::avoir, StatutFacture::emise, 20, 0);
  avoirSurE.facture_corrigee_id = "e";
  // "b" is past its due date but paid, so it is not late; "e" falls due one unit after now.
  const std::vector<Facture> toutes{enRetard, facture("b", TypeFacture::situation, StatutFacture::payee, 200, 0),
                                    facture("c", TypeFacture::solde, StatutFacture::brouillon, 400, 0), avoirSurE,
                                    facture("e", TypeFacture::solde, StatutFacture::emise, 50, maintenant + 1)};
  struct Cas {
    FiltresFactures filtres;
    std::vector<std::string> ids;
    double total, reste;
  };
  // Unfiltered, the draft "c" is listed but not summed and the credit note is subtracted: 100 +
  // 200 - 20 + 50 = 330. Left to collect is 70 on "a" plus 30 on "e". "b" owes nothing through its
  // status alone, having no payment recorded.
  for (const auto& cas : {Cas{{}, {"a", "b", "c", "d", "e"}, 330, 100},
                          Cas{{std::nullopt, true}, {"a"}, 100, 70},
                          Cas{{StatutFacture::payee, false}, {"b"}, 200, 0}}) {
    const auto t = tableauFactures(toutes, maintenant, cas.filtres);
    std::vector<std::string> ids;
    for (const auto& f : t.factures) ids.push_back(f.id);
    EXPECT_EQ(ids, cas.ids);
    EXPECT_EQ(t.total_facture_ttc, cas.total);
    EXPECT_EQ(t.reste_a_encaisser, cas.reste);
    // en_retard runs parallel to the listed invoices, and "a" is the only late one among the first
    // rows.
    EXPECT_EQ(t.en_retard.front(), ids.front() == "a");
  }
}

}  // namespace
}  // namespace merovak::invoices
