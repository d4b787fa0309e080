/*
 * Refuses line lists that are too long, too deep or looped, and tells why a line's amounts cannot
 * be typed in directly. The tree checks throw an Erreur with a message in French, while
 * refusSaisieDirecte returns its message, or nothing when typing is allowed.
 */
#include "app/quotes/controle.hpp"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "app/core/erreurs.hpp"
#include "app/core/limites.hpp"

namespace merovak::quotes {

void refuserTropDeLignes(std::size_t nombre) {
  if (nombre > kLignesMaxDevis)
    throw Erreur("Un devis ne peut pas dépasser " + std::to_string(kLignesMaxDevis) + " lignes (" +
                 std::to_string(nombre) + " demandées).");
}

void refuserTropProfond() {
  throw Erreur("Une ligne ne peut pas être imbriquée sur plus de " + std::to_string(kProfondeurMaxLignes) +
               " niveaux.");
}

void verifierArbre(const Lignes& lignes) {
  refuserTropDeLignes(lignes.size());
  std::unordered_map<std::string_view, std::size_t> parId;
  parId.reserve(lignes.size());
  // The first of repeated ids wins, as in Arbre.
  for (std::size_t i = 0; i < lignes.size(); ++i) parId.try_emplace(lignes[i].id, i);
  // Depth of each line once known (0: not yet); a walk up stops at the first known line.
  std::vector<std::size_t> connue(lignes.size(), 0);
  std::vector<std::size_t> chemin;
  for (std::size_t depart = 0; depart < lignes.size(); ++depart) {
    if (connue[depart]) continue;
    chemin.clear();
    std::optional<std::size_t> k = depart;
    std::size_t base = 0;
    while (k) {
      if (connue[*k]) {
        base = connue[*k];
        break;
      }
      // A line met twice on one walk up: its parents lead back to it.
      if (std::find(chemin.begin(), chemin.end(), *k) != chemin.end()) {
        const auto& l = lignes[*k];
        throw Erreur("La ligne « " + (l.designation.empty() ? l.id : l.designation) +
                     " » ne peut pas être rangée sous l'une de ses propres sous-lignes.");
      }
      // This cap also keeps the linear search above short, as the path cannot grow far past the
      // limit.
      if (chemin.size() > kProfondeurMaxLignes) refuserTropProfond();
      chemin.push_back(*k);
      const auto& parent = lignes[*k].ligne_parent_id;
      if (!parent) break;
      const auto it = parId.find(*parent);
      // A parent id that names no line ends the walk, so the line counts as a root.
      k = it == parId.end() ? std::nullopt : std::optional(it->second);
    }
    // Numbers the path from its top down. For c under b under a, the path is c, b, a and the
    // depths become a = 1, b = 2, c = 3; a later d under b starts from 2 and gets 3.
    for (auto c = chemin.rbegin(); c != chemin.rend(); ++c) connue[*c] = ++base;
    if (base > kProfondeurMaxLignes) refuserTropProfond();
  }
}

std::optional<std::string> refusSaisieDirecte(const LigneDevis& l) {
  // Tested before the snapshot, so a grouping line that also has one gets the sub-lines message.
  if (!estLignePrix(l) || l.est_ligne_regroupement.value_or(false))
    return "Les montants de cette ligne se calculent à partir de ses sous-lignes.";
  if (l.ouvrage_snapshot) return "Cette ligne suit un ouvrage de la bibliothèque : modifiez sa recette.";
  return std::nullopt;
}

}  // namespace merovak::quotes
