/*
 * Writes an issued invoice as Cross Industry Invoice XML by appending text to one string, in the
 * order the schema demands. `xmlFacturX` refuses an invoice without number, issue date or frozen
 * company, and the helpers below it dereference those fields on the strength of that test. It then
 * emits the document header and its notes, the invoice lines, the two parties, and the settlement
 * with its taxes, terms and totals. The payment wording comes from `mentionsPaiement`, once as
 * separate coded notes and once joined by `texteConditionsPaiement` for the payment terms.
 */
#include "app/invoices/facturx_xml.hpp"

#include <cmath>
#include <ctime>
#include <regex>

#include "app/core/erreurs.hpp"
#include "app/invoices/regles.hpp"

namespace merovak::invoices {

namespace {

std::string echapper(const std::string& t) {
  std::string r;
  r.reserve(t.size());
  for (char c : t) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      default:
        // Control characters other than newline and tab are dropped, since most of them would make
        // the XML 1.0 document ill-formed. The cast matters where `char` is signed: the UTF-8
        // bytes of "é" (C3 A9) would be negative, compare below 0x20 and vanish.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t') r += c;
    }
  }
  return r;
}

// Rounds to the cent, halves away from zero, and keeps zero unsigned: -0.004 rounds to a negative
// zero, which must come out as "0.00" and not "-0.00".
std::string montant(double v) {
  char t[48];
  std::snprintf(t, sizeof t, "%.2f", std::round(v * 100) / 100 + 0.0);
  std::string s = t;
  return s == "-0.00" ? "0.00" : s;
}

std::string taux(double v) { return montant(v); }

// For text read by people only: 12.5 gives "12,50". XML amounts go through `montant`, as the
// schema's decimals need a point.
std::string frDecimal(double v) {
  std::string s = montant(v);
  for (auto& c : s)
    if (c == '.') c = ',';
  return s;
}

// Append-only writer whose methods return the object so that calls chain. Nothing checks nesting:
// each `ouvrir` needs its `fermer`, in reverse order. `texte` escapes the value, but tag names and
// `attributs` are written raw, so an attribute string must be valid XML already and start with a
// space.
struct Xml {
  std::string s;
  Xml& ouvrir(const char* balise, const std::string& attributs = "") {
    s += "<" + std::string(balise) + attributs + ">";
    return *this;
  }
  Xml& fermer(const char* balise) {
    s += "</" + std::string(balise) + ">\n";
    return *this;
  }
  Xml& texte(const char* balise, const std::string& v, const std::string& attributs = "") {
    s += "<" + std::string(balise) + attributs + ">" + echapper(v) + "</" + balise + ">\n";
    return *this;
  }
  // `type` is the namespace prefix of the inner element: `udt` for ordinary dates, `qdt` where the
  // schema wants the qualified type, as for the date of a referenced invoice. Format 102 means
  // YYYYMMDD, which `date102` supplies.
  Xml& date(const char* balise, Horodatage t, const char* type = "udt") {
    ouvrir(balise);
    s += "<" + std::string(type) + ":DateTimeString format=\"102\">" + date102(t) + "</" + type + ":DateTimeString>";
    return fermer(balise);
  }
};

// "12 rue X, 75011 Paris" → postcode and city when the address ends so.
void adresse(Xml& x, const std::string& texte) {
  x.ouvrir("ram:PostalTradeAddress");
  std::smatch m;
  // For "12 rue X, 75011 Paris" the groups are "12 rue X", "75011" and "Paris"; the separator
  // between street and postcode is swallowed. The city may not hold a comma or begin with a digit,
  // so "75011 Paris, France" does not match and the whole text goes into `LineOne`.
  static const std::regex fin(R"(^(.*?)[,\s]*(\d{5})\s+([^,\d][^,]*)\s*$)");
  std::string ligne = texte;
  // The dot of the expression does not match a newline, so a multi-line address is joined with
  // commas first: "12 rue X\n75011 Paris" then splits like the one-line form.
  for (auto& c : ligne)
    if (c == '\n') c = ',';
  if (std::regex_match(ligne, m, fin)) {
    x.texte("ram:PostcodeCode", m[2]);
    // Empty when the address is just a postcode and city; the element is then left out. The schema
    // places the postcode before the street line and the city after it.
    if (m[1].length() > 0) x.texte("ram:LineOne", m[1]);
    x.texte("ram:CityName", m[3]);
  } else if (!ligne.empty()) {
    x.texte("ram:LineOne", ligne);
  }
  x.texte("ram:CountryID", "FR");
  x.fermer("ram:PostalTradeAddress");
}

