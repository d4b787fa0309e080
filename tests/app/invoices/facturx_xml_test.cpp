// Every kind of invoice as Factur-X XML, checked by the EN 16931 checker (schema and business rules).
#include "app/invoices/facturx_xml.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "app/invoices/regles.hpp"
#include "tests/support/fichiers_temp.hpp"
#include "tests/support/valideur_facturx.hpp"

namespace merovak::invoices {
namespace {

// Builds invoices in memory with the billing rules, without a database, and turns them into XML.
// The chain from documents() feeds both tests: one gives each XML file to the external checker,
// the other looks for exact fragments in a few of them. That second test picks documents by
// position, so their order matters: deposit, statement, final invoice and credit note, first with
// normal VAT (0 to 3), then under reverse charge (4 to 7).
Parametres entreprise() {
  Parametres p;
  p.nom_entreprise = "Durand & Fils BTP";
  p.siret = "123 456 789 00011";
  p.adresse = "1 rue Haute, 75001 Paris";
  p.tva_intracom = "FR32123456789";
  p.assurance_decennale = "MAAF n° 42";
  p.iban = "FR7630006000011234567890189";
  return p;
}

// The last figure of each base line is quantity times unit price (40 × 25 = 1000, 5 × 100 = 500)
// and has to follow them if they change. The angle brackets in the site name and the line break in
// the address are there to exercise escaping and address splitting.
Contexte chantier(bool autoliquidation) {
  Contexte c;
  c.devis.id = "d1";
  c.devis.numero = "DEV-2026-0001";
  c.devis.nom_chantier = "Maison <Martin>";
  Client client;
  client.nom = "SCI Martin";
  client.type_client = TypeClient::entreprise;
  client.siret = "98765432100017";
  client.adresse = "3 place du Marché\n69002 Lyon";
  c.devis.client_snapshot = client;
  c.base = {{"l1", "Maçonnerie", "m²", 40, 25, 10, 1000}, {"l2", "Électricité", "u", 5, 100, 20, 500}};
  c.retenue_garantie_pct = 5;
  c.autoliquidation = autoliquidation;
  return c;
}

// Fills in what an issued invoice carries: number, status, dates and the company snapshot. The due
// date reads the issue date, so it must be set after it.
Facture emise(Facture f, const std::string& numero) {
  f.id = numero;
  f.numero = numero;
  f.statut = StatutFacture::emise;
  f.date_emission = 1797000000000;  // 11/12/2026
  f.date_echeance = *f.date_emission + 30LL * 86400000;
  f.entreprise_snapshot = entrepriseFacture(entreprise());
  return f;
}

// corrigee is filled for credit notes alone, whose XML must name the invoice they correct.
struct Document {
  std::string nom;
  Facture facture;
  std::optional<Facture> corrigee;
};

// Deposit, statement with its deduction and retention, final invoice, partial credit note; and the
// same chain under reverse charge.
std::vector<Document> documents() {
  std::vector<Document> res;
  for (bool ae : {false, true}) {
    auto c = chantier(ae);
    const std::string s = ae ? "-autoliquidation" : "";
    auto a = emise(acompte(c, 30, {}), "FA-2026-0001");
    // Each invoice joins the context before the next is computed; without this the statement would
    // have no deposit to deduct.
    c.factures.push_back(a);
    auto st = emise(situation(c, {{"l1", 40}, {"l2", 70}}), "FA-2026-0002");
    c.factures.push_back(st);
    auto so = emise(solde(c), "FA-2026-0003");
    // The credit note is built from the statement, not the final invoice, and takes 100 € before
    // VAT off line l1.
    auto av = emise(avoir(st, {}, "Erreur de métré", std::vector<LigneAvoir>{{"l1", 100}}), "AV-2026-0001");
    res.push_back({"acompte" + s, a, {}});
    res.push_back({"situation" + s, st, {}});
    res.push_back({"solde" + s, so, {}});
    res.push_back({"avoir" + s, av, st});
  }
  return res;
}

TEST(FacturX, ChaqueGenreDeFacturePasseLesReglesEn16931SansAucuneFatale) {
  const auto valideur = test::cheminValideurEn16931(MEROVAK_SOURCE_DIR);
  test::DossierTemp dir;
  for (const auto& d : documents()) {
    SCOPED_TRACE(d.nom);
    const auto chemin = dir / (d.nom + ".xml");
    // The temporary stream is closed at the end of this statement, so the checker reads a complete
    // file.
    std::ofstream(chemin) << xmlFacturX(d.facture, d.corrigee);
    const auto verdict = test::validerEn16931(valideur, chemin);
    EXPECT_EQ(verdict.code, 0) << verdict.sortie;
    EXPECT_NE(verdict.sortie.find(", 0 fatal"), std::string::npos) << verdict.sortie;
  }
}

// The XML writes amounts with two decimals; this puts computed amounts in the same form for the
// search.
std::string deuxDecimales(double v) {
  char t[32];
  std::snprintf(t, sizeof t, "%.2f", v);
  return t;
}

TEST(FacturX, LesChiffresSontCeuxDeLaFacture) {
  const auto docs = documents();
  struct Cas {
    std::size_t i;
    std::vector<std::string> attendus;
  };
  const auto& situation = docs[1].facture;
  for (const auto& cas : {
           // 30 % of the 1700 € with VAT gives 510.00.
           Cas{0, {"<ram:TypeCode>386</ram:TypeCode>", "<ram:GrandTotalAmount>510.00</ram:GrandTotalAmount>"}},
           Cas{1,
               {"<ram:TypeCode>380</ram:TypeCode>", "<ram:CategoryCode>S</ram:CategoryCode>",
                "<ram:DuePayableAmount>" + deuxDecimales(situation.net_a_payer) + "</ram:DuePayableAmount>",
                "<ram:TotalPrepaidAmount>" + deuxDecimales(situation.retenue_garantie) + "</ram:TotalPrepaidAmount>",
                "Déduction de l'acompte FA-2026-0001", "<ram:BilledQuantity unitCode=\"C62\">-1</ram:BilledQuantity>",
                "<ram:ID schemeID=\"0002\">123456789</ram:ID>", "<ram:PostcodeCode>75001</ram:PostcodeCode>",
                "<ram:CityName>Lyon</ram:CityName>"}},
           Cas{3,
               {"<ram:TypeCode>381</ram:TypeCode>", "<ram:IssuerAssignedID>FA-2026-0002</ram:IssuerAssignedID>",
                "<ram:LineTotalAmount>100.00</ram:LineTotalAmount>"}},
           Cas{5,
               {"<ram:CategoryCode>AE</ram:CategoryCode>", "<ram:ExemptionReasonCode>VATEX-EU-AE</ram:ExemptionReasonCode>",
                "<ram:TaxTotalAmount currencyID=\"EUR\">0.00</ram:TaxTotalAmount>", kMentionAutoliquidation}},
       }) {
    // The fragments also show values taken apart: 123456789 is the start of the SIRET with its
    // spaces removed, and the postcode and town come out of a one-line address as well as a
    // two-line one.
    const auto xml = xmlFacturX(docs[cas.i].facture, docs[cas.i].corrigee);
    for (const auto& a : cas.attendus) EXPECT_NE(xml.find(a), std::string::npos) << docs[cas.i].nom << " : " << a;
  }
  // Text from the user is escaped.
  EXPECT_NE(xmlFacturX(docs[0].facture, {}).find("Maison &lt;Martin&gt;"), std::string::npos);
}

}  // namespace
}  // namespace merovak::invoices
