/*
 * Finds which column of an imported sheet holds a field, then turns that column's cells into
 * numbers, texts or refusal messages. An `Entetes` keeps the header texts twice, as given and
 * normalised, at the same indices, so a match in either list is directly a column number. That
 * optional number goes to `cellule`, which hands out an empty cell when there is none, so the code
 * reading a row needs no separate case for a missing column.
 */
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
  // Containment is tested both ways: the synonym "designation" finds the header
  // "designation_ouvrage", and the synonym "qte_prevue" finds the header "qte". The outer loop is
  // over synonyms, so their order outranks the order of the columns.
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
  const auto* t = std::get_if<Texte>(&cellule);
  return t ? lireNombreFrancais(t->str()) : std::nullopt;
}

std::optional<std::string> lireTexte(const Cellule& cellule) {
  std::string t = rogner(texteCellule(cellule));
  if (t.empty()) return std::nullopt;
  return t;
}

std::optional<std::string> refusTexteLong(const Cellule& cellule, std::size_t longueurMax, std::string_view champ) {
  const auto* texte = std::get_if<Texte>(&cellule);
  if (!texte || texte->str().size() <= longueurMax) return std::nullopt;  // bytes ≥ characters
  const std::string_view t = rognerVue(texte->str());
  std::size_t caracteres = 0;
  // Counts the bytes that do not continue a UTF-8 character: "é" is the two bytes C3 A9, of which
  // C3 alone counts, giving 1.
  for (const char c : t) caracteres += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (caracteres <= longueurMax) return std::nullopt;
  return "Texte trop long dans « " + std::string(champ) + " » : " + std::to_string(caracteres) + " caractères (" +
         std::to_string(longueurMax) + " au plus)";
}

const Cellule& cellule(const Rangee& rangee, const std::optional<std::size_t>& colonne) {
  // Static because a reference to it is returned: a local would be gone by the time the caller
  // reads it.
  static const Cellule vide{};
  return colonne ? rangee[*colonne] : vide;
}

std::optional<std::string> refusPremierTexteLong(const Rangee& rangee, std::initializer_list<ChampBorne> champs) {
  for (const auto& f : champs)
    if (auto refus = refusTexteLong(cellule(rangee, f.colonne), f.longueurMax, f.champ)) return refus;
  return std::nullopt;
}

}  // namespace merovak::documents
