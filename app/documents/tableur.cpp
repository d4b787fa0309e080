/*
 * Reads the bytes of a spreadsheet, an Excel workbook or a CSV text, into sheets of sparse rows,
 * then turns a sheet into rows keyed by its header. `lireTableur` checks the size and chooses the
 * reader from the first two bytes; the limits on rows, columns, cells and inflated data are
 * checked while reading, and going past one throws `Erreur`. Both readers fill rows with
 * `Rangee::placer`, which only appends; where cells may come out of order, `ranger` must follow
 * before a row is read by column.
 */
#include "app/documents/tableur.hpp"

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>

#include "app/core/erreurs.hpp"
#include "app/core/texte.hpp"

namespace merovak::documents {

namespace {

const std::string kIllisible = "Classeur illisible : le fichier n'est pas un classeur Excel valide.";
const std::string kNonTexte =
    "Fichier illisible : ce n'est ni un classeur Excel (.xlsx) ni un texte CSV. Enregistrez-le en .xlsx ou en CSV.";

// `detail` is a fragment placed in the middle of the sentence, so it takes no capital and no full
// stop.
[[noreturn]] void refuser(const std::string& detail) {
  throw Erreur("Classeur refusé : " + detail + ". Réduisez le classeur ou importez par lots.");
}

// ------------------------------------------------------------------ CSV

// Invalid UTF-8 becomes U+FFFD, as a browser's text decoder does, so every later step sees valid text.
std::string utf8Valide(std::string_view octets) {
  std::string sortie;
  sortie.reserve(octets.size());
  for (std::size_t i = 0; i < octets.size();) {
    const auto c = static_cast<unsigned char>(octets[i]);
    // The lead byte gives the length: C3 announces 2 bytes, E2 announces 3, F0 announces 4. A
    // continuation byte or anything from F8 up gives 0 and is replaced.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool bon = n > 0 && i + n <= octets.size();
    for (std::size_t k = 1; bon && k < n; ++k) bon = (static_cast<unsigned char>(octets[i + k]) & 0xC0) == 0x80;
    if (bon && n > 1) {
      std::size_t j = i;
      // Decoded only once the length and the continuation bytes are checked. It works on a copy of
      // the position, because i must still mark the start of the sequence.
      const char32_t cp = lireCaractere(octets, j);
      // Overlong forms, surrogates and values past U+10FFFF are not text either.
      const char32_t minimum = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
      bon = cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (bon) {
      sortie.append(octets.substr(i, n));
      i += n;
    } else {
      sortie += "\xEF\xBF\xBD";
      // Only one byte is skipped, so the following ones are examined again: E2 82 41 gives two
      // U+FFFD and then "A".
      ++i;
    }
  }
  return sortie;
}

// A text saved as UTF-16 (a spreadsheet's "Unicode text") carries its byte-order mark; it becomes
// UTF-8. A lone surrogate becomes U+FFFD.
std::optional<std::string> depuisUtf16(std::string_view octets) {
  const bool petit = octets.substr(0, 2) == "\xFF\xFE", grand = octets.substr(0, 2) == "\xFE\xFF";
  if (!petit && !grand) return std::nullopt;
  // Reads two bytes from i, so callers check that i + 1 is inside the text; an odd last byte is
  // dropped by the loop.
  auto unite = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(octets[i]), b = static_cast<unsigned char>(octets[i + 1]);
    return static_cast<char32_t>(petit ? a | (b << 8) : (a << 8) | b);
  };
  std::string sortie;
  sortie.reserve(octets.size());
  for (std::size_t i = 2; i + 1 < octets.size(); i += 2) {
    char32_t c = unite(i);
    // A high surrogate followed by a low one makes a single character and uses four bytes: D83D
    // DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < octets.size() && unite(i + 2) >= 0xDC00 && unite(i + 2) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unite(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    ecrireCaractere(sortie, c);
  }
  return sortie;
}

// Only the first line is counted, and a tie goes to the comma: "a;b;c" gives ';', while a line
// with neither sign gives ','.
char separateurCsv(std::string_view texte) {
  const auto fin = texte.find_first_of("\r\n");
  const auto premiere = texte.substr(0, fin);
  std::size_t pointsVirgules = 0, virgules = 0;
  for (char c : premiere) {
    pointsVirgules += c == ';';
    virgules += c == ',';
  }
  return pointsVirgules > virgules ? ';' : ',';
}

// A one-pass reader: it goes through the text character by character, with `champ` as the field
// being built and `ligne` as the row. The result is one sheet named "CSV" in which each cell is
// text; numbers are not converted here.
Feuille lireCsv(std::string_view octets, const LimitesTableur& limites) {
  if (octets.substr(0, 3) == "\xEF\xBB\xBF") octets.remove_prefix(3);
  // The conversion comes before the search for NUL bytes, because plain letters in UTF-16 have a
  // zero byte each. `octets` then points into `utf16`, which must stay alive as long as it is
  // read.
  const auto utf16 = depuisUtf16(octets);
  if (utf16) octets = *utf16;
  // No text file holds a NUL byte: this is a binary file (an image, an old .xls, random bytes).
  if (octets.find('\0') != std::string_view::npos) throw Erreur(kNonTexte);
  const std::string texte = utf8Valide(octets);
  const char sep = separateurCsv(texte);

  Feuille feuille{"CSV", {}};
  Rangee ligne;
  std::string champ;
  bool entreGuillemets = false;
  bool contenu = false;  // the current row has a character or a separator
  std::size_t cellules = 0;

  auto finirChamp = [&] {
    // The row's size serves as the next column, as CSV fields leave no gaps. The limits are tested
    // before the cell is stored.
    if (ligne.size() >= limites.colonnes) refuser("plus de " + std::to_string(limites.colonnes) + " colonnes");
    if (++cellules > limites.cellules) refuser("plus de " + std::to_string(limites.cellules) + " cellules");
    ligne.placer(ligne.size(), Texte(std::move(champ)));
    // A moved-from string has no guaranteed content, so it is cleared before the next field.
    champ.clear();
  };
  auto finirLigne = [&] {
    // A blank line still gives a row, with one empty cell, so the rows after it keep their
    // positions.
    finirChamp();
    if (feuille.lignes.size() >= limites.lignes) refuser("plus de " + std::to_string(limites.lignes) + " lignes");
    feuille.lignes.push_back(std::move(ligne));
    ligne = Rangee();
    contenu = false;
  };

  for (std::size_t i = 0; i < texte.size(); ++i) {
    const char c = texte[i];
    // Inside quotes, separators and line breaks belong to the field, and a doubled quote stands
    // for one: "a ""b"";c" in quotes reads as a "b";c.
    if (entreGuillemets) {
      if (c == '"') {
        if (i + 1 < texte.size() && texte[i + 1] == '"') {
          champ += '"';
          ++i;
        } else {
          entreGuillemets = false;
        }
      } else {
        champ += c;
      }
      continue;
    }
    if (c == '"') {
      entreGuillemets = true;
      contenu = true;
    } else if (c == sep) {
      finirChamp();
      contenu = true;
    } else if (c == '\r' || c == '\n') {
      // CR LF counts as one line end; a CR or an LF alone ends the row too.
      if (c == '\r' && i + 1 < texte.size() && texte[i + 1] == '\n') ++i;
      finirLigne();
    } else {
      champ += c;
      contenu = true;
    }
  }
  // Closes a last row that has no line break after it. A file that ends with a line break leaves
  // all three empty, so no extra row appears.
  if (contenu || !ligne.empty() || !champ.empty()) finirLigne();
  return feuille;
}

// ----------------------------------------------------------------- XLSX

// Reads archive entries by name, counting what they inflate to against the limits.
class Archive {
 public:
  // The zero passed to libzip leaves the buffer with the caller: `octets` must outlive the
  // archive, and so must `limites`, which is kept by reference.
  Archive(std::string_view octets, const LimitesTableur& limites) : limites_(limites) {
    zip_error_t erreur;
    zip_error_init(&erreur);
    zip_source_t* source = zip_source_buffer_create(octets.data(), octets.size(), 0, &erreur);
    if (source) {
      zip_ = zip_open_from_source(source, ZIP_RDONLY, &erreur);
      // The archive takes over the source only when the opening succeeds; after a failure it must
      // be freed here.
      if (!zip_) zip_source_free(source);
    }
    zip_error_fini(&erreur);
    if (!zip_) throw Erreur(kIllisible);
    if (static_cast<std::size_t>(zip_get_num_entries(zip_, 0)) > limites_.entrees)
      refuser("archive de plus de " + std::to_string(limites_.entrees) + " fichiers");
  }
  ~Archive() {
    // Discarding closes the archive without writing anything back.
    if (zip_) zip_discard(zip_);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // Answers nothing when the entry is absent, which callers may accept, but throws when it exists
  // and cannot be read. Names are compared without regard to case.
  std::optional<std::string> lire(const std::string& nom) {
    const zip_int64_t index = zip_name_locate(zip_, nom.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    const bool tailleConnue = zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &stat) == 0 &&
                              (stat.valid & ZIP_STAT_SIZE);
    // The directory's figure is only a hint (it can lie); the count below is what holds.
    if (tailleConnue && stat.size > limites_.tailleEntree) refuserTaille();
    zip_file_t* fichier = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
    if (!fichier) throw Erreur(kIllisible);
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> garde(fichier, &zip_fclose);
    std::string contenu;
    // Reserved only after the announced size has passed the limit, so a false figure cannot ask
    // for a huge block.
    if (tailleConnue) contenu.reserve(static_cast<std::size_t>(stat.size));
    char tampon[65536];
    for (;;) {
      const zip_int64_t n = zip_fread(fichier, tampon, sizeof tampon);
      if (n < 0) throw Erreur(kIllisible);
      if (n == 0) break;
      const auto lus = static_cast<std::size_t>(n);
      // Tested before the append, so the buffer never grows past the limit. `total_` runs over all
      // calls, and an entry read twice counts twice.
      if (contenu.size() + lus > limites_.tailleEntree || total_ + lus > limites_.tailleTotale) refuserTaille();
      contenu.append(tampon, lus);
      total_ += lus;
    }
    return contenu;
  }

 private:
  [[noreturn]] void refuserTaille() const {
    refuser("son contenu décompressé dépasse " + std::to_string(limites_.tailleEntree >> 20) + " Mo par fichier ou " +
            std::to_string(limites_.tailleTotale >> 20) + " Mo au total (archive piégée ?)");
  }

  const LimitesTableur& limites_;
  zip_t* zip_ = nullptr;
  std::size_t total_ = 0;
};

// Nesting depth of an XML text and its count of elements and attributes, without building it: tags,
// comments, CDATA and quoted values skipped. Stops counting past `plafond` levels.
struct FormeXml {
  std::size_t profondeur = 0;
  std::size_t noeuds = 0;
};
// For <a x="1"><b/></a> it answers depth 1 and 3 nodes: a, its attribute and b.
FormeXml formeXml(std::string_view xml, std::size_t plafond) {
  FormeXml forme;
  std::size_t profondeur = 0;
  for (std::size_t i = 0; i < xml.size(); ++i) {
    if (xml[i] != '<') continue;
    if (xml.compare(i, 4, "<!--") == 0) {
      i = xml.find("-->", i);
      if (i == std::string_view::npos) break;
      continue;
    }
    if (xml.compare(i, 9, "<![CDATA[") == 0) {
      i = xml.find("]]>", i);
      if (i == std::string_view::npos) break;
      continue;
    }
    const bool fermante = i + 1 < xml.size() && xml[i + 1] == '/';
    const bool autre = i + 1 < xml.size() && (xml[i + 1] == '?' || xml[i + 1] == '!');
    char guillemet = 0;
    std::size_t j = i + 1, attributs = 0;
    // Looks for the end of the tag. A '>' or '=' between quotes is part of a value and is ignored;
    // outside them, each '=' counts as one attribute.
    for (; j < xml.size(); ++j) {
      if (guillemet) {
        if (xml[j] == guillemet) guillemet = 0;
      } else if (xml[j] == '"' || xml[j] == '\'') {
        guillemet = xml[j];
      } else if (xml[j] == '=') {
        ++attributs;
      } else if (xml[j] == '>') {
        break;
      }
    }
    if (j >= xml.size()) break;
    if (fermante) {
      if (profondeur > 0) --profondeur;
    } else if (!autre) {
      forme.noeuds += 1 + attributs;
      // A self-closing element counts as a node but opens no level.
      if (xml[j - 1] != '/') {
        forme.profondeur = std::max(forme.profondeur, ++profondeur);
        // The node count is incomplete after this early return, so the caller must test the depth
        // first.
        if (forme.profondeur > plafond) return forme;
      }
    }
    i = j;
  }
  return forme;
}

// Each element or attribute costs the parser about 50 bytes whatever its size in the text: both are
// counted before parsing, so a part made of tiny elements cannot take gigabytes.
void analyserXml(pugi::xml_document& doc, const std::string& xml, const LimitesTableur& limites) {
  const FormeXml forme = formeXml(xml, limites.profondeurXml);
  if (forme.profondeur > limites.profondeurXml)
    refuser("XML imbriqué sur plus de " + std::to_string(limites.profondeurXml) + " niveaux");
  if (forme.noeuds > limites.noeudsXml)
    refuser("une partie de plus de " + std::to_string(limites.noeudsXml) + " éléments et attributs XML");
  // Text embedded in its element: no node of its own for each cell's value.
  const auto options = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;
  // The encoding is fixed rather than detected, so the parser reads the text the way `formeXml`
  // counted it, one byte at a time. pugixml parses its own copy, so `xml` need not outlive the
  // call.
  if (!doc.load_buffer(xml.data(), xml.size(), options, pugi::encoding_utf8)) throw Erreur(kIllisible);
}


// Element names compared without their namespace prefix ("x:row" is "row").
bool nomLocal(const pugi::xml_node& n, std::string_view nom) {
  std::string_view complet = n.name();
  const auto deuxPoints = complet.find(':');
  if (deuxPoints != std::string_view::npos) complet.remove_prefix(deuxPoints + 1);
  return complet == nom;
}

// Answers an empty node when there is no such child. pugixml lets an empty node be searched and
// read as if it had no content, so calls can be chained without a test.
pugi::xml_node enfant(const pugi::xml_node& parent, std::string_view nom) {
  for (auto n : parent.children())
    if (nomLocal(n, nom)) return n;
  return {};
}

template <class F>
void pourEnfants(const pugi::xml_node& parent, std::string_view nom, F&& f) {
  for (auto n : parent.children())
    if (nomLocal(n, nom)) f(n);
}

// Text of a string item: its own <t>, or the runs' <t> in order (phonetic hints left out).
std::string texteChaine(const pugi::xml_node& si) {
  std::string texte;
  for (auto n : si.children()) {
    if (nomLocal(n, "t")) {
      texte += n.text().get();
    } else if (nomLocal(n, "r")) {
      if (auto t = enfant(n, "t")) texte += t.text().get();
    }
  }
  return texte;
}

// Keeps the final slash, so a name can be added directly: "xl/workbook.xml" gives "xl/", and a
// path without a folder gives an empty one.
std::string dossierDe(const std::string& chemin) {
  const auto barre = chemin.rfind('/');
  return barre == std::string::npos ? "" : chemin.substr(0, barre + 1);
}

// A relationship target, relative to the part's folder unless it starts with "/".
std::string cheminCible(const std::string& dossier, std::string cible) {
  if (!cible.empty() && cible.front() == '/') return cible.substr(1);
  std::string base = dossier;
  // Each "../" removes one folder: from "xl/worksheets/", the target "../media/a.xml" becomes
  // "xl/media/a.xml". The final slash is popped first, or `dossierDe` would answer the same folder
  // again. Once at the root, further steps change nothing.
  while (cible.rfind("../", 0) == 0) {
    cible.erase(0, 3);
    if (!base.empty()) base.pop_back();
    base = dossierDe(base);
  }
  return base + cible;
}

// Identifier → target of a relationships part.
std::map<std::string, std::pair<std::string, std::string>> relations(Archive& archive, const std::string& chemin,
                                                                     const std::string& dossier,
                                                                     const LimitesTableur& limites) {
  // Each value holds the resolved target, then the relationship type. A missing part gives an
  // empty map, and callers fall back on the usual paths.
  std::map<std::string, std::pair<std::string, std::string>> r;
  auto xml = archive.lire(chemin);
  if (!xml) return r;
  pugi::xml_document doc;
  analyserXml(doc, *xml, limites);
  pourEnfants(doc.document_element(), "Relationship", [&](const pugi::xml_node& n) {
    r[n.attribute("Id").value()] = {cheminCible(dossier, n.attribute("Target").value()), n.attribute("Type").value()};
  });
  return r;
}

// Relationship types are long URIs whose beginning varies with the flavour of the format, so they
// are recognised by their ending.
bool finitPar(std::string_view texte, std::string_view fin) {
  return texte.size() >= fin.size() && texte.substr(texte.size() - fin.size()) == fin;
}

// A number format shows a date when its code has a date or time letter outside quotes, escapes and
// brackets; ids 14–22 and 45–47 are the built-in date formats.
bool formatDate(int id, std::string_view code) {
  if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47)) return true;
  bool guillemets = false;
  int crochets = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') guillemets = !guillemets;
    if (guillemets) continue;
    // Each of these signs takes the next character as a literal, a width or a filler, so that
    // character is skipped and cannot pass for a date letter.
    if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == '[') {
      ++crochets;
    } else if (c == ']') {
      crochets = std::max(0, crochets - 1);
    } else if (crochets == 0 && std::string_view("dmyhsDMYHS").find(c) != std::string_view::npos) {
      // In [Red]0.00 the "d" is inside brackets and does not count; in yyyy-mm the first "y" is
      // enough.
      return true;
    }
  }
  return false;
}

