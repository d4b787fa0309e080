/*
 * Cuts texts into lower-case terms and converts between UTF-8 and code points, one character at a
 * time, so indexing and queries share the same rules.
 */
#include "app/search/termes.hpp"

#include <unicode/uchar.h>

#include "app/core/texte.hpp"

namespace merovak::search {

bool estCoupure(char32_t c) {
  // Line breaks are control characters, outside the Z and P categories, hence their own test.
  if (c == U'\n' || c == U'\r') return true;
  const auto masque = U_GET_GC_MASK(static_cast<UChar32>(c));
  return (masque & (U_GC_Z_MASK | U_GC_P_MASK)) != 0;
}

char32_t minuscule(char32_t c) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))); }

std::vector<Terme> decouperTermes(std::string_view texte) {
  std::vector<Terme> termes;
  pourChaqueTerme(texte, [&](const Terme& t) { termes.push_back(t); });
  return termes;
}

std::string enMinuscules(std::string_view texte) {
  std::string s;
  s.reserve(texte.size());
  // No increment here: `lireCaractere` moves `i` past the character it reads.
  for (std::size_t i = 0; i < texte.size();)
    ecrireCaractere(s, minuscule(lireCaractere(texte, i)));
  return s;
}

std::string versUtf8(const Terme& terme) {
  std::string s;
  for (char32_t c : terme) ecrireCaractere(s, c);
  return s;
}

}  // namespace merovak::search
