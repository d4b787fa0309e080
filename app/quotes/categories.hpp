#pragma once
// The colour categories of a quote's lots and sub-parts. Pure.
#include <optional>
#include <string>
#include <vector>

#include "app/core/records.hpp"

namespace merovak::quotes {

// Structure, Gros œuvre, Électricité, Plomberie, Finitions.
const std::vector<CategorieDevis>& categoriesParDefaut();

// The quote's own list, or the default one when it has none.
std::vector<CategorieDevis> categoriesDevis(const std::optional<std::vector<CategorieDevis>>& categories);

// Appends {"cat_" + `maintenant` (ms), "Nouvelle catégorie", #94a3b8}.
std::vector<CategorieDevis> ajouterCategorie(std::vector<CategorieDevis> categories, Horodatage maintenant);

// Removes the category `id`, unless it is the last one left.
std::vector<CategorieDevis> supprimerCategorie(std::vector<CategorieDevis> categories, const std::string& id);

}  // namespace merovak::quotes
