#include "app/pricing/arbre.hpp"

namespace merovak::pricing {

bool estLignePrix(const LigneDevis& ligne) {
  return ligne.type_ligne != TypeLigne::section && ligne.type_ligne != TypeLigne::sous_section;
}

ArbreLignes::ArbreLignes(const std::vector<LigneDevis>& lignes)
    : lignes_(lignes), parents_(lignes.size()), enfants_(lignes.size()) {
  parId_.reserve(lignes.size());
  for (std::size_t i = 0; i < lignes.size(); ++i) parId_.try_emplace(lignes[i].id, i);
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    if (!lignes[i].ligne_parent_id) continue;
    if (const auto p = indice(*lignes[i].ligne_parent_id)) {
      parents_[i] = p;
      enfants_[*p].push_back(i);
    }
  }
}

std::optional<std::size_t> ArbreLignes::indice(std::string_view id) const {
  const auto it = parId_.find(id);
  if (it == parId_.end()) return std::nullopt;
  return it->second;
}

bool ArbreLignes::estPhase(std::size_t i) const {
  return estLignePrix(lignes_[i]) && parents_[i] && estLignePrix(lignes_[*parents_[i]]);
}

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
