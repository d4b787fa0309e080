#pragma once
// The bounds a company settings record must respect before it is stored: the page reads "15 %" or
// "1 200" into numbers, the host refuses what no company could mean (a negative rate, a VAT above 100 %).
#include "app/core/records.hpp"

namespace merovak {

// Throws `Erreur` naming the field (by its label on the settings page) and the accepted range.
void verifierParametres(const Parametres& parametres);

}  // namespace merovak