// Reverse charge wins over the rate: a line at 20 % on such an invoice is still "AE". Otherwise a
// positive rate is standard ("S") and zero is exempt ("E").
std::string categorie(const Facture& f, double tauxTva) {
  if (f.autoliquidation) return "AE";
  return tauxTva > 0 ? "S" : "E";
}

// Serves two places. With `total` it writes a rate's entry in the header breakdown, with amount,
// base and any exemption reason; without it, a line's tax, which carries only type, category and
// rate. The scattered tests on `total` keep the elements in schema order, so they can't be grouped
// into one block.
void taxe(Xml& x, const Facture& f, double tauxTva, const std::optional<TotalTva>& total) {
  x.ouvrir("ram:ApplicableTradeTax");
  const std::string cat = categorie(f, tauxTva);
  if (total) x.texte("ram:CalculatedAmount", montant(total->montant_tva));
  x.texte("ram:TypeCode", "VAT");
  if (total && cat == "AE") x.texte("ram:ExemptionReason", "Autoliquidation");
  if (total && cat == "E") x.texte("ram:ExemptionReason", "Exonération de TVA");
  if (total) x.texte("ram:BasisAmount", montant(total->base_ht));
  x.texte("ram:CategoryCode", cat);
  if (total && cat == "AE") x.texte("ram:ExemptionReasonCode", "VATEX-EU-AE");
  // EN 16931 wants a zero rate for the "AE" and "E" categories, so a line stored at 20 % under
  // reverse charge is written "0.00".
  x.texte("ram:RateApplicablePercent", taux(cat == "S" ? tauxTva : 0));
  x.fermer("ram:ApplicableTradeTax");
}

void ligne(Xml& x, const Facture& f, const LigneFacture& l, int n) {
  x.ouvrir("ram:IncludedSupplyChainTradeLineItem");
  x.ouvrir("ram:AssociatedDocumentLineDocument").texte("ram:LineID", std::to_string(n));
  std::string detail = "Quantité " + frDecimal(l.quantite) + " " + l.unite + " × " + frDecimal(l.prix_unitaire_ht) + " € HT";
  // A progress line replaces the quantity and price wording. With 10 m² in the quote, 50 % reached
  // and 20 % before, the note reads "Quantité au devis 10,00 m² ; avancement cumulé 50,00 %
  // (précédent 20,00 %)". A missing previous progress counts as 0.
  if (l.avancement_pct)
    detail = "Quantité au devis " + frDecimal(l.quantite) + " " + l.unite + " ; avancement cumulé " +
             frDecimal(*l.avancement_pct) + " % (précédent " + frDecimal(l.avancement_precedent_pct.value_or(0)) + " %)";
  x.ouvrir("ram:IncludedNote").texte("ram:Content", detail).fermer("ram:IncludedNote");
  x.fermer("ram:AssociatedDocumentLineDocument");
  x.ouvrir("ram:SpecifiedTradeProduct").texte("ram:Name", l.designation).fermer("ram:SpecifiedTradeProduct");
  // The line's amount is billed as one unit (a negative one for a deduction): a progress share of a
  // quantity is not a quantity.
  x.ouvrir("ram:SpecifiedLineTradeAgreement").ouvrir("ram:NetPriceProductTradePrice");
  // The standard forbids a negative net price, so the sign moves to the quantity. A deduction of
  // -300 gives price 300.00, quantity -1 and line total -300.00, and price times quantity still
  // equals the total.
  x.texte("ram:ChargeAmount", montant(std::abs(l.montant_ht)));
  x.fermer("ram:NetPriceProductTradePrice").fermer("ram:SpecifiedLineTradeAgreement");
  x.ouvrir("ram:SpecifiedLineTradeDelivery");
  x.texte("ram:BilledQuantity", l.montant_ht < 0 ? "-1" : "1", " unitCode=\"C62\"");
  x.fermer("ram:SpecifiedLineTradeDelivery");
  x.ouvrir("ram:SpecifiedLineTradeSettlement");
  taxe(x, f, l.tva, std::nullopt);
  x.ouvrir("ram:SpecifiedTradeSettlementLineMonetarySummation").texte("ram:LineTotalAmount", montant(l.montant_ht));
  x.fermer("ram:SpecifiedTradeSettlementLineMonetarySummation");
  x.fermer("ram:SpecifiedLineTradeSettlement");
  x.fermer("ram:IncludedSupplyChainTradeLineItem");
}

