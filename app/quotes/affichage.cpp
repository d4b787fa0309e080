#include "app/quotes/affichage.hpp"

#include <algorithm>

namespace merovak::quotes {

namespace {

void afficher(const Lignes& lignes, const Arbre& arbre, const std::set<std::string>& ouvertes, std::size_t i,
              int profondeur, std::vector<bool>& vu, std::vector<LigneAffichee>& lignesVues) {
  if (vu[i]) return;
  vu[i] = true;
  const auto& enfants = arbre.enfants(i);
  auto p = arbre.parent(i);
  lignesVues.push_back({lignes[i], profondeur, !enfants.empty(),
                        p ? std::optional<std::string>(lignes[*p].id) : std::nullopt, enfants.size()});
  if (!ouvertes.contains(lignes[i].id)) return;
  for (std::size_t e : enfants) afficher(lignes, arbre, ouvertes, e, profondeur + 1, vu, lignesVues);
}

const CategorieDevis* categorie(const std::vector<CategorieDevis>& categories, const std::optional<std::string>& id) {
  if (!id) return nullptr;
  auto it = std::find_if(categories.begin(), categories.end(), [&](const CategorieDevis& c) { return c.id == *id; });
  return it == categories.end() ? nullptr : &*it;
}

}  // namespace

std::vector<LigneAffichee> lignesAffichees(const Lignes& lignes, const std::set<std::string>& ouvertes) {
  Arbre arbre(lignes);
  std::vector<bool> vu(lignes.size(), false);
  std::vector<LigneAffichee> lignesVues;
  for (std::size_t r : arbre.racines()) afficher(lignes, arbre, ouvertes, r, 0, vu, lignesVues);
  return lignesVues;
}

int indentationLigne(const Lignes& lignes, const LigneDevis& ligne, int profondeur) {
  int retrait = 12 + 28 * profondeur;
  if (!ligne.ligne_parent_id) return retrait;
  auto parent = std::find_if(lignes.begin(), lignes.end(),
                             [&](const LigneDevis& l) { return l.id == *ligne.ligne_parent_id; });
  if (parent != lignes.end() && estLignePrix(*parent)) retrait += 20;
  return retrait;
}

std::optional<std::string> couleurLigne(const LigneDevis& ligne, const Lignes& lignes,
                                        const std::vector<CategorieDevis>& categories) {
  if (const auto* c = categorie(categories, ligne.categorie_id)) return c->couleur;
  Arbre arbre(lignes);
  auto i = ligne.ligne_parent_id ? arbre.indice(*ligne.ligne_parent_id) : std::nullopt;
  // Bounded by the number of lines, so that a parent cycle cannot loop.
  for (std::size_t pas = 0; i && pas < lignes.size(); ++pas) {
    if (const auto* c = categorie(categories, lignes[*i].categorie_id)) return c->couleur;
    i = arbre.parent(*i);
  }
  return std::nullopt;
}

}  // namespace merovak::quotes
