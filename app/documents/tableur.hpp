#pragma once
// The spreadsheet reader: bytes of an XLSX workbook or of a CSV text → sheets of cells, then rows
// keyed by a header row. Pure.
//
// Bytes starting with "PK" are read as XLSX, anything else as UTF-8 CSV (one sheet named "CSV").
// Workbooks come from users, so reading is guarded: the file size, what the archive inflates to (per
// entry and in total, counted while inflating rather than trusted from the archive's directory), the
// number of rows, columns and cells and the XML nesting depth are all capped; past a cap the reader
// raises `Erreur` with a French message before allocating for what lies beyond it.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace merovak::documents {

// Nothing (empty or error cell), text, number or boolean. Dates arrive as text "AAAA-MM-JJ"
// ("AAAA-MM-JJ HH:MM:SS" with a time of day).
using Cellule = std::variant<std::monostate, std::string, double, bool>;

struct Feuille {
  std::string nom;
  std::vector<std::vector<Cellule>> lignes;  // every row up to the last one holding a cell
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
// key keeps the first one's place). Each row holds one cell per key, an empty text for a missing
// cell; rows whose cells are all missing or empty are dropped.
struct LignesTableur {
  std::vector<std::string> entetes;
  std::vector<std::vector<Cellule>> lignes;
};
LignesTableur lignesObjets(const Feuille& feuille, std::size_t ligneEntete);

// A cell as text: numbers in their shortest exact form ("12", "0.1"), booleans "true"/"false".
std::string texteCellule(const Cellule& cellule);

}  // namespace merovak::documents