// Style index → whether it shows a date.
std::vector<bool> stylesDates(Archive& archive, const std::string& chemin, const LimitesTableur& limites) {
  std::vector<bool> dates;
  auto xml = archive.lire(chemin);
  if (!xml) return dates;
  pugi::xml_document doc;
  analyserXml(doc, *xml, limites);
  const auto racine = doc.document_element();
  std::map<int, std::string> formats;
  pourEnfants(enfant(racine, "numFmts"), "numFmt", [&](const pugi::xml_node& n) {
    formats[n.attribute("numFmtId").as_int()] = n.attribute("formatCode").value();
  });
  // A cell's style number is a position in this list, so each xf must add exactly one entry, in
  // order. A format without a code of its own is judged by its id alone.
  pourEnfants(enfant(racine, "cellXfs"), "xf", [&](const pugi::xml_node& n) {
    const int id = n.attribute("numFmtId").as_int();
    const auto it = formats.find(id);
    dates.push_back(formatDate(id, it == formats.end() ? "" : it->second));
  });
  return dates;
}

// Spreadsheet serial day → "AAAA-MM-JJ[ HH:MM:SS]" (1900 system with its phantom 29 February, or 1904).
// Nothing outside years 1900–9999 (the number is kept then).
std::optional<std::string> texteDate(double serie, bool systeme1904) {
  // Day 0 of the 1904 system is serial 1462 of the 1900 one; after this shift a single calculation
  // serves both.
  if (systeme1904) serie += 1462;
  if (!(serie >= 0 && serie < 2958466)) return std::nullopt;
  auto jours = static_cast<long long>(std::floor(serie));
  long long secondes = std::llround((serie - static_cast<double>(jours)) * 86400.0);
  // Rounding to the second can reach 24:00:00, for instance with a fraction of 0.999999; the date
  // then moves to the next day at midnight.
  if (secondes >= 86400) {
    ++jours;
    secondes -= 86400;
  }
  // Days since 1970-01-01: serial 25569 is that day; serials before 61 sit one day later.
  long long z = jours - 25569 + (jours < 61 ? 1 : 0);
  // Civil date from a day count (proleptic Gregorian).
  z += 719468;
  // Days are now counted from 1 March of year 0, which puts the leap day at the end of a year, and
  // split into eras of 400 years, 146097 days each. Serial 45000 gives z = 19431 + 719468 =
  // 738899, so era 5 and day 8414 within it.
  const long long ere = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - ere * 146097;
  // The year within the era, corrected for leap days: day 8414 gives year 23. The day within that
  // year is then 8414 − 8400 = 14, counted from 1 March, hence 15 March 2023.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long jour = doy - (153 * mp + 2) / 5 + 1;
  const long long mois = mp < 10 ? mp + 3 : mp - 9;
  // The counted year starts in March, so January and February belong to the next civil year.
  const long long annee = yoe + ere * 400 + (mois <= 2 ? 1 : 0);
  char tampon[128];
  if (secondes == 0)
    std::snprintf(tampon, sizeof tampon, "%04lld-%02lld-%02lld", annee, mois, jour);
  else
    std::snprintf(tampon, sizeof tampon, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", annee, mois, jour,
                  secondes / 3600, secondes / 60 % 60, secondes % 60);
  return tampon;
}

