// Invoices in a real store: drafts, issue and numbering, the quote marked invoiced, immutability, and
// refused requests that leave everything as it was.
#include "app/invoices/depot.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/core/erreurs.hpp"
#include "app/db/schema.hpp"
#include "app/db/tables.hpp"
#include "app/backup/sauvegardes.hpp"
#include "app/graph/synchronisation.hpp"
#include "app/repo/depots.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::invoices {
namespace {

using nlohmann::json;

// Runs the invoice operations against a real database in a temporary folder, prepared again for
// each test with company settings and one accepted quote. The usual path is a draft made from the
// quote, then its issue, which gives the number and freezes the invoice, then payments or credit
// notes. A quote accepts one draft at a time, so each test issues or deletes a draft before asking
// for the next. Refusals are checked by their exact message, and often by reading the store again
// to see that nothing moved.
Horodatage midiLocal(int annee, int mois, int jour) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so 15 June 2026 becomes 126, 5, 15.
  tm.tm_year = annee - 1900;
  tm.tm_mon = mois - 1;
  tm.tm_mday = jour;
  tm.tm_hour = 12;
  // A negative value lets mktime work out whether summer time applies on that date; 0 would shift
  // summer dates by an hour.
  tm.tm_isdst = -1;
  // mktime gives seconds, while timestamps here are in milliseconds.
  return static_cast<Horodatage>(std::mktime(&tm)) * 1000;
}

// Returns the message of the refusal, or an empty string when the call goes through, so comparing
// with an expected message also fails if nothing was refused. An exception of another type is not
// caught and fails the test.
std::string messageDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const Erreur& e) {
    return e.what();
  }
  return "";
}

// Members are built in declaration order and destroyed in reverse: the folder has to exist before
// the database file is opened in it, and the database is closed before the folder goes away. The
// constructor body runs once they are all ready.
class DepotFactures : public ::testing::Test {
 protected:
  DepotFactures() {
    db::preparerSchema(db);
    graph::synchroniserParametresVersRdf(service, parametres());
    // The amounts used throughout come from these two lines: 40 × 25 = 1000 € at 10 % and 5 × 100
    // = 500 € at 20 %, that is 1500 € before VAT and 1100 + 600 = 1700 € with VAT.
    devis = repo::enregistrerDevis(service, json::parse(R"({
      "nom_chantier": "Maison Martin", "statut": "accepte",
      "pricing": {"frais_chantier_pct": 0, "frais_operation_pct": 0, "frais_generaux_pct": 0, "benefice_aleas_pct": 0},
      "client_snapshot": {"id": "c1", "nom": "SCI Martin", "type_client": "entreprise", "siret": "98765432100017"},
      "lignes": [
        {"id": "l1", "designation": "Maçonnerie", "unite": "m²", "quantite": 40, "prix_unitaire_ht": 25, "tva": 10, "ordre": 1},
        {"id": "l2", "designation": "Électricité", "unite": "u", "quantite": 5, "prix_unitaire_ht": 100, "tva": 20, "ordre": 2}]})"));
  }
  static Parametres parametres() {
    Parametres p;
    p.nom_entreprise = "Durand BTP";
    p.siret = "12345678900011";
    p.adresse = "1 rue Haute, 75001 Paris";
    p.tva_intracom = "FR32123456789";
    p.assurance_decennale = "MAAF n° 42";
    // No markups: the lines sell at their unit price.
    p.frais_chantier_pct_defaut = p.frais_operation_pct_defaut = p.frais_generaux_pct_defaut = 0;
    p.benefice_aleas_pct_defaut = 0;
    return p;
  }
  // The table name is joined into the SQL because a bound parameter cannot stand for a table. The
  // statement must be stepped once before its single column can be read.
  std::int64_t compter(const std::string& table) {
    return db.lire([&](db::Connexion& cx) {
      auto st = cx.prepare("SELECT count(*) FROM " + table);
      st.step();
      return st.int64(0);
    });
  }
  // Creates a draft dated quand from the fixture's quote. A deposit is always 30 %, so 510 € with
  // VAT out of 1700 €; avancements gives the progress in percent by line id and matters for a
  // statement.
  Facture creer(TypeFacture type, std::map<std::string, double> avancements = {}) {
    DemandeFacture d;
    d.projetId = devis.id;
    d.type = type;
    if (type == TypeFacture::acompte) d.pourcentage = 30;
    d.avancements = std::move(avancements);
    return creerDepuisDevis(service, d, quand);
  }

