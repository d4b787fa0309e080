#pragma once
// The tree of a quote's lines, read from the flat list through `ligne_parent_id` and `ordre`.
//
// A line whose parent id names no line counts as a root line, so that no line falls out of the tree.
// Parent loops are cut as pricing cuts them (`pricing::parentsLignes`): every line hangs from a root.
// The walks are iterative, so a long parent chain costs no stack.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/core/records.hpp"

namespace merovak::quotes {

using Lignes = std::vector<LigneDevis>;

bool estLot(const LigneDevis& l);
bool estSousPartie(const LigneDevis& l);
// Any line that is neither a lot nor a sub-part.
bool estLignePrix(const LigneDevis& l);
// The phases of a line (its price sub-lines) take its quantity; answers the ids of those changed.
std::vector<std::string> suivrePhases(Lignes& lignes, const LigneDevis& ligne);

class Arbre {
 public:
  // Borrows the lines; with repeated ids the first wins.
  explicit Arbre(const Lignes& lignes);

  std::optional<std::size_t> indice(std::string_view id) const;
  std::optional<std::size_t> parent(std::size_t i) const { return parents_[i]; }
  // Children and roots are sorted by `ordre`, ties kept in list order.
  const std::vector<std::size_t>& enfants(std::size_t i) const { return enfants_[i]; }
  const std::vector<std::size_t>& racines() const { return racines_; }
  // Siblings of a line (the roots for a root line), itself included.
  const std::vector<std::size_t>& freres(std::size_t i) const;
  // The line then its descendants, depth-first in `ordre`.
  std::vector<std::size_t> branche(std::size_t sommet) const;

 private:
  const Lignes& lignes_;
  std::unordered_map<std::string_view, std::size_t> parId_;
  std::vector<std::optional<std::size_t>> parents_;
  std::vector<std::vector<std::size_t>> enfants_;
  std::vector<std::size_t> racines_;
};

// Positions of the lines sorted by `ordre`, ties kept in list order.
std::vector<std::size_t> parOrdre(const Lignes& lignes);

}  // namespace merovak::quotes
