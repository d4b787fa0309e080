/*
 * Writes doubles as French or plain text, and reads French text back into a double. For a fixed
 * number of decimals, arrondir yields the sign and the digits, and the formatters add separators
 * and units; they handle NaN and infinities first, as arrondir expects a finite number. Reading
 * goes the other way: a cursor copies the accepted characters into a plain ASCII number, which
 * from_chars converts at the end.
 */
#include "app/core/formats.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/core/texte.hpp"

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
  // Zero must leave here: with no bit set, the loop below would never end.
  if (x == 0) return false;
  int exposant = 0;
  double mantisse = std::frexp(std::fabs(x), &exposant);
  // A double has 53 significant bits, so scaling the mantissa by 2^53 gives a whole number.
  // Dropping its trailing zero bits leaves an odd number times a power of two. 0.125 becomes 1 ×
  // 2^-3, a tie at 2 decimals because -3 is -(2 + 1).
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
  // Reached only when every digit was a 9 and is now 0.
  texte.insert(texte.begin(), '1');
}

Chiffres arrondir(double x, int decimales) {
  decimales = std::clamp(decimales, 0, 20);
  const double absolu = std::fabs(x);
  std::string texte;
  // printf commonly rounds exact ties to even, which would show 0.125 as "0.12". Here "0.125"
  // loses its 5 and "0.12" is incremented to "0.13". With 0 decimals, 2.5 goes through "2.5", "2."
  // and "2" to "3".
  if (estMilieuExact(x, decimales)) {
    // The tie has exactly decimales + 1 digits: print them, drop the 5, round away from zero.
    texte.resize(400);
    texte.resize(std::snprintf(texte.data(), texte.size(), "%.*f", decimales + 1, absolu));
    texte.pop_back();
    if (texte.back() == '.') texte.pop_back();
    incrementer(texte);
  } else {
    texte.resize(400);
    // 400 characters are enough: the largest double has 309 integer digits, and the clamp allows
    // 20 decimals. The second resize cuts the text to the length written.
    texte.resize(std::snprintf(texte.data(), texte.size(), "%.*f", decimales, absolu));
  }
  Chiffres c;
  const auto point = texte.find('.');
  c.entiers = texte.substr(0, point);
  if (point != std::string::npos) c.decimales = texte.substr(point + 1);
  // Judged on the rounded digits, so -0.001 at 2 decimals gives "0.00" without a sign.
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
    // A separator goes before a digit when the digits left, itself included, are a multiple of
    // three: in "1234567", before the 2 and the 5.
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
  return formaterNombre(nombre, decimales) + kEspaceInsecable + "%";
}

std::string formaterNombreSimple(double nombre) {
  if (!std::isfinite(nombre)) return nonFini(nombre);
  // Catches -0 as well, which to_chars would write as "-0".
  if (nombre == 0) return "0";
  char tampon[400];
  const auto fin = std::to_chars(tampon, tampon + sizeof tampon, nombre, std::chars_format::fixed).ptr;
  return std::string(tampon, fin);
}

namespace {

bool estBlancGroupe(char32_t c) { return c == ' ' || c == 0xA0 || c == 0x202F || c == '\t'; }
bool chiffre(char32_t c) { return c >= '0' && c <= '9'; }

// Reads characters of `texte` from `i`, one at a time, without moving on until asked.
struct Curseur {
  std::string_view texte;
  std::size_t i = 0;
  // Gives 0 at the end of the text, which is neither digit, sign nor blank, so the reading loops
  // stop by themselves.
  char32_t voir() const {
    if (i >= texte.size()) return 0;
    std::size_t j = i;
    return lireCaractere(texte, j);
  }
  void avancer() { lireCaractere(texte, i); }
  std::size_t chiffres(std::string& sortie) {
    std::size_t n = 0;
    for (; chiffre(voir()); ++n, avancer()) sortie += static_cast<char>(voir());
    return n;
  }
};

}  // namespace

std::optional<double> lireNombreFrancais(std::string_view texte) {
  Curseur c{texte};
  while (c.i < texte.size() && estBlanc(c.voir())) c.avancer();
  std::string nombre;
  if (const char32_t signe = c.voir(); signe == '+' || signe == '-' || signe == U'\u2212') {
    // A plus sign is dropped because from_chars does not accept a leading one.
    if (signe != '+') nombre += '-';
    c.avancer();
  }
  std::size_t entiers = c.chiffres(nombre);
  // Thousands groups: after a first group of 1 to 3 digits, blanks then exactly three digits.
  for (std::size_t groupe = entiers; groupe >= 1 && groupe <= 3;) {
    // A copy looks ahead, and the real cursor moves only once a full group is read. "1 200" is
    // taken whole; in "1 20" the cursor stays after the 1, and the leftover "20" is refused
    // further down.
    Curseur essai = c;
    if (!estBlancGroupe(essai.voir())) break;
    while (estBlancGroupe(essai.voir())) essai.avancer();
    std::string trois;
    if (essai.chiffres(trois) != 3) break;
    nombre += trois;
    entiers += 3;
    c = essai;
    groupe = 3;
  }
  std::size_t decimales = 0;
  if (const char32_t s = c.voir(); s == ',' || s == '.') {
    c.avancer();
    std::string partie;
    decimales = c.chiffres(partie);
    if (decimales > 0) nombre += (entiers == 0 ? "0." : ".") + partie;  // ",5" and "12," read as 0.5 and 12
  }
  if (entiers + decimales == 0) return std::nullopt;
  if (const char32_t e = c.voir(); e == 'e' || e == 'E') {
    Curseur essai = c;
    essai.avancer();
    std::string exposant = "e";
    if (essai.voir() == '+' || essai.voir() == '-') {
      exposant += static_cast<char>(essai.voir());
      essai.avancer();
    }
    // An e without digits refuses the whole text.
    if (essai.chiffres(exposant) == 0) return std::nullopt;
    nombre += exposant;
    c = essai;
  }
  while (c.i < texte.size() && estBlanc(c.voir())) c.avancer();
  // Reading stops at the sign, which does not scale the number: "15 %" gives 15, not 0.15.
  if (c.i < texte.size() && c.voir() != U'€' && c.voir() != '%') return std::nullopt;
  double valeur = 0;
  const auto [fin, ec] = std::from_chars(nombre.data(), nombre.data() + nombre.size(), valeur);
  // An exponent too large, as in "1e400", is reported through ec and gives nothing.
  if (ec != std::errc() || fin != nombre.data() + nombre.size() || !std::isfinite(valeur)) return std::nullopt;
  return valeur;
}

}  // namespace merovak
