#pragma once
// File names of the documents the application hands out. Pure.
#include <string>
#include <string_view>

namespace merovak::documents {

// Accents dropped, lower case, every run of characters other than a–z and 0–9 as one `joint`, no
// joint at either end.
std::string texteAplati(std::string_view texte, char joint);

// Site name → file-name slug: accents removed, lower case, every run of other characters than a–z and
// 0–9 as one hyphen, no hyphen at either end, at most 40 characters.
std::string slugNomFichier(std::string_view nomChantier);

// A name safe to create in a folder: no path separator, control or reserved character, no leading dot,
// at most 120 bytes; "document" when nothing is left.
std::string nomFichierSur(std::string_view nom);

// "{numero}-{slug}.pdf" ("devis" stands for an empty slug) and "{numero}-bordereau.pdf".
std::string nomFichierDevisPdf(std::string_view numero, std::string_view nomChantier);
std::string nomFichierBordereauPdf(std::string_view numero);
// "{numero}-{slug}-classeur.xlsx" ("devis" stands for an empty slug).
std::string nomFichierClasseur(std::string_view numero, std::string_view nomChantier);

}  // namespace merovak::documents