  test::DossierTemp dir;
  db::Database db{dir / "base.sqlite3"};
  graph::ServiceGraphe service{db};
  Devis devis;
  Horodatage quand = midiLocal(2026, 6, 15);
};

TEST_F(DepotFactures, AcompteSituationSoldeNumerotesEtDevisFacture) {
  const auto brouillon = creer(TypeFacture::acompte);
  EXPECT_EQ(brouillon.statut, StatutFacture::brouillon);
  EXPECT_FALSE(brouillon.numero);
  const auto a = emettre(service, brouillon.id, quand);
  EXPECT_EQ(a.numero, "FA-2026-0001");
  // Payment is due 30 days after issue, counted in milliseconds (86400000 a day).
  EXPECT_EQ(a.date_echeance, quand + 30LL * 86400000);
  ASSERT_TRUE(a.entreprise_snapshot);
  EXPECT_EQ(a.entreprise_snapshot->siret, "12345678900011");
  EXPECT_EQ(emettre(service, creer(TypeFacture::situation, {{"l1", 40}, {"l2", 40}}).id, quand).numero, "FA-2026-0002");
  const auto s = emettre(service, creer(TypeFacture::solde).id, quand);
  EXPECT_EQ(s.numero, "FA-2026-0003");

  const auto d = repo::obtenir<Devis>(db, devis.id);
  ASSERT_TRUE(d);
  // Issuing the final invoice is what turns the quote to invoiced, with the issue date and the
  // full 1500 € before VAT.
  EXPECT_EQ(d->statut, StatutDevis::facture);
  EXPECT_EQ(d->date_facturation, quand);
  EXPECT_EQ(d->prix_facture_ht, 1500);
  double ttc = 0;
  // Deposit, statement and final invoice must add up to the quote's 1700 € with VAT, so nothing is
  // billed twice or left out. The sum is taken before the credit note below exists, which would
  // otherwise be in the list.
  for (const auto& f : listerFactures(db, devis.id)) ttc += f.total_ttc;
  EXPECT_NEAR(ttc, 1700, 1e-9);
  EXPECT_EQ(messageDe([&] { creer(TypeFacture::situation, {{"l1", 50}}); }),
            "Le devis doit être accepté pour être facturé : il est déjà soldé.");

  // A credit note on the final invoice lowers the invoiced price.
  const auto av = emettre(service, creerAvoir(service, s.id, "Remise commerciale",
                                               std::vector<LigneAvoir>{{"l1", 100}}, quand).id, quand);
  // Credit notes have their own series: this one is number 1 although three invoices came before
  // it.
  EXPECT_EQ(av.numero, "AV-2026-0001");
  // The 100 in LigneAvoir is an amount before VAT, not a percentage: 1500 − 100 = 1400.
  EXPECT_EQ(repo::obtenir<Devis>(db, devis.id)->prix_facture_ht, 1400);
}

