#pragma once
// The spreadsheet reader: bytes of an XLSX workbook or of a CSV text → sheets of cells, then rows
// keyed by a header row. Pure.
//
// Bytes starting with "PK" are read as XLSX, anything else as UTF-8 CSV (one sheet named "CSV"); a
// text with a UTF-16 byte-order mark is decoded first, and bytes holding a NUL are refused as no text.
// Workbooks come from users, so reading is guarded: the file size, what the archive inflates to (per
// entry and in total, counted while inflating rather than trusted from the archive's directory), the
// number of rows, columns and cells, the XML nesting depth and the count of XML elements and
// attributes of a part are all capped; past a cap the reader
// raises `Erreur` with a French message before allocating for what lies beyond it.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace merovak::documents {

// A cell's text. Copies share one buffer, so a shared string that many cells use is held once.
class Texte {
 public:
  Texte() = default;
  Texte(std::string texte) {
    if (!texte.empty()) texte_ = std::make_shared<const std::string>(std::move(texte));
  }
  const std::string& str() const { return texte_ ? *texte_ : vide(); }
  bool operator==(const Texte& autre) const { return str() == autre.str(); }

 private:
  static const std::string& vide();
  std::shared_ptr<const std::string> texte_;
};

// Nothing (empty or error cell), text, number or boolean. Dates arrive as text "AAAA-MM-JJ"
// ("AAAA-MM-JJ HH:MM:SS" with a time of day).
using Cellule = std::variant<std::monostate, Texte, double, bool>;

// A row holding only the cells present, by column: a row whose one cell sits in column 1000 costs
// one cell. A column without a cell reads as an empty cell.
class Rangee {
 public:
  Rangee() = default;
  Rangee(std::initializer_list<Cellule> cellules);  // columns 0, 1, 2…
  const Cellule& operator[](std::size_t colonne) const;
  // One past the last column holding a cell.
  std::size_t size() const { return cellules_.empty() ? 0 : cellules_.back().first + 1; }
  bool empty() const { return cellules_.empty(); }
  // Sets a cell, replacing one in the same column. Placing out of column order needs `ranger()`
  // before the next read.
  void placer(std::size_t colonne, Cellule cellule);
  // Puts the cells back in column order; of two in one column the later placed is kept.
  void ranger();
  const std::vector<std::pair<std::size_t, Cellule>>& cellules() const { return cellules_; }
  bool operator==(const Rangee&) const = default;
  // Column by column, as the dense row it stands for.
  bool operator==(const std::vector<Cellule>& dense) const;

 private:
  std::vector<std::pair<std::size_t, Cellule>> cellules_;
};

struct Feuille {
  std::string nom;
  std::vector<Rangee> lignes;  // every row up to the last one holding a cell
};

struct LimitesTableur {
  std::size_t tailleFichier = 8u << 20;
  std::size_t tailleEntree = 64u << 20;   // one inflated archive entry
  std::size_t tailleTotale = 128u << 20;  // every entry read, inflated
  std::size_t entrees = 4096;             // archive entries
  std::size_t lignes = 100000;
  std::size_t colonnes = 1024;
  std::size_t cellules = 2000000;
  std::size_t profondeurXml = 64;
  std::size_t noeudsXml = 6000000;  // elements and attributes of one part (a cell is about four)
  // Text the cells receive, a shared string counted at every cell that uses it: a small file whose
  // one long string is referenced many times is refused rather than read.
  std::size_t texteCellules = 128u << 20;
};

inline constexpr const char* kMessageTropVolumineux =
    "Fichier trop volumineux (max 8 Mo). Réduisez le classeur ou importez par lots.";

// Raises the size message when `taille` exceeds the limit.
void verifierTailleTableur(std::size_t taille, const LimitesTableur& limites = {});

// Every sheet in workbook order. Raises on an oversized file, a zip that is not a readable workbook,
// or a workbook past a limit.
std::vector<Feuille> lireTableur(std::string_view octets, const LimitesTableur& limites = {});

// The rows under header row `ligneEntete` (0-based). Headers are the trimmed texts of that row; only
// non-empty ones become keys, and when two columns share a header the later one gives the value (the
// key keeps the first one's place). Each row holds its cells by key position (a missing one reads as
// empty); rows whose cells are all missing or empty are dropped.
struct LignesTableur {
  std::vector<std::string> entetes;
  std::vector<Rangee> lignes;
};
LignesTableur lignesObjets(const Feuille& feuille, std::size_t ligneEntete);

// A cell as text: numbers in their shortest exact form ("12", "0.1"), booleans "true"/"false".
std::string texteCellule(const Cellule& cellule);

}  // namespace merovak::documents
