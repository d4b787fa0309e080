/*
 * Supplies the unit lists for quote lines and recipes, recognises the bulked unit, and converts a
 * recipe quantity into the unit an article is sold in. Unit text goes through normaliserUnite
 * before it is compared, so the comparisons themselves are exact string matches. A conversion
 * tries equal units first, then the factors of grandeurUnite, then a pack content read by
 * contenuConditionnement. When none of these applies the result is empty, not a guessed factor.
 * The lists and the factor table are built once and never change.
 */
#include "app/pricing/unites.hpp"

#include <charconv>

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
  // Capital and small letters lie 32 apart here as in ASCII (É 0xC9 gives é 0xE9); 0xD7 is the
  // sign ×, which has no small form.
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
      // A blank is only noted here and written before the next visible character, so leading and
      // trailing blanks vanish and a run leaves one.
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
  // Normalising keeps accents, so the spellings with and without é are both listed.
  return n == "m3 foisonne" || n == "m3 foisonné" || n == "m3f";
}

double facteurFoisonnement(std::string_view unite) {
  return estUniteFoisonnee(unite) ? kCoefficientFoisonnement : 1.0;
}

std::optional<std::string> noteFoisonnement(std::string_view unite) {
  if (!estUniteFoisonnee(unite)) return std::nullopt;
  // The 1,3 is fixed text: a change of kCoefficientFoisonnement must be carried here and into the
  // label in unitesLigne.
  return "Matériaux majorés ×1,3 (volume foisonné)";
}

}  // namespace merovak::pricing

namespace merovak::pricing {

std::optional<Grandeur> grandeurUnite(std::string_view unite) {
  struct Connue {
    const char* nom;
    const char* nature;
    double enBase;
  };
  static const Connue connues[] = {
      {"g", "masse", 0.001},     {"gr", "masse", 0.001},      {"kg", "masse", 1},
      {"t", "masse", 1000},      {"tonne", "masse", 1000},    {"tonnes", "masse", 1000},
      {"l", "volume", 0.001},    {"litre", "volume", 0.001},  {"litres", "volume", 0.001},
      {"m3", "volume", 1},       {"mm", "longueur", 0.001},   {"cm", "longueur", 0.01},
      {"m", "longueur", 1},      {"ml", "longueur", 1},       {"m2", "surface", 1},
  };
  const std::string n = normaliserUnite(unite);
  for (const auto& c : connues)
    if (n == c.nom) return Grandeur{c.nature, c.enBase};
  return std::nullopt;
}

namespace {

bool estChiffre(char c) { return c >= '0' && c <= '9'; }
// Works on the bytes of normalised text: ASCII capitals are already gone, and a byte from 0x80 up
// is part of an accented or other non-ASCII character. The cast matters where char is signed.
bool estLettre(char c) { return (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80; }

// The unit word right after a number: letters, then the 2 or 3 of m2/m3.
std::string motUnite(const std::string& t, std::size_t i) {
  while (i < t.size() && t[i] == ' ') ++i;
  std::size_t fin = i;
  while (fin < t.size() && estLettre(t[fin])) ++fin;
  if (fin < t.size() && (t[fin] == '2' || t[fin] == '3') && (fin + 1 == t.size() || !estChiffre(t[fin + 1]))) ++fin;
  // A word that runs on into another letter or digit is no unit: "m25" gives an empty word, which
  // matches no row of grandeurUnite.
  if (fin < t.size() && (estLettre(t[fin]) || estChiffre(t[fin]))) return {};
  return t.substr(i, fin - i);
}

// The unit without its written content: "sac 25 kg" → "sac".
std::string sansContenu(const std::string& unite) {
  std::size_t i = 0;
  while (i < unite.size() && !estChiffre(unite[i])) ++i;
  std::string s = unite.substr(0, i);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

std::optional<Grandeur> contenuConditionnement(std::string_view texte) {
  const std::string t = normaliserUnite(texte);
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!estChiffre(t[i]) || (i > 0 && (estLettre(t[i - 1]) || estChiffre(t[i - 1]) || t[i - 1] == '.' || t[i - 1] == ',')))
      continue;
    std::size_t fin = i;
    while (fin < t.size() && estChiffre(t[fin])) ++fin;
    // A comma or point joins the number only when a digit follows it, so "2,5 kg" is read as 2,5
    // and a closing comma stays outside.
    if (fin + 1 < t.size() && (t[fin] == ',' || t[fin] == '.') && estChiffre(t[fin + 1]))
      for (++fin; fin < t.size() && estChiffre(t[fin]);) ++fin;
    std::string nombre = t.substr(i, fin - i);
    for (char& c : nombre)
      if (c == ',') c = '.';
    const auto grandeur = grandeurUnite(motUnite(t, fin));
    double valeur = 0;
    // from_chars expects a point whatever the locale, hence the swap above. A number out of range
    // leaves valeur at 0, which the next test refuses.
    std::from_chars(nombre.data(), nombre.data() + nombre.size(), valeur);
    if (grandeur && valeur > 0) return Grandeur{grandeur->nature, valeur * grandeur->enBase};
    i = fin;
  }
  return std::nullopt;
}

std::optional<double> quantiteEnUniteArticle(double quantite, std::string_view uniteRecette,
                                             std::string_view uniteArticle, std::string_view nomArticle) {
  const std::string recette = normaliserUnite(uniteRecette), article = normaliserUnite(uniteArticle);
  if (recette == article) return quantite;
  const auto depuis = grandeurUnite(recette);
  if (const auto vers = grandeurUnite(article)) {
    // Goes through the base unit: 500 g for an article in kg is 500 × 0.001 / 1 = 0.5.
    if (depuis && depuis->nature == vers->nature) return quantite * depuis->enBase / vers->enBase;
    // Once the article's unit has a factor, a different kind ends the search; a content written in
    // the name is not consulted.
    return std::nullopt;
  }
  auto contenu = contenuConditionnement(article);
  // A recipe counted in packs needs no weight: "sac" against "sac 25 kg" stays 1 to 1.
  if (contenu && recette == sansContenu(article)) return quantite;
  if (!contenu) contenu = contenuConditionnement(nomArticle);
  // 50 kg against an article sold by "sac" and named "Colle C2 (25kg)" is 50 × 1 / 25 = 2 packs.
  // Fractions are kept, not rounded up to whole packs.
  if (depuis && contenu && depuis->nature == contenu->nature) return quantite * depuis->enBase / contenu->enBase;
  return std::nullopt;
}

}  // namespace merovak::pricing