// The missing SIRET makes the first issue fail; once the settings are put back, the same draft
// gets 0001, so the refusal used up no number. The second draft is created with a 2026 date but
// issued in January 2027: the year in the number follows the issue date, and counting starts again
// at 0001.
TEST_F(DepotFactures, UnNumeroNEstAttribueQuALEmissionSansTrouNiApresUnRefusNiAuChangementDAnnee) {
  auto sansSiret = parametres();
  sansSiret.siret = "";
  graph::synchroniserParametresVersRdf(service, sansSiret);
  const auto a = creer(TypeFacture::acompte);
  EXPECT_EQ(messageDe([&] { emettre(service, a.id, midiLocal(2026, 12, 31)); }),
            "Renseignez le SIRET dans Paramètres avant d'émettre une facture.");
  EXPECT_EQ(obtenirFacture(db, a.id)->statut, StatutFacture::brouillon);
  EXPECT_FALSE(obtenirFacture(db, a.id)->numero);

  graph::synchroniserParametresVersRdf(service, parametres());
  EXPECT_EQ(emettre(service, a.id, midiLocal(2026, 12, 31)).numero, "FA-2026-0001");
  const auto s = creer(TypeFacture::situation, {{"l1", 50}});
  EXPECT_EQ(emettre(service, s.id, midiLocal(2027, 1, 2)).numero, "FA-2027-0001");
}

TEST_F(DepotFactures, UneFactureEmiseNeChangePlusEtRetientSonDevis) {
  const auto a = emettre(service, creer(TypeFacture::acompte).id, quand);
  // The whole invoice is kept for comparison, so a refused call that still altered one field would
  // be noticed.
  const auto avant = obtenirFacture(db, a.id);
  for (const auto& essai : std::vector<std::function<void()>>{
           [&] { modifierBrouillon(service, json{{"id", a.id}, {"retenue_garantie_pct", 2}}, quand); },
           [&] { supprimerBrouillon(service, a.id); },
           [&] { emettre(service, a.id, quand); },
       })
    EXPECT_EQ(messageDe(essai), kMessageFactureEmise);
  EXPECT_EQ(obtenirFacture(db, a.id), avant);
  EXPECT_EQ(messageDe([&] { repo::supprimerDevis(service, devis.id); }),
            "Ce devis a des factures émises : il ne peut pas être supprimé.");
  EXPECT_TRUE(repo::obtenir<Devis>(db, devis.id));

  // Recording a payment stays possible after issue, and paying the full net amount moves the
  // status to paid.
  const auto payee = enregistrerPaiement(service, a.id, quand, a.net_a_payer);
  EXPECT_EQ(payee.statut, StatutFacture::payee);
}

TEST_F(DepotFactures, UneDemandeRefuseeNeStockeRien) {
  // The settings and the quote already have statements in the graph, so the check at the end
  // compares with this count and not with zero.
  const auto quadsAvant = compter("rdf_quads");
  struct Cas {
    std::function<void(DemandeFacture&)> regler;
    std::string message;
  };
  for (const auto& cas : {
           Cas{[](DemandeFacture& d) { d.projetId = "inconnu"; },
               "Devis introuvable : la facture doit partir d'un devis existant."},
           Cas{[](DemandeFacture& d) { d.montantTtc = 1700.01; },
               "L'acompte (1700,01 €) dépasse le total TTC du devis (1700,00 €)."},
           Cas{[](DemandeFacture& d) {
                 d.type = TypeFacture::situation;
                 d.avancements = {{"l1", 120}};
               },
               "L'avancement de la ligne « Maçonnerie » doit être compris entre 0 et 100 %."},
           Cas{[](DemandeFacture& d) {
                 d.type = TypeFacture::situation;
                 d.avancements = {{"l1", 10}};
                 d.retenueGarantiePct = 7;
               },
               "La retenue de garantie doit être comprise entre 0 et 5 %."},
       }) {
    DemandeFacture d;
    d.projetId = devis.id;
    cas.regler(d);
    EXPECT_EQ(messageDe([&] { creerDepuisDevis(service, d, quand); }), cas.message);
  }
  EXPECT_EQ(compter("factures"), 0);
  EXPECT_EQ(compter("rdf_quads"), quadsAvant);
  // One draft at a time per quote.
  creer(TypeFacture::acompte);
  // The first deposit is accepted, which also shows that none of the refused requests left a draft
  // behind; the second meets that first one.
  EXPECT_EQ(messageDe([&] { creer(TypeFacture::acompte); }),
            "Un brouillon de facture existe déjà pour ce devis : émettez-le ou supprimez-le.");
}

