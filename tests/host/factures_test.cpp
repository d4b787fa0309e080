// The invoice commands through real HTTP: the whole chain of an accepted quote, then bad requests that
// answer a French error and store nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/host/hote_test_support.hpp"

namespace merovak::test {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// googletest builds a new fixture for each test, so each one starts on its own host holding the
// company settings and one accepted quote. That quote is 40 m² at 25, so 1000 before tax and 1100
// with the 10 % tax; the amounts expected below derive from these figures.
class FacturesHote : public ::testing::Test {
 protected:
  FacturesHote() {
    // The default percentages are zero here, as are those of the quote itself, so that totals stay
    // plain quantity times unit price.
    resultat("repo/parametres/save", {{"parametres",
                                         {{"id", 1},
                                          {"nom_entreprise", "Durand BTP"},
                                          {"siret", "12345678900011"},
                                          {"adresse", "1 rue Haute, 75001 Paris"},
                                          {"tva_intracom", "FR32123456789"},
                                          {"assurance_decennale", "MAAF n° 42"},
                                          {"frais_chantier_pct_defaut", 0},
                                          {"frais_operation_pct_defaut", 0},
                                          {"frais_generaux_pct_defaut", 0},
                                          {"benefice_aleas_pct_defaut", 0}}}});
    resultat("repo/projets/upsert",
             {{"devis",
                 {{"id", "d1"},
                  {"nom_chantier", "Maison Martin"},
                  {"statut", "accepte"},
                  {"pricing", {{"frais_chantier_pct", 0}, {"frais_operation_pct", 0}, {"frais_generaux_pct", 0},
                               {"benefice_aleas_pct", 0}}},
                  {"client_snapshot", {{"id", "c1"}, {"nom", "Élodie Martin"}, {"type_client", "particulier"}}},
                  {"lignes", json::array({{{"id", "l1"}, {"designation", "Maçonnerie"}, {"unite", "m²"}, {"quantite", 40},
                                           {"prix_unitaire_ht", 25}, {"tva", 10}, {"ordre", 1}}})}}}});
  }
  // For calls that must succeed. It uses EXPECT because an ASSERT cannot be used in a function
  // that returns a value: after a failure the test goes on, with null if the body has no result.
  json resultat(const std::string& nom, const json& args) {
    auto [statut, corps] = h.commande(nom, args);
    EXPECT_EQ(statut, 200) << nom << " " << corps.dump();
    return corps["result"];
  }
  // Takes the draft as returned by its creation but sends its id alone; the answer is the issued
  // invoice, number included.
  json emettre(const json& brouillon) { return resultat("factures/emettre", {{"id", brouillon["id"]}}); }
  HoteTest h;
};

TEST_F(FacturesHote, AcompteSituationSoldeEtLePdfFacturX) {
  // 30 % of the 1100 with tax gives the 330 checked below. A draft has no number yet: it gets one
  // when issued.
  const auto a = resultat("factures/creerDepuisDevis", {{"projetId", "d1"}, {"type", "acompte"}, {"pourcentage", 30}});
  EXPECT_FALSE(a.contains("numero"));
  EXPECT_EQ(a["statut"], "brouillon");
  EXPECT_EQ(a["total_ttc"], 330);
  const auto ae = emettre(a);
  // The year is left open so the test does not depend on the current date; the counter must start
  // at 0001 in a fresh store.
  EXPECT_THAT(ae["numero"].get<std::string>(), ::testing::MatchesRegex("FA-[0-9]{4}-0001"));
  // avancements maps a line id to its progress in percent: line l1 is 40 % done.
  const auto s = emettre(resultat("factures/creerDepuisDevis",
                                  {{"projetId", "d1"}, {"type", "situation"}, {"avancements", {{"l1", 40}}}}));
  for (const char* champ : {"numero", "type", "statut", "total_ht", "total_tva", "total_ttc", "retenue_garantie",
                            "net_a_payer", "lignes"})
    EXPECT_TRUE(s.contains(champ)) << champ;
  const auto f = emettre(resultat("factures/creerDepuisDevis", {{"projetId", "d1"}, {"type", "solde"}}));
  // Whatever split the three invoices use, together they must bill the quote exactly once, 1100
  // with tax. The tolerance absorbs the rounding of a sum of doubles.
  EXPECT_NEAR(ae["total_ttc"].get<double>() + s["total_ttc"].get<double>() + f["total_ttc"].get<double>(), 1100, 1e-9);
  const auto devis = resultat("repo/projets/get", {{"id", "d1"}});
  // Billing the balance moves the quote from accepte to facture, and its billed amount reaches the
  // full 1000 before tax.
  EXPECT_EQ(devis["statut"], "facture");
  EXPECT_EQ(devis["prix_facture_ht"], 1000);
  EXPECT_EQ(resultat("factures/list", {{"projetId", "d1"}}).size(), 3u);

  // Posted directly, since the PDF bytes and headers are needed and not a parsed JSON body.
  auto r = h.client().Post("/api/documents/facturePdf", h.entetesSession(), json{{"id", f["id"]}}.dump(),
                           "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/pdf");
  EXPECT_THAT(r->get_header_value("Content-Disposition"), HasSubstr("filename=\"" + f["numero"].get<std::string>() + ".pdf\""));
  // This key states how a file embedded in a PDF relates to the document, so finding it shows that
  // the invoice carries attached data.
  EXPECT_THAT(r->body, HasSubstr("/AFRelationship /Data"));

  EXPECT_EQ(h.commande("factures/modifier", {{"facture", {{"id", f["id"]}}}}).second["error"]["message"],
            "Facture émise : elle ne peut plus être modifiée. Établissez un avoir.");
  // The credit note takes 50 off line l1 of the progress invoice. The three opening braces are the
  // list, its one object and the first pair; with one level less, lignes would be an object.
  const auto av = emettre(resultat("factures/creerAvoir", {{"factureId", s["id"]}, {"motif", "Erreur de métré"},
                                                          {"lignes", {{{"ligneId", "l1"}, {"montantHt", 50}}}}}));
  EXPECT_EQ(av["type"], "avoir");
  // The credit note lowers what the quote counts as billed: 1000 - 50 = 950.
  EXPECT_EQ(resultat("repo/projets/get", {{"id", "d1"}})["prix_facture_ht"], 950);
  // 330 is the full total of the deposit invoice, so this single payment settles it.
  EXPECT_EQ(resultat("factures/enregistrerPaiement", {{"id", ae["id"]}, {"date", 1797000000000}, {"montant", 330}})["statut"],
            "payee");
}

TEST_F(FacturesHote, UneMauvaiseDemandeRepondEnFrancaisEtNeStockeRien) {
  // This issued invoice sets the limits used by the cases: 40 % bills 400 before tax, or 440 with
  // tax, and leaves 1100 - 440 = 660 to bill.
  const auto s = emettre(resultat("factures/creerDepuisDevis",
                                  {{"projetId", "d1"}, {"type", "situation"}, {"avancements", {{"l1", 40}}}}));
  struct Cas {
    std::string commande;
    json args;
    std::string message;
  };
  // Several cases sit just past a limit set above: progress of 30 is below the 40 already billed,
  // and a credit of 400.01 is one cent over the 400 of the line. The full message is compared,
  // amounts in French format included.
  for (const auto& cas : std::vector<Cas>{
           {"factures/creerDepuisDevis",
            {{"projetId", "d1"}, {"type", "situation"}, {"avancements", {{"l1", 120}}}},
            "L'avancement de la ligne « Maçonnerie » doit être compris entre 0 et 100 %."},
           {"factures/creerDepuisDevis",
            {{"projetId", "d1"}, {"type", "situation"}, {"avancements", {{"l1", 30}}}},
            "L'avancement de la ligne « Maçonnerie » (30 %) ne peut pas être inférieur à celui de la situation "
            "précédente (40 %)."},
           {"factures/creerDepuisDevis",
            {{"projetId", "d1"}, {"type", "acompte"}, {"montantTtc", 5000}},
            "L'acompte (5000,00 €) dépasse le reste à facturer du devis (660,00 €)."},
           {"factures/creerDepuisDevis",
            {{"projetId", "inconnu"}, {"type", "acompte"}, {"pourcentage", 30}},
            "Devis introuvable : la facture doit partir d'un devis existant."},
           {"factures/creerAvoir",
            {{"factureId", s["id"]}, {"motif", "x"}, {"lignes", {{{"ligneId", "l1"}, {"montantHt", 400.01}}}}},
            "L'avoir dépasse le montant de la facture : la ligne « Maçonnerie » n'a plus que 400,00 € HT à créditer."},
           {"factures/get", {{"id", "nulle"}}, "Facture introuvable."},
       }) {
    auto [statut, corps] = h.commande(cas.commande, cas.args);
    EXPECT_EQ(statut, 422) << cas.commande;
    EXPECT_EQ(corps["error"]["message"], cas.message);
  }
  // Listed without a filter, the store still holds the one invoice issued at the start, so no
  // refused request left a draft behind.
  EXPECT_EQ(resultat("factures/list", json::object()).size(), 1u);
  EXPECT_EQ(h.commande("repo/projets/delete", {{"id", "d1"}}).second["error"]["message"],
            "Ce devis a des factures émises : il ne peut pas être supprimé.");
}


TEST_F(FacturesHote, UnBrouillonDontLeDevisAChangeEstSignaleEtRefuse) {
  // The draft is made while the quote is worth 1000; the quantity then goes from 40 to 50 beneath
  // it.
  const auto b = resultat("factures/creerDepuisDevis", {{"projetId", "d1"}, {"type", "solde"}});
  auto devis = resultat("repo/projets/get", {{"id", "d1"}});
  devis["lignes"][0]["quantite"] = 50;
  resultat("repo/projets/upsert", {{"devis", devis}});
  // The list flags the draft as out of date. An absent flag reads as false, so it must really be
  // there for the check to pass.
  EXPECT_EQ(resultat("factures/list", {{"projetId", "d1"}})[0].value("perime", false), true);
  const auto [statut, corps] = h.commande("factures/emettre", {{"id", b["id"]}});
  EXPECT_EQ(statut, 422);
  EXPECT_EQ(corps["error"]["message"],
            "Le devis a changé depuis la création de ce brouillon : supprimez-le et établissez la facture de nouveau.");
  // The refusal leaves the draft as it was, neither issued nor removed.
  EXPECT_EQ(resultat("factures/get", {{"id", b["id"]}})["statut"], "brouillon");
  // Made again, it bills the quote as it stands.
  resultat("factures/supprimerBrouillon", {{"id", b["id"]}});
  const auto f = emettre(resultat("factures/creerDepuisDevis", {{"projetId", "d1"}, {"type", "solde"}}));
  // 50 at 25 is 1250: the new draft reads the changed quote.
  EXPECT_EQ(f["total_ht"], 1250);
  EXPECT_EQ(f["etat_paiement"], "a_encaisser");
}

}  // namespace
}  // namespace merovak::test
