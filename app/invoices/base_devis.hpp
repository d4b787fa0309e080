#pragma once
// The quote's priced lines as invoices bill them, at 100 %. Pure.
#include <vector>

#include "app/core/records.hpp"
#include "app/invoices/regles.hpp"

namespace merovak::invoices {

// In display order: the client unit price of the quote PDF, the line's own VAT rate, and the amount
// (unit price × quantity, less the quote's global discount) rounded to cents once.
std::vector<LigneBase> baseFacturation(const Devis& devis, const Parametres& parametres);

}  // namespace merovak::invoices
