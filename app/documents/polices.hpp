#pragma once
// The documents' font (Liberation Sans: Helvetica's metrics, with the narrow no-break space U+202F
// and the minus sign U+2212) and its fallback for the characters it lacks (DejaVu Sans: symbols such
// as ✓, arrows, Greek, Cyrillic), compiled into the executable and given to Pango through a private
// fontconfig configuration that holds only them: system fonts are never looked at.
#include <pango/pango.h>

#include <mutex>
#include <string_view>

namespace merovak::documents {

inline constexpr const char* kFamillePolice = "Liberation Sans";

// The bytes of the embedded TrueType files.
std::string_view policeReguliere();
std::string_view policeGrasse();
std::string_view policeSecoursReguliere();
std::string_view policeSecoursGrasse();

// The process-wide font map over the embedded fonts, built on first use. Raises `Erreur` when the
// fonts cannot be installed. Pango font maps are not thread-safe: hold `verrouPolices()` while using it.
PangoFontMap* carteDesPolices();
std::mutex& verrouPolices();

}  // namespace merovak::documents
