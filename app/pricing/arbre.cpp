/*
 * Builds the tree of a quote's lines once, as positions in the list, and answers questions on it.
 * The constructor indexes the ids, has `parentsLignes` settle the parents and cut loops, then
 * derives the children from those parents, so both directions agree. The index holds views into
 * the lines' ids: the list must outlive the tree and stay unchanged.
 */
#include "app/pricing/arbre.hpp"

#include <algorithm>

namespace merovak::pricing {

bool estLignePrix(const LigneDevis& ligne) {
  return ligne.type_ligne != TypeLigne::section && ligne.type_ligne != TypeLigne::sous_section;
}

std::vector<std::optional<std::size_t>> parentsLignes(
    const std::vector<LigneDevis>& lignes, const std::unordered_map<std::string_view, std::size_t>& parId) {
  const std::size_t n = lignes.size();
  std::vector<std::optional<std::size_t>> parents(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!lignes[i].ligne_parent_id) continue;
    if (const auto it = parId.find(*lignes[i].ligne_parent_id); it != parId.end()) parents[i] = it->second;
  }
  // Up from each line not yet seen; meeting a line of the current climb again closes a loop.
  enum class Etat : char { neuf, enCours, fait };
  std::vector<Etat> etat(n, Etat::neuf);
  std::vector<std::size_t> chemin;
  for (std::size_t i = 0; i < n; ++i) {
    if (etat[i] != Etat::neuf) continue;
    chemin.clear();
    for (std::size_t j = i;;) {
      etat[j] = Etat::enCours;
      chemin.push_back(j);
      const auto p = parents[j];
      // A root, or a line settled by an earlier climb: nothing above it can lead back here.
      if (!p || etat[*p] == Etat::fait) break;
      if (etat[*p] == Etat::enCours) {
        const auto debut = std::find(chemin.begin(), chemin.end(), *p);
        parents[*std::min_element(debut, chemin.end())].reset();
        break;
      }
      j = *p;
    }
    for (std::size_t k : chemin) etat[k] = Etat::fait;
  }
  return parents;
}

ArbreLignes::ArbreLignes(const std::vector<LigneDevis>& lignes)
    : lignes_(lignes), enfants_(lignes.size()) {
  parId_.reserve(lignes.size());
  for (std::size_t i = 0; i < lignes.size(); ++i) parId_.try_emplace(lignes[i].id, i);
  parents_ = parentsLignes(lignes, parId_);
  // Going up the list keeps each line's children in list order.
  for (std::size_t i = 0; i < lignes.size(); ++i)
    if (parents_[i]) enfants_[*parents_[i]].push_back(i);
}

std::optional<std::size_t> ArbreLignes::indice(std::string_view id) const {
  const auto it = parId_.find(id);
  if (it == parId_.end()) return std::nullopt;
  return it->second;
}

bool ArbreLignes::estPhase(std::size_t i) const {
  return estLignePrix(lignes_[i]) && parents_[i] && estLignePrix(lignes_[*parents_[i]]);
}

// Breadth first: the result doubles as the queue. `sommet` must be a valid position.
std::vector<std::size_t> ArbreLignes::branche(std::size_t sommet) const {
  std::vector<std::size_t> resultat{sommet};
  std::vector<bool> vu(lignes_.size(), false);
  vu[sommet] = true;
  // A parent loop in damaged data must not loop forever.
  for (std::size_t k = 0; k < resultat.size(); ++k)
    for (std::size_t e : enfants_[resultat[k]])
      if (!vu[e]) {
        vu[e] = true;
        resultat.push_back(e);
      }
  return resultat;
}

}  // namespace merovak::pricing