void partie(Xml& x, const char* balise, const std::string& nom, const std::string& siret, const std::string& adr,
            const std::optional<std::string>& tva) {
  x.ouvrir(balise);
  x.texte("ram:Name", nom);
  const std::string siren = sirenDe(siret);
  // `sirenDe` returns an empty string when there are too few digits; the whole block is then
  // omitted rather than written with an empty identifier. A private client without SIRET takes
  // this path.
  if (!siren.empty())
    x.ouvrir("ram:SpecifiedLegalOrganization")
        .texte("ram:ID", siren, " schemeID=\"0002\"")
        .fermer("ram:SpecifiedLegalOrganization");
  adresse(x, adr);
  if (tva && !tva->empty())
    x.ouvrir("ram:SpecifiedTaxRegistration").texte("ram:ID", *tva, " schemeID=\"VA\"").fermer("ram:SpecifiedTaxRegistration");
  x.fermer(balise);
}

// Requires `entreprise_snapshot`, which `xmlFacturX` has tested. Penalties, indemnity and discount
// each get their own note and subject code, so a receiving program can tell them apart without
// reading the French.
void notes(Xml& x, const Facture& f) {
  auto note = [&](const std::string& contenu, const char* sujet) {
    x.ouvrir("ram:IncludedNote").texte("ram:Content", contenu).texte("ram:SubjectCode", sujet).fermer("ram:IncludedNote");
  };
  const auto& e = *f.entreprise_snapshot;
  std::string identite = e.nom;
  if (e.forme_juridique) identite += ", " + *e.forme_juridique;
  if (e.capital_social) identite += " au capital de " + *e.capital_social;
  if (e.numero_rcs) identite += ", RCS " + *e.numero_rcs;
  if (e.assurance_decennale) identite += ". Assurance décennale : " + *e.assurance_decennale;
  note(identite, "REG");
  // The quote number is only added inside the site note: without `nom_chantier` it is not written
  // here.
  if (f.nom_chantier) note("Chantier : " + *f.nom_chantier + (f.numero_devis ? " (devis " + *f.numero_devis + ")" : ""), "AAI");
  if (f.motif) note("Motif de l'avoir : " + *f.motif, "AAI");
  if (f.autoliquidation) note(kMentionAutoliquidation, "TXD");
  if (f.retenue_garantie > 0)
    note("Retenue de garantie de " + frDecimal(f.retenue_garantie_pct) + " % : " + frDecimal(f.retenue_garantie) +
             " € déduits du net à payer, libérés à la réception des travaux.",
         "AAI");
  const auto m = mentionsPaiement(f);
  note(m.penalites, "PMD");
  if (m.indemnite) note(*m.indemnite, "PMT");
  note(m.escompte, "AAB");
}

}  // namespace