// The whole text must be a finite number: "1e3" is accepted, while "12 kg", "12 " and an empty
// text give nothing. `from_chars` ignores the locale, so the decimal sign is the point.
std::optional<double> nombreXml(const char* texte) {
  std::string_view v = texte;
  double d = 0;
  const auto [fin, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
  if (ec != std::errc() || fin != v.data() + v.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

// Holds references to locals of `lireXlsx` and must not outlive them. `texteRecu` can still be
// increased through a const `Contexte`, as it is a reference.
struct Contexte {
  const std::vector<Texte>& chaines;
  const std::vector<bool>& dates;
  bool systeme1904;
  const LimitesTableur& limites;
  std::size_t& texteRecu;  // over every sheet
};

// "AB12" → column 27 (0-based 27), row 12 (1-based); nothing when malformed.
bool lireReference(std::string_view ref, std::size_t& colonne, std::size_t& ligne) {
  std::size_t i = 0, c = 0, l = 0;
  for (; i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])); ++i) {
    // Letters count from 1, not 0: "AB" is 1 × 26 + 2 = 28, and the final subtraction makes it
    // column 27. The caps here and on the digits stop a long reference well before overflow.
    c = c * 26 + static_cast<std::size_t>(std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
    if (c > 1u << 20) return false;
  }
  if (i == 0) return false;
  for (; i < ref.size() && std::isdigit(static_cast<unsigned char>(ref[i])); ++i) {
    l = l * 10 + static_cast<std::size_t>(ref[i] - '0');
    if (l > 1u << 24) return false;
  }
  if (i != ref.size()) return false;
  colonne = c - 1;
  ligne = l;
  return true;
}

// Turns a cell into text, boolean or number according to its "t" attribute, with a date written as
// text. Errors, missing values and unreadable numbers all become an empty cell rather than stop
// the import.
Cellule valeurCellule(const pugi::xml_node& c, const Contexte& ctx) {
  const std::string_view type = c.attribute("t").value();
  const auto v = enfant(c, "v");
  if (type == "inlineStr") return Texte(texteChaine(enfant(c, "is")));
  if (type == "e") return {};
  if (!v) return {};
  const char* texte = v.text().get();
  if (type == "s") {
    const auto i = nombreXml(texte);
    // A shared string is given by its position; one outside the table gives an empty cell.
    if (!i || *i < 0 || static_cast<std::size_t>(*i) >= ctx.chaines.size()) return {};
    return ctx.chaines[static_cast<std::size_t>(*i)];
  }
  if (type == "str" || type == "d") return Texte(texte);
  if (type == "b") return std::string_view(texte) == "1" || std::string_view(texte) == "true";
  const auto d = nombreXml(texte);
  if (!d) return {};
  const auto style = c.attribute("s").as_uint();
  // Without an "s" attribute the style is 0. A serial that `texteDate` cannot turn into a date
  // stays a number.
  if (style < ctx.dates.size() && ctx.dates[style])
    if (auto date = texteDate(*d, ctx.systeme1904)) return Texte(std::move(*date));
  return *d;
}

Feuille lireFeuille(std::string nom, const std::string& xml, const Contexte& ctx) {
  pugi::xml_document doc;
  analyserXml(doc, xml, ctx.limites);
  Feuille feuille{std::move(nom), {}};
  std::size_t numeroLigne = 0, cellules = 0;
  pourEnfants(enfant(doc.document_element(), "sheetData"), "row", [&](const pugi::xml_node& row) {
    const auto r = row.attribute("r");
    // A row without a number follows the previous one.
    numeroLigne = r ? r.as_ullong() : numeroLigne + 1;
    if (numeroLigne == 0 || numeroLigne > ctx.limites.lignes)
      refuser("plus de " + std::to_string(ctx.limites.lignes) + " lignes");
    // Missing rows are created empty, so that row n is always at index n − 1: if the first row is
    // numbered 5, four empty rows come before it.
    if (feuille.lignes.size() < numeroLigne) feuille.lignes.resize(numeroLigne);
    auto& ligne = feuille.lignes[numeroLigne - 1];
    std::size_t colonne = 0;
    bool premiere = true;
    pourEnfants(row, "c", [&](const pugi::xml_node& c) {
      // A cell without a reference goes just right of the previous one, or in column 0 if it is
      // the first. The row number in a reference is read into `lu` but not used: the enclosing row
      // decides.
      std::size_t col = premiere ? 0 : colonne + 1, lu = 0;
      if (const auto ref = c.attribute("r")) {
        if (!lireReference(ref.value(), col, lu)) throw Erreur(kIllisible);
      }
      premiere = false;
      colonne = col;
      if (col >= ctx.limites.colonnes) refuser("plus de " + std::to_string(ctx.limites.colonnes) + " colonnes");
      if (++cellules > ctx.limites.cellules) refuser("plus de " + std::to_string(ctx.limites.cellules) + " cellules");
      Cellule valeur = valeurCellule(c, ctx);
      if (const auto* t = std::get_if<Texte>(&valeur)) {
        // Counted for each cell and over all sheets, so a long shared string used by a thousand
        // cells counts a thousand times.
        ctx.texteRecu += t->str().size();
        if (ctx.texteRecu > ctx.limites.texteCellules)
          refuser("plus de " + std::to_string(ctx.limites.texteCellules >> 20) + " Mo de texte dans ses cellules");
      }
      ligne.placer(col, std::move(valeur));
    });
    // References may come in any order or repeat a column, so the row is sorted once its cells are
    // all placed.
    ligne.ranger();
  });
  return feuille;
}

// Follows the links of the package: the root relationships name the workbook, and the workbook's
// own name the shared strings, the styles and the sheets. The usual paths are set first and serve
// when a relationship is missing.
std::vector<Feuille> lireXlsx(std::string_view octets, const LimitesTableur& limites) {
  Archive archive(octets, limites);
  std::string cheminClasseur = "xl/workbook.xml";
  for (const auto& [id, cible] : relations(archive, "_rels/.rels", "", limites))
    if (finitPar(cible.second, "/officeDocument")) cheminClasseur = cible.first;
  const std::string dossier = dossierDe(cheminClasseur);
  // For "xl/workbook.xml" this reads "xl/_rels/workbook.xml.rels".
  const auto rels = relations(archive, dossier + "_rels/" + cheminClasseur.substr(dossier.size()) + ".rels", dossier,
                              limites);

  std::string cheminChaines = dossier + "sharedStrings.xml", cheminStyles = dossier + "styles.xml";
  for (const auto& [id, cible] : rels) {
    if (finitPar(cible.second, "/sharedStrings")) cheminChaines = cible.first;
    if (finitPar(cible.second, "/styles")) cheminStyles = cible.first;
  }

  auto xmlClasseur = archive.lire(cheminClasseur);
  if (!xmlClasseur) throw Erreur(kIllisible);
  pugi::xml_document classeur;
  analyserXml(classeur, *xmlClasseur, limites);
  const auto racine = classeur.document_element();
  const auto pr = enfant(racine, "workbookPr");
  const std::string_view date1904 = pr.attribute("date1904").value();
  const bool systeme1904 = date1904 == "1" || date1904 == "true";

  // Strings and styles are read in full before the sheets, whose cells refer to them by position.
  // Either part may be absent.
  std::vector<Texte> chaines;
  if (auto xml = archive.lire(cheminChaines)) {
    pugi::xml_document doc;
    analyserXml(doc, *xml, limites);
    pourEnfants(doc.document_element(), "si", [&](const pugi::xml_node& si) { chaines.push_back(texteChaine(si)); });
  }
  const auto dates = stylesDates(archive, cheminStyles, limites);
  std::size_t texteRecu = 0;
  const Contexte ctx{chaines, dates, systeme1904, limites, texteRecu};

  std::vector<Feuille> feuilles;
  pourEnfants(enfant(racine, "sheets"), "sheet", [&](const pugi::xml_node& s) {
    std::string rid;
    // The namespace prefix of this attribute can vary, so its ending is compared; the colon keeps
    // "sheetId" from matching.
    for (auto a : s.attributes())
      if (finitPar(a.name(), ":id")) rid = a.value();
    const auto it = rels.find(rid);
    // A sheet whose relationship or part is missing is left out, and the others are still read.
    if (it == rels.end()) return;
    auto xml = archive.lire(it->second.first);
    if (!xml) return;
    feuilles.push_back(lireFeuille(s.attribute("name").value(), *xml, ctx));
  });
  return feuilles;
}

// Zero and false are values, not blanks.
bool celluleVide(const Cellule& c) {
  if (std::holds_alternative<std::monostate>(c)) return true;
  const auto* t = std::get_if<Texte>(&c);
  return t && t->str().empty();
}

}  // namespace

