/*
 * Decodes UTF-8 one code point at a time and builds trimming and French sorting on top of that.
 * For sorting, each code point is turned into weights on three levels, which cleTri joins into one
 * key; comparerTexte then only compares two keys. The functions share no state, and those that
 * walk a text do so through an index that lireCaractere moves forward.
 */
#include "app/core/texte.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace merovak {

// The index must be inside the text, because the first byte is read before any test.
char32_t lireCaractere(std::string_view texte, std::size_t& i) {
  const auto octet = static_cast<unsigned char>(texte[i++]);
  // The lead byte gives the number of bytes that follow. For é, C3 A9: one follows, C3 leaves 3,
  // and 3 shifted by six bits plus 0x29 makes 0xE9.
  int suite = octet >= 0xF0 ? 3 : octet >= 0xE0 ? 2 : octet >= 0xC0 ? 1 : 0;
  char32_t c = suite == 3 ? octet & 0x07 : suite == 2 ? octet & 0x0F : suite == 1 ? octet & 0x1F : octet;
  // The size test ends a sequence cut short by the end of the text.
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
    // 0x20AC becomes E2 82 AC: four bits, then six, then six.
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
  // 0xA0 and 0x202F are no-break spaces. 0xFEFF is the byte order mark, so trimming removes one at
  // the start of a text.
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

std::string_view rognerVue(std::string_view texte) {
  // Starting at the size makes a text of blanks only come out empty, since the loop then never
  // sets it.
  std::size_t i = 0, debut = texte.size();
  while (i < texte.size()) {
    // lireCaractere has moved the index by the time the answer is known, so the start of the
    // character is saved.
    const std::size_t avant = i;
    if (!estBlanc(lireCaractere(texte, i))) {
      debut = avant;
      break;
    }
  }
  texte.remove_prefix(debut);
  // The end is read backwards while its last four bytes are ASCII: no multi-byte sequence can then
  // reach the last one, which is a character on its own. Otherwise the rest is decoded from the start.
  for (;;) {
    if (texte.empty()) return texte;
    // A UTF-8 character takes at most four bytes.
    const std::size_t n = std::min<std::size_t>(4, texte.size());
    bool ascii = true;
    for (std::size_t k = texte.size() - n; k < texte.size(); ++k)
      ascii = ascii && static_cast<unsigned char>(texte[k]) < 0x80;
    if (!ascii) break;
    if (!estBlanc(static_cast<unsigned char>(texte.back()))) return texte;
    texte.remove_suffix(1);
  }
  // Keeps the end of the last character that is not blank. For "a" followed by a no-break space it
  // stays at 1.
  std::size_t fin = 0;
  for (i = 0; i < texte.size();)
    if (!estBlanc(lireCaractere(texte, i))) fin = i;
  return texte.substr(0, fin);
}

std::string rogner(std::string_view texte) { return std::string(rognerVue(texte)); }

namespace {

// Base letters and accent of Latin-1 letters from U+00C0: "a1" is a with accent 1.
// Accents: 1 acute, 2 grave, 3 circumflex, 4 diaeresis, 5 tilde, 6 ring, 7 cedilla, 8 stroke.
constexpr std::array<const char*, 32> kLatin1 = {
    "a2", "a1", "a3", "a5", "a4", "a6", "ae", "c7", "e2", "e1", "e3", "e4", "i2", "i1", "i3", "i4",
    "d8", "n5", "o2", "o1", "o3", "o5", "o4", "",   "o8", "u2", "u1", "u3", "u4", "y1", "th", "ss"};

// The three lists stay the same length: each weight is added to all of them together.
struct Poids {
  std::vector<char32_t> primaire, secondaire, tertiaire;
};

void ajouterLettres(Poids& p, std::string_view lettres, bool majuscule, char32_t accent) {
  for (char l : lettres) {
    // Digits in a form mark the accent, which the caller passes separately. "ae" thus adds two
    // letters and "e1" one.
    if (l >= '1' && l <= '9') continue;
    p.primaire.push_back(0x20000 + static_cast<char32_t>(l));
    p.secondaire.push_back(accent);
    p.tertiaire.push_back(majuscule ? 1 : 0);
  }
}

void ajouter(Poids& p, char32_t c) {
  // 0xD7 and 0xF7 are the multiplication and division signs. Leaving them out also keeps the empty
  // table entry from being read.
  const bool lettreLatin1 = c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7;
  if (c >= 'a' && c <= 'z') return ajouterLettres(p, std::string(1, static_cast<char>(c)), false, 0);
  if (c >= 'A' && c <= 'Z') return ajouterLettres(p, std::string(1, static_cast<char>(c + 32)), true, 0);
  if (lettreLatin1) {
    // Both cases share an entry: É (0xC9) and é (0xE9) give index 9, "e1". ÿ would fall on the
    // entry of ß, so it is handled apart.
    const char* forme = c == 0xFF ? "y4" : kLatin1[(c - 0xC0) % 32];
    const char accent = forme[1] >= '1' && forme[1] <= '9' ? forme[1] : '0';
    return ajouterLettres(p, forme, c < 0xDF, static_cast<char32_t>(accent - '0'));
  }
  if (c == 0x152 || c == 0x153) return ajouterLettres(p, "oe", c == 0x152, 0);
  if (c == 0x178) return ajouterLettres(p, "y", true, 4);
  char32_t primaire;
  // Blanks are tested first, or a space would count as punctuation. The bases keep the groups
  // apart: blanks at 1, punctuation from 0x100, digits from 0x10000, letters from 0x20000, the
  // rest from 0x30000.
  if (estBlanc(c))
    primaire = 1;
  else if (c >= '0' && c <= '9')
    primaire = 0x10000 + c;
  else if (c < 0x80 || (c >= 0xA0 && c < 0xC0) || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c < 0x2070))
    primaire = 0x100 + c;
  else
    primaire = 0x30000 + c;
  p.primaire.push_back(primaire);
  p.secondaire.push_back(0);
  p.tertiaire.push_back(0);
}

Poids poids(std::string_view texte) {
  Poids p;
  for (std::size_t i = 0; i < texte.size();) ajouter(p, lireCaractere(texte, i));
  return p;
}

}  // namespace

// Primary weights, then accents, then case, each level ended by 0 (below every weight), so that a
// text that is a prefix of another sorts first at each level.
std::u32string cleTri(std::string_view texte) {
  const Poids p = poids(texte);
  std::u32string cle;
  cle.reserve(3 * p.primaire.size() + 2);
  cle.append(p.primaire.begin(), p.primaire.end());
  cle += char32_t{0};
  // Adding 1 keeps 0 for the separators. "Été" gives e t e, 0, 2 1 2, 0, 2 1 1.
  for (char32_t s : p.secondaire) cle += s + 1;
  cle += char32_t{0};
  for (char32_t t : p.tertiaire) cle += t + 1;
  return cle;
}

// Equal does not mean identical: "œ" and "oe" have the same key and compare as 0.
int comparerTexte(std::string_view a, std::string_view b) { return cleTri(a).compare(cleTri(b)); }

std::string minuscules(std::string texte) {
  for (auto& c : texte)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return texte;
}

}  // namespace merovak
