#pragma once
// The client quote and the purchase list as A4 PDF documents (bytes).
#include <string>
#include <vector>

#include "app/core/records.hpp"
#include "app/documents/modele_devis.hpp"
#include "app/pricing/composants.hpp"

namespace merovak::documents {

// The quote with its priced lines; the materials index is not used by the drawing. `avertissements`,
// when given, receives what the user should know about the file (characters no font could print).
std::string genererPdfDevisClient(const Devis& devis, const pricing::IndexMateriaux& materiaux,
                                  const Parametres& parametres, std::vector<std::string>* avertissements = nullptr);
std::string dessinerPdfDevis(const ModelePdfDevis& modele, std::vector<std::string>* avertissements = nullptr);

// The bill of materials of the quote; `aujourdhui` is the printing date.
std::string genererPdfListeCourses(const Devis& devis, const pricing::IndexMateriaux& materiaux, Horodatage aujourdhui,
                                   std::vector<std::string>* avertissements = nullptr);

}  // namespace merovak::documents