// Anything but digits is skipped, so "123 456 789 00012" gives "123456789". Fewer than nine digits
// give an empty string, which callers must treat as no identifier.
std::string sirenDe(const std::string& siret) {
  std::string chiffres;
  for (char c : siret)
    if (c >= '0' && c <= '9') chiffres += c;
  return chiffres.size() >= 9 ? chiffres.substr(0, 9) : std::string();
}

std::string date102(Horodatage t) {
  // Timestamps are in milliseconds, `time_t` in seconds. The day is that of the machine's time
  // zone, so an instant near midnight can give another date elsewhere.
  const std::time_t s = static_cast<std::time_t>(t / 1000);
  std::tm tm{};
  localtime_r(&s, &tm);
  char texte[48];
  std::snprintf(texte, sizeof texte, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return texte;
}

// Accepts an invoice without a frozen company: the defaults then yield the legal-rate and
// no-discount texts. A penalty rate of zero is treated like an absent one.
MentionsPaiement mentionsPaiement(const Facture& f) {
  MentionsPaiement m;
  const auto e = f.entreprise_snapshot.value_or(EntrepriseFacture{});
  m.penalites = e.taux_penalites_retard && *e.taux_penalites_retard > 0
                    ? "Pénalités de retard : " + frDecimal(*e.taux_penalites_retard) + " % par an."
                    : "Pénalités de retard : trois fois le taux d'intérêt légal.";
  // The indemnity needs a client type that is known and not `particulier`; with no client or no
  // type it stays unset, and both the notes and the payment terms skip it.
  if (f.client_snapshot && f.client_snapshot->type_client && *f.client_snapshot->type_client != TypeClient::particulier)
    m.indemnite = "Indemnité forfaitaire pour frais de recouvrement en cas de retard : 40 €.";
  m.escompte = e.texte_escompte && !e.texte_escompte->empty() ? *e.texte_escompte : "Pas d'escompte pour paiement anticipé.";
  return m;
}

std::string texteConditionsPaiement(const Facture& f) {
  const auto m = mentionsPaiement(f);
  std::string t = "Paiement";
  if (f.date_echeance) {
    const std::string d = date102(*f.date_echeance);
    // Recuts YYYYMMDD: "20250930" becomes "30/09/2025".
    t += " au plus tard le " + d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4);
  }
  if (f.entreprise_snapshot && f.entreprise_snapshot->iban) t += " par virement (IBAN " + *f.entreprise_snapshot->iban + ")";
  t += ". ";
  t += m.penalites + " ";
  if (m.indemnite) t += *m.indemnite + " ";
  t += m.escompte;
  return t;
}

