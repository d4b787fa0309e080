#include "app/search/termes.hpp"

#include <unicode/uchar.h>

#include "app/core/texte.hpp"

namespace merovak::search {

namespace {

bool estCoupure(char32_t c) {
  if (c == U'\n' || c == U'\r') return true;
  const auto masque = U_GET_GC_MASK(static_cast<UChar32>(c));
  return (masque & (U_GC_Z_MASK | U_GC_P_MASK)) != 0;
}

}  // namespace

std::vector<Terme> decouperTermes(std::string_view texte) {
  std::vector<Terme> termes;
  Terme courant;
  for (std::size_t i = 0; i < texte.size();) {
    const char32_t c = lireCaractere(texte, i);
    if (estCoupure(c)) {
      if (!courant.empty()) termes.push_back(std::move(courant));
      courant.clear();
    } else {
      courant.push_back(static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
    }
  }
  if (!courant.empty()) termes.push_back(std::move(courant));
  return termes;
}

std::string enMinuscules(std::string_view texte) {
  std::string s;
  s.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();)
    ecrireCaractere(s, static_cast<char32_t>(u_tolower(static_cast<UChar32>(lireCaractere(texte, i)))));
  return s;
}

std::string versUtf8(const Terme& terme) {
  std::string s;
  for (char32_t c : terme) ecrireCaractere(s, c);
  return s;
}

}  // namespace merovak::search
