#pragma once
// How catalogue texts and queries become search terms: cut at every run of line breaks, Unicode
// separators (Z*) and Unicode punctuation (P*); each piece lower-cased with Unicode's simple case
// mapping. Accents stay: "béton" and "beton" are two terms.
#include <string>
#include <string_view>
#include <vector>

namespace merovak::search {

// Terms as code points, so that lengths and edit distances count characters, not bytes.
using Terme = std::u32string;

std::vector<Terme> decouperTermes(std::string_view texte);

std::string versUtf8(const Terme& terme);

// The whole text in lower case by the same mapping, separators kept.
std::string enMinuscules(std::string_view texte);

}  // namespace merovak::search
