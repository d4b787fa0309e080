#include "app/documents/entetes.hpp"

#include <charconv>
#include <cmath>

#include "app/core/formats.hpp"
#include "app/core/texte.hpp"
#include "app/documents/noms.hpp"

namespace merovak::documents {

std::string normaliserEntete(std::string_view texte) { return texteAplati(texte, '_'); }

Entetes::Entetes(const std::vector<std::string>& entetes) : entetes_(entetes) {
  normalises_.reserve(entetes.size());
  for (const auto& e : entetes) normalises_.push_back(normaliserEntete(e));
}

std::optional<std::size_t> Entetes::colonne(std::span<const std::string_view> synonymes) const {
  // Every synonym's equal header first: "designation" beats "nom" found inside "nom_ouvrage".
  for (const auto synonyme : synonymes) {
    const std::string s = normaliserEntete(synonyme);
    for (std::size_t i = 0; i < normalises_.size(); ++i)
      if (normalises_[i] == s) return i;
  }
  for (const auto synonyme : synonymes) {
    const std::string s = normaliserEntete(synonyme);
    if (s.size() < 3) continue;
    for (std::size_t i = 0; i < normalises_.size(); ++i) {
      const auto& h = normalises_[i];
      if (h.size() >= 3 && (h.find(s) != std::string::npos || s.find(h) != std::string::npos)) return i;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> Entetes::colonneExacte(std::string_view nom) const {
  for (std::size_t i = 0; i < entetes_.size(); ++i)
    if (entetes_[i] == nom) return i;
  return std::nullopt;
}

void to_json(nlohmann::json& j, const RejetImport& r) { j = {{"ligne", r.ligne}, {"raison", r.raison}}; }

std::optional<double> lireNombre(const Cellule& cellule) {
  if (const auto* d = std::get_if<double>(&cellule)) return std::isfinite(*d) ? std::optional(*d) : std::nullopt;
  const auto* t = std::get_if<std::string>(&cellule);
  return t ? lireNombreFrancais(*t) : std::nullopt;
}

std::optional<std::string> lireTexte(const Cellule& cellule) {
  std::string t = rogner(texteCellule(cellule));
  if (t.empty()) return std::nullopt;
  return t;
}

}  // namespace merovak::documents
