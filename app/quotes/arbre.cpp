/*
 * Turns the flat list of lines into index-based parent, child and root lists, and classifies lines
 * by type. The constructor does the work once; the lookups and branche then read those lists.
 * Indices refer to positions in the borrowed list, and the id map holds views of its strings, so
 * the list must outlive the Arbre and stay unchanged meanwhile.
 */
#include "app/quotes/arbre.hpp"

#include <algorithm>
#include <numeric>

#include "app/pricing/arbre.hpp"

namespace merovak::quotes {

bool estLot(const LigneDevis& l) { return l.type_ligne == TypeLigne::section; }
bool estSousPartie(const LigneDevis& l) { return l.type_ligne == TypeLigne::sous_section; }
bool estLignePrix(const LigneDevis& l) { return !estLot(l) && !estSousPartie(l); }

std::vector<std::string> suivrePhases(Lignes& lignes, const LigneDevis& ligne) {
  std::vector<std::string> ids;
  // Direct sub-lines only: a price line below a phase keeps its quantity.
  for (auto& e : lignes)
    if (e.ligne_parent_id == ligne.id && estLignePrix(e)) {
      e.quantite = ligne.quantite;
      ids.push_back(e.id);
    }
  return ids;
}

std::vector<std::size_t> parOrdre(const Lignes& lignes) {
  std::vector<std::size_t> ordre(lignes.size());
  std::iota(ordre.begin(), ordre.end(), std::size_t{0});
  std::stable_sort(ordre.begin(), ordre.end(),
                   [&](std::size_t a, std::size_t b) { return lignes[a].ordre < lignes[b].ordre; });
  return ordre;
}

Arbre::Arbre(const Lignes& lignes) : lignes_(lignes), enfants_(lignes.size()) {
  // Filled before parentsLignes, which takes this map to resolve parent ids.
  for (std::size_t i = 0; i < lignes.size(); ++i) parId_.emplace(lignes[i].id, i);
  parents_ = pricing::parentsLignes(lignes, parId_);
  // Visiting lines in sorted order leaves each child list and the roots sorted without a sort of
  // their own.
  for (std::size_t i : parOrdre(lignes)) {
    if (parents_[i])
      enfants_[*parents_[i]].push_back(i);
    else
      racines_.push_back(i);
  }
}

std::optional<std::size_t> Arbre::indice(std::string_view id) const {
  auto it = parId_.find(id);
  if (it == parId_.end()) return std::nullopt;
  return it->second;
}

const std::vector<std::size_t>& Arbre::freres(std::size_t i) const {
  return parents_[i] ? enfants_[*parents_[i]] : racines_;
}

std::vector<std::size_t> Arbre::branche(std::size_t sommet) const {
  std::vector<std::size_t> sortie;
  // The index must be a valid position; it is not checked.
  std::vector<std::size_t> pile{sommet};
  while (!pile.empty()) {
    const std::size_t i = pile.back();
    pile.pop_back();
    sortie.push_back(i);
    const auto& enfants = enfants_[i];
    pile.insert(pile.end(), enfants.rbegin(), enfants.rend());
  }
  return sortie;
}

}  // namespace merovak::quotes
