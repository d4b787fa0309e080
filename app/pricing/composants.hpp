#pragma once
// Cost of one recipe component for one unit of its work package. Pure; an unresolved reference
// (material, tool or machine missing from its index, or an index not passed) costs 0.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/core/records.hpp"

namespace merovak::pricing {

using IndexMateriaux = std::unordered_map<std::string, Materiau>;
using IndexEngins = std::unordered_map<std::string, Engin>;
using IndexMaterielsReutilisables = std::unordered_map<std::string, MaterielReutilisable>;

// By id; a later record with the same id replaces an earlier one.
template <class Enregistrement>
std::unordered_map<std::string, Enregistrement> indexer(const std::vector<Enregistrement>& liste) {
  std::unordered_map<std::string, Enregistrement> index;
  index.reserve(liste.size());
  for (const auto& e : liste) index.insert_or_assign(e.id, e);
  return index;
}

// Optional context of a costing call; the indexes are borrowed and may be null (not passed).
struct ContexteChiffrage {
  std::optional<std::string_view> uniteOuvrage;  // the unit whose bulking applies (borrowed too)
  const IndexEngins* enginsIndex = nullptr;
  const IndexMaterielsReutilisables* materielsReutilisablesIndex = nullptr;
};

// The quantity, times the bulking factor of the work unit for a material; labour and equipment never bulk.
double quantiteEffective(const Composant& composant, std::string_view uniteOuvrage);

// The material with the component's purchase price and percentage overrides applied where present.
Materiau materiauAvecSurcharges(const Materiau& materiau, const Composant& composant);

// p × (1 + transport% + handling%) × (1 + losses%), unrounded.
double coutUnitaireMateriau(const Materiau& materiau);
// The same for `materiauAvecSurcharges(materiau, composant)`, without copying the material.
double coutUnitaireMateriau(const Materiau& materiau, const Composant& composant);

// Labour: rate (override, else the hourly rate) × q × workers. Equipment: component override, else the
// tool's cost, else the machine's site price, else 0; × q. Material: override × q, else the catalogue
// material's cost with the component's overrides × q, else 0. The work unit is the context's, else "u".
double coutComposant(const Composant& composant, const IndexMateriaux& materiaux,
                     const Parametres& parametres, const ContexteChiffrage& contexte = {});
// The same with the work unit's bulking factor already known (a recipe computes it once).
double coutComposant(const Composant& composant, const IndexMateriaux& materiaux,
                     const Parametres& parametres, const ContexteChiffrage& contexte,
                     double facteurFoisonnement);

// A blank component of the given type, with a fresh `localId` and quantity 1.
Composant nouveauComposant(TypeComposant type);

}  // namespace merovak::pricing
