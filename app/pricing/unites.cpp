#include "app/pricing/unites.hpp"

#include "app/core/texte.hpp"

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
