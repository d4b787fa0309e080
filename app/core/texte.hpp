#pragma once
// UTF-8 text helpers: white space as the interface understands it, and a French sort order.
#include <string>
#include <string_view>

namespace merovak {

// Decodes the code point at `i` and moves `i` past it; a malformed byte stands for itself.
char32_t lireCaractere(std::string_view texte, std::size_t& i);
void ecrireCaractere(std::string& sortie, char32_t c);

// Unicode white space, including the no-break spaces.
bool estBlanc(char32_t c);

// The text without white space at either end.
std::string rogner(std::string_view texte);
// The same, as a view into `texte`.
std::string_view rognerVue(std::string_view texte);

// ASCII letters in lower case, other bytes unchanged (model answers and codes are compared this way).
std::string minuscules(std::string texte);

// Negative, 0 or positive as a sorts before, with or after b in French order: letters compare by
// their base letter first (é with e, œ as oe), then accents, then case; blanks and punctuation come
// before digits, digits before letters.
int comparerTexte(std::string_view a, std::string_view b);

// A key whose plain comparison gives the same order, for sorting many texts.
std::u32string cleTri(std::string_view texte);

}  // namespace merovak
