#include "app/pricing/unites.hpp"

#include <cstdint>

namespace merovak::pricing {

const std::vector<OptionUnite>& unitesLigne() {
  static const std::vector<OptionUnite> liste = {
      {"u", "u (unité)"},
      {"ml", "ml"},
      {"m", "m"},
      {"m2", "m²"},
      {"m3", "m³"},
      {"m3 foisonné", "m³ foisonné (×1,3 matériaux)"},
      {"kg", "kg"},
      {"t", "t"},
      {"L", "L"},
      {"h", "h"},
      {"forfait", "forfait"},
      {"sac", "sac"},
  };
  return liste;
}

const std::vector<OptionUnite>& unitesRecette() {
  static const std::vector<OptionUnite> liste = {
      {"u", "u (unité)"}, {"ml", "ml"},
      {"m", "m"},         {"m2", "m²"},
      {"m3", "m³"},       {"kg", "kg"},
      {"t", "t"},         {"L", "L"},
      {"h", "h"},         {"rotation", "rotation"},
      {"j", "j (jour)"},  {"forfait", "forfait"},
      {"sac", "sac"},
  };
  return liste;
}

const std::vector<OptionUnite>& unitesPourMode(std::string_view mode) {
  return mode == "ligne" ? unitesLigne() : unitesRecette();
}

namespace {

// Decodes one UTF-8 sequence at i (advancing i); a stray byte stands for itself.
char32_t lireCaractere(std::string_view texte, std::size_t& i) {
  const auto octet = static_cast<unsigned char>(texte[i++]);
  int suite = octet >= 0xF0 ? 3 : octet >= 0xE0 ? 2 : octet >= 0xC0 ? 1 : 0;
  char32_t c = suite == 3 ? octet & 0x07 : suite == 2 ? octet & 0x0F : suite == 1 ? octet & 0x1F : octet;
  for (; suite > 0 && i < texte.size(); --suite)
    c = (c << 6) | (static_cast<unsigned char>(texte[i++]) & 0x3F);
  return c;
}

void ecrireCaractere(std::string& sortie, char32_t c) {
  if (c < 0x80) {
    sortie += static_cast<char>(c);
  } else if (c < 0x800) {
    sortie += static_cast<char>(0xC0 | (c >> 6));
    sortie += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    sortie += static_cast<char>(0xE0 | (c >> 12));
    sortie += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    sortie += static_cast<char>(0xF0 | (c >> 18));
    sortie += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    sortie += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool estBlanc(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

char32_t minuscule(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;  // Latin-1 capitals such as É
  return c;
}

}  // namespace

std::string normaliserUnite(std::string_view unite) {
  std::string sortie;
  bool blancEnAttente = false;
  for (std::size_t i = 0; i < unite.size();) {
    char32_t c = lireCaractere(unite, i);
    if (estBlanc(c)) {
      blancEnAttente = !sortie.empty();
      continue;
    }
    if (blancEnAttente) sortie += ' ';
    blancEnAttente = false;
    c = c == U'²' ? U'2' : c == U'³' ? U'3' : minuscule(c);
    ecrireCaractere(sortie, c);
  }
  return sortie;
}

bool estUniteFoisonnee(std::string_view unite) {
  const std::string n = normaliserUnite(unite);
  return n == "m3 foisonne" || n == "m3 foisonné" || n == "m3f";
}

double facteurFoisonnement(std::string_view unite) {
  return estUniteFoisonnee(unite) ? kCoefficientFoisonnement : 1.0;
}

std::optional<std::string> noteFoisonnement(std::string_view unite) {
  if (!estUniteFoisonnee(unite)) return std::nullopt;
  return "Matériaux majorés ×1.3 (volume foisonné)";
}

}  // namespace merovak::pricing
