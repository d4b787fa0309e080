#include "app/core/formats.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace merovak {
namespace {

constexpr const char* kEspaceFineInsecable = "\u202F";
constexpr const char* kEspaceInsecable = "\u00A0";

struct Chiffres {
  bool negatif = false;
  std::string entiers;
  std::string decimales;
};

// True when |x| lies exactly halfway between two values with `decimales` decimals:
// x = impair × 2^-(decimales + 1).
bool estMilieuExact(double x, int decimales) {
  if (x == 0) return false;
  int exposant = 0;
  double mantisse = std::frexp(std::fabs(x), &exposant);
  auto entier = static_cast<unsigned long long>(std::ldexp(mantisse, 53));
  exposant -= 53;
  while ((entier & 1ULL) == 0) {
    entier >>= 1;
    ++exposant;
  }
  return exposant == -(decimales + 1);
}

// Adds one unit in the last place of a digit text, carrying to the left ("9.99" → "10.00").
void incrementer(std::string& texte) {
  for (auto i = texte.size(); i-- > 0;) {
    if (texte[i] == '.') continue;
    if (texte[i] != '9') {
      ++texte[i];
      return;
    }
    texte[i] = '0';
  }
  texte.insert(texte.begin(), '1');
}

Chiffres arrondir(double x, int decimales) {
  decimales = std::clamp(decimales, 0, 20);
  const double absolu = std::fabs(x);
  std::string texte;
  if (estMilieuExact(x, decimales)) {
    // The tie has exactly decimales + 1 digits: print them, drop the 5, round away from zero.
    texte.resize(400);
    texte.resize(std::snprintf(texte.data(), texte.size(), "%.*f", decimales + 1, absolu));
    texte.pop_back();
    if (texte.back() == '.') texte.pop_back();
    incrementer(texte);
  } else {
    texte.resize(400);
    texte.resize(std::snprintf(texte.data(), texte.size(), "%.*f", decimales, absolu));
  }
  Chiffres c;
  const auto point = texte.find('.');
  c.entiers = texte.substr(0, point);
  if (point != std::string::npos) c.decimales = texte.substr(point + 1);
  const bool zero = std::all_of(texte.begin(), texte.end(), [](char ch) { return ch == '0' || ch == '.'; });
  c.negatif = std::signbit(x) && !zero;
  return c;
}

std::string nonFini(double x) {
  if (std::isnan(x)) return "NaN";
  return x < 0 ? "-∞" : "∞";
}

std::string grouper(const std::string& entiers) {
  std::string resultat;
  for (std::size_t i = 0; i < entiers.size(); ++i) {
    if (i > 0 && (entiers.size() - i) % 3 == 0) resultat += kEspaceFineInsecable;
    resultat += entiers[i];
  }
  return resultat;
}

}  // namespace

std::string formaterNombre(double nombre, int decimales) {
  if (!std::isfinite(nombre)) return nonFini(nombre);
  const Chiffres c = arrondir(nombre, decimales);
  // Appended piece by piece: `"-" + std::string&&` inserts at the front, which GCC 12 at -O3 wrongly
  // reports as an overlapping copy (-Wrestrict).
  std::string texte;
  if (c.negatif) texte += '-';
  texte += grouper(c.entiers);
  if (!c.decimales.empty()) {
    texte += ',';
    texte += c.decimales;
  }
  return texte;
}

std::string formaterMontant(double montant) { return formaterNombre(montant, 2) + kEspaceInsecable + "€"; }

std::string formaterFixe(double nombre, int decimales) {
  if (!std::isfinite(nombre)) return nonFini(nombre);
  const Chiffres c = arrondir(nombre, decimales);
  std::string texte = (c.negatif ? "-" : "") + c.entiers;
  if (!c.decimales.empty()) texte += "." + c.decimales;
  return texte;
}

std::string formaterPourcentage(double nombre, int decimales) {
  return formaterFixe(nombre, decimales) + "%";
}

std::string formaterNombreSimple(double nombre) {
  if (!std::isfinite(nombre)) return nonFini(nombre);
  if (nombre == 0) return "0";
  char tampon[400];
  const auto fin = std::to_chars(tampon, tampon + sizeof tampon, nombre, std::chars_format::fixed).ptr;
  return std::string(tampon, fin);
}

}  // namespace merovak
