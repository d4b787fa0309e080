#pragma once
// Small trees of quote lines for the structure suites.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/quotes/arbre.hpp"

namespace merovak::test {

inline LigneDevis ligneDe(std::string id, std::optional<TypeLigne> type, std::optional<std::string> parent,
                          std::int64_t ordre) {
  LigneDevis l;
  l.id = std::move(id);
  l.type_ligne = type;
  l.ligne_parent_id = std::move(parent);
  l.ordre = ordre;
  return l;
}
inline LigneDevis lot(std::string id, std::int64_t ordre) {
  return ligneDe(std::move(id), TypeLigne::section, std::nullopt, ordre);
}
inline LigneDevis sousPartie(std::string id, std::string parent, std::int64_t ordre) {
  return ligneDe(std::move(id), TypeLigne::sous_section, std::move(parent), ordre);
}
inline LigneDevis prix(std::string id, std::optional<std::string> parent, std::int64_t ordre) {
  return ligneDe(std::move(id), TypeLigne::prestation, std::move(parent), ordre);
}

inline const LigneDevis& trouver(const quotes::Lignes& lignes, const std::string& id) {
  return *std::find_if(lignes.begin(), lignes.end(), [&](const LigneDevis& l) { return l.id == id; });
}

// Ids sorted by `ordre`: the order the quote shows once its tree is walked.
inline std::vector<std::string> idsParOrdre(const quotes::Lignes& lignes) {
  std::vector<std::string> ids;
  for (std::size_t i : quotes::parOrdre(lignes)) ids.push_back(lignes[i].id);
  return ids;
}

// id → numero for every line, "∅" when absent.
inline std::vector<std::pair<std::string, std::string>> numeros(const quotes::Lignes& lignes) {
  std::vector<std::pair<std::string, std::string>> n;
  for (const auto& l : lignes) n.emplace_back(l.id, l.numero.value_or("∅"));
  return n;
}

}  // namespace merovak::test