std::string xmlFacturX(const Facture& f, const std::optional<Facture>& corrigee) {
  if (!f.numero || !f.date_emission || !f.entreprise_snapshot)
    throw Erreur("Une facture brouillon n'a pas de Factur-X : émettez-la d'abord.");
  const auto& e = *f.entreprise_snapshot;
  Xml x;
  x.s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  x.ouvrir("rsm:CrossIndustryInvoice",
           " xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\""
           " xmlns:ram=\"urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100\""
           " xmlns:qdt=\"urn:un:unece:uncefact:data:standard:QualifiedDataType:100\""
           " xmlns:udt=\"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100\"");
  x.s += "\n";
  x.ouvrir("rsm:ExchangedDocumentContext").ouvrir("ram:GuidelineSpecifiedDocumentContextParameter");
  x.texte("ram:ID", "urn:cen.eu:en16931:2017");
  x.fermer("ram:GuidelineSpecifiedDocumentContextParameter").fermer("rsm:ExchangedDocumentContext");

  x.ouvrir("rsm:ExchangedDocument");
  x.texte("ram:ID", *f.numero);
  // 381 is a credit note, 386 a prepayment invoice and 380 a commercial invoice, which covers both
  // `situation` and `solde`.
  x.texte("ram:TypeCode", f.type == TypeFacture::avoir ? "381" : f.type == TypeFacture::acompte ? "386" : "380");
  x.date("ram:IssueDateTime", *f.date_emission);
  notes(x, f);
  x.fermer("rsm:ExchangedDocument");

  x.ouvrir("rsm:SupplyChainTradeTransaction");
  int n = 0;
  for (const auto& l : f.lignes) ligne(x, f, l, ++n);

  x.ouvrir("ram:ApplicableHeaderTradeAgreement");
  partie(x, "ram:SellerTradeParty", e.nom, e.siret, e.adresse, e.tva_intracom);
  const Client client = f.client_snapshot.value_or(Client{});
  partie(x, "ram:BuyerTradeParty", client.nom, client.siret.value_or(""), client.adresse.value_or(""), std::nullopt);
  x.fermer("ram:ApplicableHeaderTradeAgreement");
  // The schema requires this element between agreement and settlement even when there is nothing
  // to say in it.
  x.s += "<ram:ApplicableHeaderTradeDelivery></ram:ApplicableHeaderTradeDelivery>\n";

  x.ouvrir("ram:ApplicableHeaderTradeSettlement");
  x.texte("ram:InvoiceCurrencyCode", "EUR");
  x.ouvrir("ram:SpecifiedTradeSettlementPaymentMeans");
  // With an IBAN the means is a SEPA credit transfer (58) and names the account; without one it is
  // a plain credit transfer (30) and no account element is written.
  if (e.iban) {
    x.texte("ram:TypeCode", "58");
    x.ouvrir("ram:PayeePartyCreditorFinancialAccount").texte("ram:IBANID", *e.iban);
    x.fermer("ram:PayeePartyCreditorFinancialAccount");
  } else {
    x.texte("ram:TypeCode", "30");
  }
  x.fermer("ram:SpecifiedTradeSettlementPaymentMeans");
  for (const auto& t : f.totaux_tva) taxe(x, f, t.taux, t);
  x.ouvrir("ram:SpecifiedTradePaymentTerms");
  x.texte("ram:Description", texteConditionsPaiement(f));
  if (f.date_echeance) x.date("ram:DueDateDateTime", *f.date_echeance);
  x.fermer("ram:SpecifiedTradePaymentTerms");
  x.ouvrir("ram:SpecifiedTradeSettlementHeaderMonetarySummation");
  // Both elements carry `total_ht` because no document-level allowance or charge is written;
  // adding one would make them differ.
  x.texte("ram:LineTotalAmount", montant(f.total_ht));
  x.texte("ram:TaxBasisTotalAmount", montant(f.total_ht));
  x.texte("ram:TaxTotalAmount", montant(f.total_tva), " currencyID=\"EUR\"");
  x.texte("ram:GrandTotalAmount", montant(f.total_ttc));
  // EN 16931 checks that grand total less prepaid equals due: 12000.00 with 600.00 retained gives
  // 11400.00. The test is `!= 0`, where `notes` uses `> 0`, so a negative retention is carried
  // here too.
  if (f.retenue_garantie != 0) x.texte("ram:TotalPrepaidAmount", montant(f.retenue_garantie));
  x.texte("ram:DuePayableAmount", montant(f.net_a_payer));
  x.fermer("ram:SpecifiedTradeSettlementHeaderMonetarySummation");
  // The reference depends on `corrigee` alone, not on the invoice's type, so the caller decides
  // when to pass one. Without a number there is nothing to cite and the block is skipped.
  if (corrigee && corrigee->numero) {
    x.ouvrir("ram:InvoiceReferencedDocument").texte("ram:IssuerAssignedID", *corrigee->numero);
    if (corrigee->date_emission) x.date("ram:FormattedIssueDateTime", *corrigee->date_emission, "qdt");
    x.fermer("ram:InvoiceReferencedDocument");
  }
  x.fermer("ram:ApplicableHeaderTradeSettlement");
  x.fermer("rsm:SupplyChainTradeTransaction");
  x.fermer("rsm:CrossIndustryInvoice");
  return x.s;
}

}  // namespace merovak::invoices