TEST_F(DepotFactures, UneSauvegardeEmporteLesFacturesEtLesRestaure) {
  auto a = creer(TypeFacture::acompte);
  // Quotes, guillemets and a line break have to be escaped in the Turtle text and read back
  // unchanged.
  a.lignes[0].designation = "Acompte « spécial » \"guillemets\"\nsur deux lignes";
  // This change has to come before the issue, since an issued invoice refuses it. The extra braces
  // make "lignes" an array holding one object.
  modifierBrouillon(service, json{{"id", a.id}, {"lignes", {{{"id", a.lignes[0].id}, {"designation", a.lignes[0].designation}}}}},
                    quand);
  const auto emise = emettre(service, a.id, quand);
  const auto texte = backup::construireSauvegarde(db).texte;
  // With both tables emptied, the invoice read at the end can come from nowhere but the backup
  // text.
  db.ecrire([](db::Connexion& cx) { cx.exec("DELETE FROM factures; DELETE FROM rdf_quads;"); });
  backup::restaurerDepuisTurtle(service, texte);
  EXPECT_EQ(obtenirFacture(db, a.id), emise);
}

// Each case changes the stored quote under a fresh draft and says whether the draft becomes stale.
// A stale draft is listed by brouillonsPerimes, cannot be issued, and stays as it was.
TEST_F(DepotFactures, UnBrouillonQueLeDevisNeDonnePlusNeSEmetPas) {
  struct Cas {
    const char* nom;
    std::function<void(json&)> changer;
    bool perime;
  };
  for (const auto& cas : std::vector<Cas>{
           {"prix d'une ligne", [](json& d) { d["lignes"][0]["prix_unitaire_ht"] = 30; }, true},
           {"quantité d'une ligne", [](json& d) { d["lignes"][1]["quantite"] = 6; }, true},
           {"taux de TVA", [](json& d) { d["lignes"][1]["tva"] = 10; }, true},
           {"ligne retirée", [](json& d) { d["lignes"].erase(1); }, true},
           // A line added at 0 % bills nothing in this statement; the final invoice will bill it.
           {"ligne ajoutée",
            [](json& d) {
              d["lignes"].push_back({{"id", "l3"}, {"designation", "Peinture"}, {"unite", "m²"}, {"quantite", 10},
                                     {"prix_unitaire_ht", 12}, {"tva", 10}, {"ordre", 3}});
            },
            false},
           {"nom du chantier", [](json& d) { d["nom_chantier"] = "Maison Martin (extension)"; }, false},
       }) {
    SCOPED_TRACE(cas.nom);
    const auto brouillon = creer(TypeFacture::situation, {{"l1", 50}, {"l2", 20}});
    json modifie = repo::obtenir<Devis>(db, devis.id).value();
    cas.changer(modifie);
    repo::enregistrerDevis(service, modifie);
    EXPECT_EQ(brouillonsPerimes(db, devis.id), cas.perime ? std::vector<std::string>{brouillon.id} : std::vector<std::string>{});
    // Drafts that are still valid are not issued here: an issued invoice could not be deleted
    // below, and it would weigh on the following cases.
    if (cas.perime) {
      EXPECT_EQ(messageDe([&] { emettre(service, brouillon.id, quand); }), kMessageBrouillonPerime);
      EXPECT_EQ(obtenirFacture(db, brouillon.id), brouillon);
    }
    // Removing the draft and saving the original quote gives the next case the same starting
    // point.
    supprimerBrouillon(service, brouillon.id);
    repo::enregistrerDevis(service, json(devis));
  }
  // The open editor's working copy stands for the quote: its unsaved change counts too. A deposit
  // keeps the quote's VAT proportions, which a new quantity changes.
  const auto brouillon = creer(TypeFacture::acompte);
  Devis ouvert = *repo::obtenir<Devis>(db, devis.id);
  // This copy is never saved. Its first line goes from 1000 € to 1025 €, so the 10 % rate weighs
  // more against the 500 € at 20 %.
  ouvert.lignes[0].quantite = 41;
  EXPECT_EQ(brouillonsPerimes(db, devis.id, ouvert), std::vector<std::string>{brouillon.id});
  EXPECT_EQ(messageDe([&] { emettre(service, brouillon.id, quand, ouvert); }), kMessageBrouillonPerime);
  // Without the working copy, the draft is compared with the stored quote, which has not changed,
  // so it can be issued.
  EXPECT_TRUE(emettre(service, brouillon.id, quand).numero);
}

