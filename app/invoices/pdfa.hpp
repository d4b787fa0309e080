#pragma once
// Pure: turns the PDF Cairo wrote into a Factur-X PDF/A-3b by appending one incremental update (Cairo
// cannot attach files). The update rewrites the catalog with `/Metadata` (XMP: PDF/A-3 part and
// conformance B, the Factur-X extension schema and its values), `/OutputIntents` (sRGB), `/AF` and the
// `/EmbeddedFiles` name tree holding the XML with `/AFRelationship /Data`; it adds an Info dictionary
// that matches the XMP, and the trailer `/ID`. The fonts are Cairo's, embedded already.
// Raises `Erreur` when the input is not a PDF with a classic cross-reference table.
#include <string>

#include "app/core/records.hpp"

namespace merovak::invoices {

struct MetaPdfA {
  std::string titre;
  std::string auteur;
  Horodatage date = 0;
  std::string nomFichierXml = "factur-x.xml";
  std::string niveau = "EN 16931";
};

std::string joindreFacturX(const std::string& pdf, const std::string& xml, const MetaPdfA& meta);

// A small ICC v2 display profile of sRGB (its primaries and white point, a 2.2 tone curve).
std::string profilIccSrgb();

}  // namespace merovak::invoices