const std::string& Texte::vide() {
  static const std::string rien;
  return rien;
}

Rangee::Rangee(std::initializer_list<Cellule> cellules) {
  std::size_t colonne = 0;
  for (const auto& c : cellules) cellules_.emplace_back(colonne++, c);
}

// A binary search, valid only when the cells are sorted by column. A column without a cell answers
// a shared empty one, so a read never adds anything.
const Cellule& Rangee::operator[](std::size_t colonne) const {
  static const Cellule vide;
  const auto it = std::lower_bound(cellules_.begin(), cellules_.end(), colonne,
                                   [](const auto& c, std::size_t col) { return c.first < col; });
  return it != cellules_.end() && it->first == colonne ? it->second : vide;
}

// Appends without searching: only the last cell is compared, so a column placed twice in a row is
// replaced at once and other repeats wait for `ranger`.
void Rangee::placer(std::size_t colonne, Cellule cellule) {
  if (!cellules_.empty() && cellules_.back().first == colonne)
    cellules_.back().second = std::move(cellule);
  else
    cellules_.emplace_back(colonne, std::move(cellule));
}

void Rangee::ranger() {
  // Equal neighbours would pass this test, but `placer` never leaves two, so a sorted row has no
  // repeated column either.
  if (std::is_sorted(cellules_.begin(), cellules_.end(), [](const auto& a, const auto& b) { return a.first < b.first; }))
    return;
  // Sorted by column, a column's later cell first, then one kept per column.
  std::vector<std::size_t> ordre(cellules_.size());
  for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
  // With columns 2, 0, 2 the order of positions becomes 1, 2, 0: column 0 comes first, then the
  // later cell of column 2, and the earlier one is dropped below.
  std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
    return cellules_[a].first != cellules_[b].first ? cellules_[a].first < cellules_[b].first : a > b;
  });
  std::vector<std::pair<std::size_t, Cellule>> ranges;
  ranges.reserve(ordre.size());
  for (std::size_t i : ordre)
    if (ranges.empty() || ranges.back().first != cellules_[i].first) ranges.push_back(std::move(cellules_[i]));
  cellules_ = std::move(ranges);
}

