/*
 * Numbers the lines of a quote and keeps its price lines inside lots. The tree walks build an
 * `Arbre` from the flat list and then handle lines by their index in that list, so lines must not
 * move while those indices are in use. `normaliserLots` and `assurerLot` share one routine that
 * rehouses root price lines and renumbers when needed; `assurerLot` then looks for the insertion
 * point in its result. The functions that number a new line only compute a text from the current
 * tree and change nothing.
 */
#include "app/quotes/structure.hpp"

#include <algorithm>

namespace merovak::quotes {

namespace {

// Numbers the descendants of `sommet` from its own number, with an explicit stack.
void numeroter(Lignes& lignes, const Arbre& arbre, std::size_t sommet) {
  std::vector<std::size_t> pile{sommet};
  std::vector<std::size_t> suite;
  while (!pile.empty()) {
    const std::size_t i = pile.back();
    pile.pop_back();
    const auto& enfants = arbre.enfants(i);
    suite.clear();
    if (estLot(lignes[i])) {
      // Sub-parts come before direct price lines whatever their `ordre`.
      for (std::size_t e : enfants)
        if (estSousPartie(lignes[e])) suite.push_back(e);
      // Children of a lot that are neither sub-parts nor price lines stay out of `suite`, so they
      // and their descendants keep their numbers.
      for (std::size_t e : enfants)
        if (estLignePrix(lignes[e])) suite.push_back(e);
    } else {
      suite = enfants;
    }
    const std::string base = lignes[i].numero.value_or("");
    std::size_t rang = 0;
    // In lot 2 with children price line A, sub-part B, price line C, this gives B 2.1, A 2.2 and C
    // 2.3.
    for (std::size_t e : suite) lignes[e].numero = base + "." + std::to_string(++rang);
    // Pushed in reverse so that the first child is popped first. Each child already has its new
    // number, which becomes the prefix for its own children.
    pile.insert(pile.end(), suite.rbegin(), suite.rend());
  }
}

std::size_t nombreLotsRacine(const Lignes& lignes, const Arbre& arbre) {
  return static_cast<std::size_t>(
      std::count_if(arbre.racines().begin(), arbre.racines().end(), [&](std::size_t i) { return estLot(lignes[i]); }));
}

// Normalisation, telling which lot it created.
LotAssure normaliser(Lignes lignes, double tva, const SourceIdentifiants& ids) {
  LotAssure r;
  std::vector<std::size_t> lotsRacine;
  std::vector<std::size_t> prixRacine;
  {
    Arbre arbre(lignes);
    for (std::size_t i : arbre.racines()) (estLot(lignes[i]) ? lotsRacine : prixRacine).push_back(i);
    // Root lines that are neither lots nor price lines are left at the root.
    std::erase_if(prixRacine, [&](std::size_t i) { return !estLignePrix(lignes[i]); });
    if (!lotsRacine.empty()) {
      bool change = false;
      std::optional<std::size_t> dernierLot;
      for (std::size_t i : arbre.racines()) {
        if (estLot(lignes[i])) {
          dernierLot = i;
        } else if (estLignePrix(lignes[i])) {
          // With roots P1, L1, P2, L2, P3, line P1 has no lot before it and goes to L1, P2 goes to
          // L1 and P3 to L2.
          lignes[i].ligne_parent_id = lignes[dernierLot.value_or(lotsRacine.front())].id;
          change = true;
        }
      }
      r.lignes = change ? renumeroter(std::move(lignes)) : std::move(lignes);
      return r;
    }
  }
  // Reached whenever there is no root lot, so even an empty quote gets one.
  LigneDevis lot = nouveauLot(ids(), "1", tva, 1);
  // Parents are set before the lot is inserted at the front, because that insertion shifts every
  // index by one.
  for (std::size_t i : prixRacine) lignes[i].ligne_parent_id = lot.id;
  r.lotCree = lot.id;
  lignes.insert(lignes.begin(), std::move(lot));
  r.lignes = renumeroter(std::move(lignes));
  return r;
}

}  // namespace

Lignes renumeroter(Lignes lignes) {
  Arbre arbre(lignes);
  std::size_t rang = 0;
  for (std::size_t i : arbre.racines()) {
    // A root line that is not a lot uses up no number.
    if (!estLot(lignes[i])) continue;
    lignes[i].numero = std::to_string(++rang);
    numeroter(lignes, arbre, i);
  }
  return lignes;
}

std::string numeroNouveauLot(const Lignes& lignes) {
  return std::to_string(nombreLotsRacine(lignes, Arbre(lignes)) + 1);
}

std::string numeroNouvelleSousPartie(const Lignes& lignes, const std::string& parentId) {
  Arbre arbre(lignes);
  auto p = arbre.indice(parentId);
  std::string base = p ? lignes[*p].numero.value_or("") : "";
  // An unknown parent counts as having no children, so it gives "1.1".
  if (base.empty()) base = "1";
  return base + "." + std::to_string((p ? arbre.enfants(*p).size() : 0) + 1);
}

std::string numeroNouvelleLigne(const Lignes& lignes, const std::string& parentId) {
  Arbre arbre(lignes);
  auto p = arbre.indice(parentId);
  if (!p) return "1";
  const auto& enfants = arbre.enfants(*p);
  auto n = std::count_if(enfants.begin(), enfants.end(), [&](std::size_t e) { return estLignePrix(lignes[e]); });
  return lignes[*p].numero.value_or("") + "." + std::to_string(n + 1);
}

std::int64_t ordreSuivant(const Lignes& lignes) {
  if (lignes.empty()) return 1;
  return std::max_element(lignes.begin(), lignes.end(),
                          [](const LigneDevis& a, const LigneDevis& b) { return a.ordre < b.ordre; })
             ->ordre +
         1;
}

LigneDevis nouveauLot(std::string id, std::string numero, double tva, std::int64_t ordre) {
  LigneDevis lot;
  lot.id = std::move(id);
  lot.type_ligne = TypeLigne::section;
  lot.numero = std::move(numero);
  lot.unite = "u";
  lot.quantite = 1;
  lot.prix_unitaire_ht = 0;
  lot.cout_unitaire_ht = 0;
  lot.tva = tva;
  lot.ordre = ordre;
  return lot;
}

Lignes normaliserLots(Lignes lignes, double tva, const SourceIdentifiants& ids) {
  return normaliser(std::move(lignes), tva, ids).lignes;
}

std::optional<std::string> parentInsertion(const Lignes& lignes) {
  Arbre arbre(lignes);
  std::optional<std::size_t> lot;
  for (std::size_t i : arbre.racines())
    if (estLot(lignes[i])) lot = i;
  if (!lot) return std::nullopt;
  std::optional<std::size_t> sousPartie;
  for (std::size_t e : arbre.enfants(*lot))
    if (estSousPartie(lignes[e])) sousPartie = e;
  return lignes[sousPartie.value_or(*lot)].id;
}

LotAssure assurerLot(Lignes lignes, double tva, const SourceIdentifiants& ids) {
  LotAssure r = normaliser(std::move(lignes), tva, ids);
  // Computed on the normalised list, so a lot that was just created can be the insertion point.
  r.parentInsertion = parentInsertion(r.lignes);
  return r;
}

}  // namespace merovak::quotes