TEST_F(DepotFactures, PaiementsPartielsJusquAuResteAPayer) {
  const auto a = emettre(service, creer(TypeFacture::acompte).id, quand);  // 510 € incl. VAT
  // The payment goes by id, so each call works on the stored invoice; the local copy a keeps its
  // state from before any payment.
  const auto paye = [&](double montant) { return enregistrerPaiement(service, a.id, quand, montant); };
  struct Cas {
    std::function<void()> essai;
    std::string message;
  };
  for (const auto& cas : std::vector<Cas>{
           {[&] { paye(0); }, "Le montant du paiement doit être positif."},
           {[&] { paye(510.01); }, "Le paiement (510,01 €) dépasse le reste à payer de la facture (510,00 €)."},
           {[&] { enregistrerPaiement(service, a.id, 0, 10); }, "Indiquez la date du paiement."},
       })
    EXPECT_EQ(messageDe(cas.essai), cas.message);
  // Zero, one cent too much and a date of 0, which counts as missing, must leave no trace on the
  // invoice.
  EXPECT_EQ(obtenirFacture(db, a.id), a);

  const auto partiel = paye(200);
  // A partial payment leaves the status at issued; "partielle" comes from etatPaiement, which also
  // takes the quote's other invoices so that it can count credit notes.
  EXPECT_EQ(partiel.statut, StatutFacture::emise);
  const auto etat = etatPaiement(partiel, listerFactures(db, devis.id));
  EXPECT_EQ(etat.montant_paye, 200);
  EXPECT_EQ(etat.reste_a_payer, 310);
  EXPECT_EQ(etat.etat, "partielle");
  EXPECT_EQ(messageDe([&] { paye(310.5); }), "Le paiement (310,50 €) dépasse le reste à payer de la facture (310,00 €).");

  // A credit note of 110 € incl. VAT leaves 200 € to pay; paying them settles the invoice.
  const auto av = emettre(service, creerAvoir(service, a.id, "Geste commercial",
                                               std::vector<LigneAvoir>{{a.lignes[0].id, 100}}, quand).id, quand);
  EXPECT_EQ(av.total_ttc, 110);
  // 510 − 200 already paid − 110 credited = 200.
  EXPECT_EQ(etatPaiement(*obtenirFacture(db, a.id), listerFactures(db, devis.id)).reste_a_payer, 200);
  EXPECT_EQ(paye(200).statut, StatutFacture::payee);
  EXPECT_EQ(messageDe([&] { paye(1); }), "Cette facture est déjà réglée : il ne reste rien à payer.");
}

// Here the credit note comes last: 510 − 400 = 110 € remain, exactly the 100 € credited plus 10 %
// VAT, so issuing it must turn the invoice to paid without a new payment.
TEST_F(DepotFactures, UnAvoirQuiSoldeUneFacturePartiellementPayeeLaDitPayee) {
  const auto a = emettre(service, creer(TypeFacture::acompte).id, quand);
  enregistrerPaiement(service, a.id, quand, 400);
  emettre(service, creerAvoir(service, a.id, "Remise", std::vector<LigneAvoir>{{a.lignes[0].id, 100}}, quand).id, quand);
  EXPECT_EQ(obtenirFacture(db, a.id)->statut, StatutFacture::payee);
}

}  // namespace
}  // namespace merovak::invoices
