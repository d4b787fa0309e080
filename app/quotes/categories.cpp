/*
 * Provides the default colour categories and edits a quote's own list. The editing functions take
 * the list by value and return a new one, so the caller has to store the result.
 */
#include "app/quotes/categories.hpp"

namespace merovak::quotes {

const std::vector<CategorieDevis>& categoriesParDefaut() {
  static const std::vector<CategorieDevis> kDefaut{
      {"structure", "Structure", "#1d4ed8"}, {"gros_oeuvre", "Gros œuvre", "#475569"},
      {"elec", "Électricité", "#ea580c"},    {"plomberie", "Plomberie", "#0284c7"},
      {"finitions", "Finitions", "#7c3aed"},
  };
  return kDefaut;
}

std::vector<CategorieDevis> categoriesDevis(const std::optional<std::vector<CategorieDevis>>& categories) {
  // An absent list and an empty one are treated alike.
  if (!categories || categories->empty()) return categoriesParDefaut();
  return *categories;
}

std::vector<CategorieDevis> ajouterCategorie(std::vector<CategorieDevis> categories, Horodatage maintenant) {
  // The id is built from the time alone, so ids differ as long as each call gets a different
  // value.
  categories.push_back({"cat_" + std::to_string(maintenant), "Nouvelle catégorie", "#94a3b8"});
  return categories;
}

std::vector<CategorieDevis> supprimerCategorie(std::vector<CategorieDevis> categories, const std::string& id) {
  auto reste = categories;
  std::erase_if(reste, [&](const CategorieDevis& c) { return c.id == id; });
  // Checked after removal: with repeated ids, removing one id could otherwise empty the list.
  return reste.empty() ? categories : reste;
}

}  // namespace merovak::quotes
