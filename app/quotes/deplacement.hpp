#pragma once
// Moving and deleting lines of a quote's tree. Pure: lines in, lines out; an id naming no line, or a
// move that cannot happen, returns the lines unchanged.
#include <string>

#include "app/quotes/arbre.hpp"

namespace merovak::quotes {

// `sens` −1 moves up, +1 down. A line with a parent swaps `ordre` with its neighbouring sibling; a root
// line moves with its descendants as a block, and `ordre` is rewritten 1, 2, … in block order.
Lignes deplacerLigne(Lignes lignes, const std::string& id, int sens);
bool peutMonter(const Lignes& lignes, const std::string& id);
bool peutDescendre(const Lignes& lignes, const std::string& id);

// Drops the dragged line (with its block) just before the target, both under the same parent;
// `ordre` is rewritten 1, 2, … over the whole list.
Lignes deposerAvant(Lignes lignes, const std::string& deplaceeId, const std::string& cibleId);

// Removes the line and all its descendants.
Lignes supprimerBranche(Lignes lignes, const std::string& id);

}  // namespace merovak::quotes
