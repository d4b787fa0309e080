#pragma once
// How catalogue texts and queries become search terms: cut at every run of line breaks, Unicode
// separators (Z*) and Unicode punctuation (P*); each piece lower-cased with Unicode's simple case
// mapping. Accents stay: "béton" and "beton" are two terms.
//
// Only a text's first `kCaracteresMaxTexte` characters make terms, and a term keeps its first
// `kCaracteresMaxTerme`: one unbroken text of megabytes would otherwise put millions of nodes in the
// vocabulary that every search builds, and make each fuzzy match walk them.
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "app/core/texte.hpp"

namespace merovak::search {

// Terms as code points, so that lengths and edit distances count characters, not bytes.
using Terme = std::u32string;

inline constexpr std::size_t kCaracteresMaxTexte = 10000;
inline constexpr std::size_t kCaracteresMaxTerme = 64;

std::vector<Terme> decouperTermes(std::string_view texte);

bool estCoupure(char32_t c);
char32_t minuscule(char32_t c);

std::string versUtf8(const Terme& terme);

// The whole text in lower case by the same mapping, separators kept.
std::string enMinuscules(std::string_view texte);

// The terms of `decouperTermes`, each handed to `f` in one buffer reused from term to term (no
// allocation each).
template <class F>
void pourChaqueTerme(std::string_view texte, F&& f) {
  Terme courant;
  for (std::size_t i = 0, lus = 0; i < texte.size() && lus < kCaracteresMaxTexte; ++lus) {
    const char32_t c = lireCaractere(texte, i);
    if (!estCoupure(c)) {
      if (courant.size() < kCaracteresMaxTerme) courant.push_back(minuscule(c));
    } else if (!courant.empty()) {
      f(std::as_const(courant));
      courant.clear();
    }
  }
  if (!courant.empty()) f(std::as_const(courant));
}

}  // namespace merovak::search
