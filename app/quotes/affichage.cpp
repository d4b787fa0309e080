/*
 * Flattens the tree of quote lines into table rows, with the depth, indentation, colour and icon
 * each row needs. Parents, children and order come from an Arbre built afresh inside the functions
 * that need one, so nothing is kept between calls. lignesAffichees follows open lines only, while
 * rangeesArbre walks the whole tree and hands colour and icon down from parent to child.
 * indentationLigne and couleurLigne answer for a single line, and their rules must stay in step
 * with rangeesArbre.
 */
#include "app/quotes/affichage.hpp"

#include <algorithm>

namespace merovak::quotes {

namespace {

// The pointer leads into the caller's vector and is valid only while that vector is unchanged. An
// absent or unknown id gives null, which the callers treat as no category of its own.
const CategorieDevis* categorie(const std::vector<CategorieDevis>& categories, const std::optional<std::string>& id) {
  if (!id) return nullptr;
  auto it = std::find_if(categories.begin(), categories.end(), [&](const CategorieDevis& c) { return c.id == *id; });
  return it == categories.end() ? nullptr : &*it;
}

}  // namespace

std::vector<LigneAffichee> lignesAffichees(const Lignes& lignes, const std::set<std::string>& ouvertes) {
  const Arbre arbre(lignes);
  std::vector<LigneAffichee> lignesVues;
  // Depth-first with an explicit stack: a long parent chain costs no call stack.
  std::vector<std::pair<std::size_t, int>> pile;
  const auto& racines = arbre.racines();
  // Pushed in reverse because the stack is read from its end: the first root is then popped first.
  // Children are pushed the same way.
  for (auto r = racines.rbegin(); r != racines.rend(); ++r) pile.emplace_back(*r, 0);
  while (!pile.empty()) {
    const auto [i, profondeur] = pile.back();
    pile.pop_back();
    const auto& enfants = arbre.enfants(i);
    const auto p = arbre.parent(i);
    lignesVues.push_back({lignes[i], profondeur, !enfants.empty(),
                          p ? std::optional<std::string>(lignes[*p].id) : std::nullopt, enfants.size()});
    // A closed line is still listed with its child count; only its descendants are left out.
    if (!ouvertes.contains(lignes[i].id)) continue;
    for (auto e = enfants.rbegin(); e != enfants.rend(); ++e) pile.emplace_back(*e, profondeur + 1);
  }
  return lignesVues;
}

int indentationLigne(const Lignes& lignes, const LigneDevis& ligne, int profondeur) {
  int retrait = 12 + 28 * profondeur;
  if (!ligne.ligne_parent_id) return retrait;
  auto parent = std::find_if(lignes.begin(), lignes.end(),
                             [&](const LigneDevis& l) { return l.id == *ligne.ligne_parent_id; });
  // A phase at depth 2 gets 12 + 28 × 2 + 20 = 88. A parent id that names no line adds nothing.
  if (parent != lignes.end() && estLignePrix(*parent)) retrait += 20;
  return retrait;
}

std::optional<std::string> couleurLigne(const LigneDevis& ligne, const Lignes& lignes,
                                        const std::vector<CategorieDevis>& categories) {
  if (const auto* c = categorie(categories, ligne.categorie_id)) return c->couleur;
  Arbre arbre(lignes);
  // The climb starts from the parent id held by the line passed in, so that line need not be in
  // the list itself.
  auto i = ligne.ligne_parent_id ? arbre.indice(*ligne.ligne_parent_id) : std::nullopt;
  // Bounded by the number of lines, so that a parent cycle cannot loop.
  for (std::size_t pas = 0; i && pas < lignes.size(); ++pas) {
    if (const auto* c = categorie(categories, lignes[*i].categorie_id)) return c->couleur;
    i = arbre.parent(*i);
  }
  return std::nullopt;
}

std::vector<RangeeArbre> rangeesArbre(const Lignes& lignes, const std::vector<CategorieDevis>& categories) {
  const Arbre arbre(lignes);
  std::vector<RangeeArbre> rangees;
  rangees.reserve(lignes.size());
  std::vector<bool> vu(lignes.size(), false);
  // Depth-first with an explicit stack: the category and icon of the parent are known on the way down.
  struct Pas {
    std::size_t i;
    int profondeur;
    std::size_t rang, nbFreres;
    std::optional<std::string> couleur, icone;
  };
  std::vector<Pas> pile;
  const auto& racines = arbre.racines();
  for (std::size_t k = racines.size(); k-- > 0;) pile.push_back({racines[k], 0, k, racines.size(), {}, {}});
  while (!pile.empty()) {
    // Taken out whole before the pop, since the pushes further down may reallocate the stack.
    Pas pas = std::move(pile.back());
    pile.pop_back();
    if (vu[pas.i]) continue;
    vu[pas.i] = true;
    const LigneDevis& l = lignes[pas.i];
    RangeeArbre r;
    r.indice = pas.i;
    r.profondeur = pas.profondeur;
    const auto p = arbre.parent(pas.i);
    if (p) r.parentId = lignes[*p].id;
    const auto& enfants = arbre.enfants(pas.i);
    r.nbEnfants = enfants.size();
    r.phase = estLignePrix(l) && p && estLignePrix(lignes[*p]);
    r.indentation = 12 + 28 * pas.profondeur + (p && estLignePrix(lignes[*p]) ? 20 : 0);
    const auto* c = categorie(categories, l.categorie_id);
    // An id that matches no category inherits the parent's colour, as in couleurLigne. The icon
    // below differs: any non-empty id is kept without looking it up.
    r.couleur = c ? std::optional(c->couleur) : pas.couleur;
    r.icone = l.categorie_id && !l.categorie_id->empty() ? l.categorie_id : pas.icone;
    r.aSousParties = estLot(l) && std::any_of(enfants.begin(), enfants.end(),
                                              [&](std::size_t e) { return estSousPartie(lignes[e]); });
    // The rank is the position among siblings: with 3 of them, rank 0 can only go down and rank 2
    // only up.
    r.peutMonter = pas.rang > 0;
    r.peutDescendre = pas.rang + 1 < pas.nbFreres;
    for (std::size_t k = enfants.size(); k-- > 0;)
      pile.push_back({enfants[k], pas.profondeur + 1, k, enfants.size(), r.couleur, r.icone});
    // Moved last, because the children pushed above copy the colour and icon out of this row.
    rangees.push_back(std::move(r));
  }
  return rangees;
}

}  // namespace merovak::quotes