// Compares up to the longer of the two, with absent cells read as empty, so trailing empty cells
// make no difference.
bool Rangee::operator==(const std::vector<Cellule>& dense) const {
  const std::size_t n = std::max(size(), dense.size());
  static const Cellule vide;
  for (std::size_t i = 0; i < n; ++i)
    if ((*this)[i] != (i < dense.size() ? dense[i] : vide)) return false;
  return true;
}

void verifierTailleTableur(std::size_t taille, const LimitesTableur& limites) {
  if (taille > limites.tailleFichier) throw Erreur(kMessageTropVolumineux);
}

std::vector<Feuille> lireTableur(std::string_view octets, const LimitesTableur& limites) {
  verifierTailleTableur(octets.size(), limites);
  // "PK" opens a zip archive, which an .xlsx file is. Anything else goes to the CSV reader, which
  // refuses binary content itself.
  if (octets.substr(0, 2) == "PK") return lireXlsx(octets, limites);
  std::vector<Feuille> feuilles;
  feuilles.push_back(lireCsv(octets, limites));
  return feuilles;
}

std::string texteCellule(const Cellule& cellule) {
  if (const auto* t = std::get_if<Texte>(&cellule)) return t->str();
  if (const auto* b = std::get_if<bool>(&cellule)) return *b ? "true" : "false";
  if (const auto* d = std::get_if<double>(&cellule)) {
    // Negative zero would otherwise be written "-0".
    if (*d == 0) return "0";
    char tampon[32];
    const auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, *d);
    return ec == std::errc() ? std::string(tampon, fin) : std::string();
  }
  return {};
}

