#pragma once
// The shape rules of a quote's line tree, enforced by the host wherever lines are stored or edited.
//
// A quote holds at most `kLignesMaxDevis` lines and nests at most `kProfondeurMaxLignes` levels; no
// line hangs, through its parents, below itself. A parent id naming no line is allowed (the line then
// counts as a root, see `Arbre`).
#include <optional>
#include <string>
#include <string_view>

#include "app/quotes/arbre.hpp"

namespace merovak::quotes {

// Raises `Erreur` with a French message for the first rule the lines break.
void verifierArbre(const Lignes& lignes);

// Depth of line `i` (a root line is 1), following parents through `indice`; stops counting past
// `kProfondeurMaxLignes` + 1, so a cycle answers a depth beyond the cap.
template <class Indice>
std::size_t profondeur(const Lignes& lignes, std::size_t i, const Indice& indice);

void refuserTropDeLignes(std::size_t nombre);
void refuserTropProfond();

// Why the per-unit amounts of a line cannot be typed (a grouping line, a lot, a line frozen on a work
// package), or nothing when they can.
std::optional<std::string> refusSaisieDirecte(const LigneDevis& ligne);

}  // namespace merovak::quotes

#include "app/core/limites.hpp"

namespace merovak::quotes {

template <class Indice>
std::size_t profondeur(const Lignes& lignes, std::size_t i, const Indice& indice) {
  std::size_t n = 1;
  std::optional<std::size_t> k = i;
  while (n <= kProfondeurMaxLignes && lignes[*k].ligne_parent_id) {
    k = indice(*lignes[*k].ligne_parent_id);
    if (!k) break;
    ++n;
  }
  return n;
}

}  // namespace merovak::quotes
