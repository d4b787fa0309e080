#pragma once
// Finding a field's column from the sheet's header texts, and reading its cells. Pure.
//
// A header is normalised by lower-casing, dropping accents, turning every run of characters other
// than a–z and 0–9 into "_" and trimming "_" ("Désignation" → "designation", "h T.U" → "h_t_u",
// "N°" → "n"). A field lists synonyms; each is tried in order against a header equal to it, then
// (none being equal) each in order against the first header (in column order) that contains it or
// is contained in it: an exact header wins over a containing one. Containment
// only applies when both texts have three characters or more: "N°" (`n`) would otherwise be found in
// "niveau", and a unit synonym `u` in "fournisseur".
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/documents/tableur.hpp"

namespace merovak::documents {

std::string normaliserEntete(std::string_view texte);

// Headers once normalised, for looking up many fields.
class Entetes {
 public:
  explicit Entetes(const std::vector<std::string>& entetes);
  // Column of the first synonym that matches, nothing when none does.
  std::optional<std::size_t> colonne(std::initializer_list<std::string_view> synonymes) const {
    return colonne(std::span<const std::string_view>(synonymes.begin(), synonymes.size()));
  }
  std::optional<std::size_t> colonne(std::span<const std::string_view> synonymes) const;
  // Column whose header text is exactly `nom` (no normalisation).
  std::optional<std::size_t> colonneExacte(std::string_view nom) const;
  const std::vector<std::string>& normalises() const { return normalises_; }

 private:
  std::vector<std::string> entetes_;
  std::vector<std::string> normalises_;
};

// A refused row of an import: its row number (as the import counts them) and why.
struct RejetImport {
  std::int64_t ligne = 0;
  std::string raison;
  bool operator==(const RejetImport&) const = default;
};
void to_json(nlohmann::json& j, const RejetImport& r);

// A number cell when finite; a text read whole as a French number (`lireNombreFrancais`: "1 234,50 €").
// Nothing for an empty or unreadable cell.
std::optional<double> lireNombre(const Cellule& cellule);
// The cell as trimmed text; nothing when that is empty.
std::optional<std::string> lireTexte(const Cellule& cellule);
// Why a row is refused when the cell's trimmed text has more than `longueurMax` characters (code
// points), naming the field; nothing when it fits. The text itself is not quoted: it may be huge.
std::optional<std::string> refusTexteLong(const Cellule& cellule, std::size_t longueurMax, std::string_view champ);

// The cell of a field's column in a row; an empty cell when the sheet has no such column.
const Cellule& cellule(const Rangee& rangee, const std::optional<std::size_t>& colonne);

// A field's column with its length cap and the name a refusal gives it.
struct ChampBorne {
  const std::optional<std::size_t>& colonne;
  std::size_t longueurMax;
  const char* champ;
};
// `refusTexteLong` of the first field past its cap, in the order given.
std::optional<std::string> refusPremierTexteLong(const Rangee& rangee, std::initializer_list<ChampBorne> champs);

}  // namespace merovak::documents