// The keys come from the header row, and each later row has its cells moved to the positions of
// their keys. Headers "Nom", "", "Prix", "Nom" give the keys Nom and Prix, with columns 0 and 3
// both going to Nom. A header row past the end of the sheet gives an empty result.
LignesTableur lignesObjets(const Feuille& feuille, std::size_t ligneEntete) {
  LignesTableur resultat;
  if (ligneEntete >= feuille.lignes.size()) return resultat;
  // Column → key position; a repeated header sends its column to the first one's key.
  const Rangee& entete = feuille.lignes[ligneEntete];
  std::vector<std::optional<std::size_t>> cles(entete.size());
  std::map<std::string, std::size_t> positions;
  for (const auto& [colonne, c] : entete.cellules()) {
    std::string texte = rogner(texteCellule(c));
    // A column with a blank header gets no key, and its cells are dropped below. Headers are
    // trimmed first, so "Prix " and "Prix" are the same key.
    if (texte.empty()) continue;
    auto [it, nouveau] = positions.emplace(texte, resultat.entetes.size());
    if (nouveau) resultat.entetes.push_back(std::move(texte));
    cles[colonne] = it->second;
  }
  for (std::size_t r = ligneEntete + 1; r < feuille.lignes.size(); ++r) {
    const auto& source = feuille.lignes[r].cellules();
    // Rows that are empty or hold only blanks are skipped, so positions in the result do not match
    // those in the sheet.
    if (std::all_of(source.begin(), source.end(), [](const auto& c) { return celluleVide(c.second); })) continue;
    Rangee ligne;
    for (const auto& [colonne, c] : source)
      if (colonne < cles.size() && cles[colonne]) ligne.placer(*cles[colonne], c);
    // Repeated headers can place a key out of order or twice; after sorting, the rightmost
    // column's cell is the one kept.
    ligne.ranger();
    resultat.lignes.push_back(std::move(ligne));
  }
  return resultat;
}

}  // namespace merovak::documents
