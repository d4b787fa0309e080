#pragma once
// The issued invoice as a Factur-X PDF/A-3b: the mandatory mentions drawn with the documents' PDF
// writer, its `factur-x.xml` attached (pdfa.hpp). `corrigee`: the invoice a credit note corrects.
#include <optional>
#include <string>

#include "app/core/records.hpp"

namespace merovak::invoices {

std::string genererPdfFacture(const Facture& f, const std::optional<Facture>& corrigee);

}  // namespace merovak::invoices
