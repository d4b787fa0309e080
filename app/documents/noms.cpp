/*
 * Builds file names from free text. `texteAplati` reduces a text to lower-case ASCII letters and
 * digits with a joint between the runs, and `slugNomFichier` uses it for the site name. The public
 * builders put the number, the slug and an ending together, then pass the whole through
 * `nomFichierSur`, because the number is inserted as received.
 */
#include "app/documents/noms.hpp"

#include "app/core/texte.hpp"

namespace merovak::documents {

namespace {

// Base letter of the precomposed Latin letters that decompose into a letter and accents.
char32_t lettreDeBase(char32_t c) {
  static const std::u32string_view accentuees =
      U"ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝàáâãäåçèéêëìíîïñòóôõöùúûüýÿ"
      U"ĀāĂăĄąĆćĈĉĊċČčĎďĒēĔĕĖėĘęĚěĜĝĞğĠġĢģĤĥĨĩĪīĬĭĮįİĴĵĶķĹĺĻļĽľŃńŅņŇňŌōŎŏŐőŔŕŖŗŘřŚśŜŝŞşŠšŢţŤťŨũŪūŬŭŮůŰűŲųŴŵŶŷŸŹźŻżŽž";
  static const std::u32string_view bases =
      U"AAAAAACEEEEIIIINOOOOOUUUUYaaaaaaceeeeiiiinooooouuuuyy"
      U"AaAaAaCcCcCcCcDdEeEeEeEeEeGgGgGgGgHhIiIiIiIiIJjKkLlLlLlNnNnNnOoOoOoRrRrRrSsSsSsSsTtTtUuUuUuUuUuUuWwYyYZzZzZz";
  // The two tables run in parallel: a letter's position in the first is its base letter's position
  // in the second, so an addition must be made to both at the same place.
  const auto i = accentuees.find(c);
  return i == std::u32string_view::npos ? c : bases[i];
}

bool estMarqueCombinante(char32_t c) { return c >= 0x300 && c <= 0x36F; }

}  // namespace

std::string texteAplati(std::string_view texte, char joint) {
  std::string sortie;
  for (std::size_t i = 0; i < texte.size();) {
    char32_t c = lireCaractere(texte, i);
    // Skipped before the joint test, so that "e" followed by a combining accent stays one letter
    // instead of gaining a joint.
    if (estMarqueCombinante(c)) continue;
    c = lettreDeBase(c);
    if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
    if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9'))
      sortie += static_cast<char>(c);
    else if (!sortie.empty() && sortie.back() != joint)
      sortie += joint;
  }
  while (!sortie.empty() && sortie.back() == joint) sortie.pop_back();
  return sortie;
}

std::string slugNomFichier(std::string_view nomChantier) {
  std::string slug = texteAplati(nomChantier, '-');
  // The slug is pure ASCII, so cutting at 40 bytes cannot split a character.
  if (slug.size() > 40) slug.resize(40);
  return slug;
}

std::string nomFichierSur(std::string_view nom) {
  static constexpr std::string_view interdits = "/\\:*?\"<>|";
  std::string sur;
  for (std::size_t i = 0; i < nom.size();) {
    // Start of the character, so that an accepted one is copied with its original bytes.
    const std::size_t debut = i;
    const char32_t c = lireCaractere(nom, i);
    if (c < 0x20 || c == 0x7F || (c < 0x80 && interdits.find(static_cast<char>(c)) != std::string_view::npos))
      sur += '_';
    else
      sur.append(nom.substr(debut, i - debut));
  }
  sur = rogner(sur);
  while (!sur.empty() && (sur.front() == '.' || sur.front() == ' ')) sur.erase(0, 1);
  if (sur.size() > 120) {
    // Cut on a character boundary, keeping the extension.
    const auto point = sur.rfind('.');
    std::string extension = point != std::string::npos && sur.size() - point <= 10 ? sur.substr(point) : "";
    // A 130-byte name ending in ".pdf" leaves n = 116. `sur[n]` is the first byte dropped; while
    // it continues a character, the cut moves back to where that character starts.
    std::size_t n = 120 - extension.size();
    while (n > 0 && (static_cast<unsigned char>(sur[n]) & 0xC0) == 0x80) --n;
    sur = sur.substr(0, n) + extension;
  }
  return sur.empty() ? "document" : sur;
}

std::string nomFichierDevisPdf(std::string_view numero, std::string_view nomChantier) {
  const std::string slug = slugNomFichier(nomChantier);
  return nomFichierSur(std::string(numero) + "-" + (slug.empty() ? "devis" : slug) + ".pdf");
}

std::string nomFichierClasseur(std::string_view numero, std::string_view nomChantier) {
  const std::string slug = slugNomFichier(nomChantier);
  return nomFichierSur(std::string(numero) + "-" + (slug.empty() ? "devis" : slug) + "-classeur.xlsx");
}

std::string nomFichierBordereauPdf(std::string_view numero) {
  return nomFichierSur(std::string(numero) + "-bordereau.pdf");
}

}  // namespace merovak::documents
