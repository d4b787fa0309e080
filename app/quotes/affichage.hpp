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

// Everything the table draws of one line's place in the tree, for every line at once (all branches
// open, depth-first in `ordre`); the page hides the children of closed rows itself.
struct RangeeArbre {
  std::size_t indice = 0;  // position in the line list
  int profondeur = 0;
  std::optional<std::string> parentId;
  std::size_t nbEnfants = 0;
  int indentation = 0;  // as `indentationLigne`
  std::optional<std::string> couleur;  // as `couleurLigne`
  std::optional<std::string> icone;  // the category id naming the icon: own, else nearest ancestor's
  bool phase = false;  // a price line under a price line
  bool aSousParties = false;
  bool peutMonter = false;
  bool peutDescendre = false;
};
std::vector<RangeeArbre> rangeesArbre(const Lignes& lignes, const std::vector<CategorieDevis>& categories);

}  // namespace merovak::quotes
