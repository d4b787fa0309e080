#pragma once
// The tree of a quote's lines (through `ligne_parent_id`), by position in the list.
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/core/records.hpp"

namespace merovak::pricing {

// A price line is any line that is neither a lot (`section`) nor a sub-part (`sous_section`).
bool estLignePrix(const LigneDevis& ligne);

// The parent of each line, by position. A parent id naming no line gives none. A line that is its own
// parent, or whose parents loop back to it, would hang from nothing: each loop is cut at its first line
// in list order, which becomes a root with the rest of the loop under it. Pricing and display both
// read the tree through this, so a damaged quote is priced as it is shown. Iterative: a chain as deep
// as the list costs no stack.
std::vector<std::optional<std::size_t>> parentsLignes(
    const std::vector<LigneDevis>& lignes, const std::unordered_map<std::string_view, std::size_t>& parId);

class ArbreLignes {
 public:
  // Borrows the lines; parents as `parentsLignes`. With repeated ids the first wins.
  explicit ArbreLignes(const std::vector<LigneDevis>& lignes);

  std::optional<std::size_t> indice(std::string_view id) const;
  std::optional<std::size_t> parent(std::size_t i) const { return parents_[i]; }
  const std::vector<std::size_t>& enfants(std::size_t i) const { return enfants_[i]; }

  // A price line whose parent is a price line: a phase of a grouping line.
  bool estPhase(std::size_t i) const;
  // Priced lines make the quote's amounts: every price line except the phases.
  bool estChiffree(std::size_t i) const { return estLignePrix(lignes_[i]) && !estPhase(i); }
  // Leaf lines carry recipes and hours: price lines without any child.
  bool estFeuille(std::size_t i) const { return estLignePrix(lignes_[i]) && enfants_[i].empty(); }

  // The line and all its descendants, each once, parents before children.
  std::vector<std::size_t> branche(std::size_t sommet) const;

 private:
  const std::vector<LigneDevis>& lignes_;
  std::unordered_map<std::string_view, std::size_t> parId_;
  std::vector<std::optional<std::size_t>> parents_;
  std::vector<std::vector<std::size_t>> enfants_;
};

}  // namespace merovak::pricing
