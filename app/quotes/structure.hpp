#pragma once
// Numbers, lots and the insertion point of a quote's line tree. Pure: lines in, lines out.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/quotes/arbre.hpp"

namespace merovak::quotes {

// Gives a fresh line id on each call.
using SourceIdentifiants = std::function<std::string()>;

// Root lots 1, 2, …; in a lot its sub-parts then its price lines 1.1, 1.2, …; in a sub-part or a line
// with phases, all children in `ordre`. Lines outside this walk keep their number.
Lignes renumeroter(Lignes lignes);

// Number of root lots + 1.
std::string numeroNouveauLot(const Lignes& lignes);
// Parent's number ("1" when empty) "." (children of any kind + 1).
std::string numeroNouvelleSousPartie(const Lignes& lignes, const std::string& parentId);
// Parent's number "." (price-line children + 1); "1" when the parent does not exist.
std::string numeroNouvelleLigne(const Lignes& lignes, const std::string& parentId);

// Largest `ordre` of the quote + 1, or 1 for an empty quote.
std::int64_t ordreSuivant(const Lignes& lignes);

// A lot (`section`) as every creation makes it: empty name, 1 u, prices 0.
LigneDevis nouveauLot(std::string id, std::string numero, double tva, std::int64_t ordre);

// Puts every root price line into a lot: the last root lot before it in `ordre`, else the first one;
// with no root lot, creates lot "1" first. Renumbers when anything changed.
Lignes normaliserLots(Lignes lignes, double tva, const SourceIdentifiants& ids);

// The last root lot, or its last sub-part when it has some; nothing without a lot.
std::optional<std::string> parentInsertion(const Lignes& lignes);

struct LotAssure {
  Lignes lignes;
  std::optional<std::string> parentInsertion;
  std::optional<std::string> lotCree;  // id of the lot that had to be created
};
LotAssure assurerLot(Lignes lignes, double tva, const SourceIdentifiants& ids);

}  // namespace merovak::quotes
