#pragma once
// The invoice as a UN/CEFACT Cross Industry Invoice (D16B) of the EN 16931 profile: the
// `factur-x.xml` of a Factur-X PDF. Pure. Its figures are the invoice's own, never recomputed: line
// net amounts, per-rate bases and VAT, totals; the retention of guarantee is carried as an amount
// already settled (TotalPrepaidAmount), so that the amount due is the invoice's `net_a_payer`.
#include <optional>
#include <string>

#include "app/core/records.hpp"

namespace merovak::invoices {

// The payment mentions, from the company as frozen at issue: penalty rate (else three times the legal
// rate), the fixed 40 € recovery indemnity for a business client, the discount text.
struct MentionsPaiement {
  std::string penalites;
  std::optional<std::string> indemnite;
  std::string escompte;
};
MentionsPaiement mentionsPaiement(const Facture& f);

// The issued invoice (`numero` and dates set). Raises `Erreur` for a draft.
std::string xmlFacturX(const Facture& f, const std::optional<Facture>& corrigee);

// The mentions as one French text (payment terms, penalties, indemnity, discount): the PDF prints it too.
std::string texteConditionsPaiement(const Facture& f);

// SIREN: the first nine digits of a SIRET.
std::string sirenDe(const std::string& siret);

// "YYYYMMDD" of a timestamp in local time.
std::string date102(Horodatage t);

}  // namespace merovak::invoices
