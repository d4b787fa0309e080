/*
 * Counts the characters of a UTF-8 text and refuses, by throwing, a field that exceeds its cap.
 */
#include "app/core/limites.hpp"

#include <string>

#include "app/core/erreurs.hpp"
#include "app/core/formats.hpp"

namespace merovak {

std::size_t compterCaracteres(std::string_view texte) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx, so only lead bytes count: "é" (C3 A9) adds 1.
  for (const char c : texte)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

void verifierLongueur(std::string_view texte, std::size_t max, std::string_view champ) {
  // Bytes bound characters from above: most texts need no count.
  if (texte.size() <= max) return;
  const std::size_t n = compterCaracteres(texte);
  // With `max` 2000, 2,001 bytes holding one "é" count 2,000 and pass.
  if (n <= max)
    return;
  throw Erreur("« " + std::string(champ) + " » : " + formaterNombreSimple(static_cast<double>(max)) +
               " caractères au plus (texte reçu : " + formaterNombreSimple(static_cast<double>(n)) + ").");
}

}  // namespace merovak
