#pragma once
// What the line table shows of the tree: rows in display order, indentation, colours. Pure.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/quotes/arbre.hpp"

namespace merovak::quotes {

struct LigneAffichee {
  LigneDevis ligne;
  int profondeur = 0;  // 0 at the root
  bool aEnfants = false;
  std::optional<std::string> parentId;
  std::size_t nbEnfants = 0;
};

// Depth-first from the root lines in `ordre`; a line's children only when it is in `ouvertes`.
std::vector<LigneAffichee> lignesAffichees(const Lignes& lignes, const std::set<std::string>& ouvertes);

// 12 + 28 × depth pixels, plus 20 for a phase (a line whose parent is a price line).
int indentationLigne(const Lignes& lignes, const LigneDevis& ligne, int profondeur);

// The colour (#rrggbb) of the line's category, else of its nearest ancestor's; none without one.
std::optional<std::string> couleurLigne(const LigneDevis& ligne, const Lignes& lignes,
                                        const std::vector<CategorieDevis>& categories);

}  // namespace merovak::quotes
