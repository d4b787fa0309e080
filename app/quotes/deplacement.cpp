/*
 * Reorders and deletes lines by working on positions in the line vector: Arbre gives the siblings
 * and branches, and the result is written back into `ordre`. Sibling branches are handled as
 * blocks, a block being a line followed by its descendants, so that children travel with their
 * parent. Moves that renumber the whole quote go through aplatir, then reordonner. The vector
 * itself is never re-sorted: only `ordre` changes, and deletion keeps the survivors in their
 * stored sequence.
 */
#include "app/quotes/deplacement.hpp"

#include <algorithm>
#include <unordered_set>

namespace merovak::quotes {

namespace {

using Bloc = std::vector<std::size_t>;

// Gives `ordre` 1, 2, … in the given sequence; lines left out (parent cycles) follow in their old order.
Lignes reordonner(Lignes lignes, const std::vector<std::size_t>& suite) {
  std::vector<bool> place(lignes.size(), false);
  std::vector<std::size_t> complete = suite;
  for (std::size_t i : suite) place[i] = true;
  for (std::size_t i : parOrdre(lignes))
    if (!place[i]) complete.push_back(i);
  std::int64_t rang = 0;
  for (std::size_t i : complete) lignes[i].ordre = ++rang;
  return lignes;
}

std::vector<std::size_t> aplatir(const std::vector<Bloc>& blocs) {
  std::vector<std::size_t> suite;
  for (const auto& b : blocs) suite.insert(suite.end(), b.begin(), b.end());
  return suite;
}

// Position among its siblings of a line that exists.
std::optional<std::size_t> rangParmiFreres(const Arbre& arbre, const std::string& id) {
  auto i = arbre.indice(id);
  if (!i) return std::nullopt;
  const auto& freres = arbre.freres(*i);
  return static_cast<std::size_t>(std::find(freres.begin(), freres.end(), *i) - freres.begin());
}

}  // namespace

Lignes deplacerLigne(Lignes lignes, const std::string& id, int sens) {
  if (sens != 1 && sens != -1) return lignes;
  Arbre arbre(lignes);
  auto i = arbre.indice(id);
  if (!i) return lignes;
  const auto& freres = arbre.freres(*i);
  std::size_t rang = *rangParmiFreres(arbre, id);
  if ((sens < 0 && rang == 0) || (sens > 0 && rang + 1 >= freres.size())) return lignes;
  // Adding −1 as an unsigned value wraps round to rang − 1; rank 0 going up was refused just
  // above.
  std::size_t voisin = rang + static_cast<std::size_t>(sens > 0 ? 1 : -1);
  if (arbre.parent(*i)) {
    std::size_t autre = freres[voisin];
    if (lignes[*i].ordre != lignes[autre].ordre) {
      std::swap(lignes[*i].ordre, lignes[autre].ordre);
      return lignes;
    }
    // Equal `ordre` values cannot be swapped: the siblings are given distinct ones in their new order.
    std::vector<std::size_t> suite = freres;
    // `ordre` restarts from the first sibling's value: three siblings all at 5, the last moved up,
    // become 5, 6 and 7 in the new sequence.
    std::swap(suite[rang], suite[voisin]);
    std::int64_t base = lignes[suite.front()].ordre;
    for (std::size_t k = 0; k < suite.size(); ++k) lignes[suite[k]].ordre = base + static_cast<std::int64_t>(k);
    return lignes;
  }
  // The blocks are built in sibling order, so `rang` and `voisin` index them as they index
  // `freres`.
  std::vector<Bloc> blocs;
  for (std::size_t r : freres) blocs.push_back(arbre.branche(r));
  std::swap(blocs[rang], blocs[voisin]);
  return reordonner(std::move(lignes), aplatir(blocs));
}

bool peutMonter(const Lignes& lignes, const std::string& id) {
  auto rang = rangParmiFreres(Arbre(lignes), id);
  return rang && *rang > 0;
}

// Same bound as deplacerLigne, so the answer matches what a move down would do. The second lookup
// of the id is only reached when the line exists.
bool peutDescendre(const Lignes& lignes, const std::string& id) {
  Arbre arbre(lignes);
  auto rang = rangParmiFreres(arbre, id);
  return rang && *rang + 1 < arbre.freres(*arbre.indice(id)).size();
}

// Two root lines both have no parent and so count as siblings. Dropping A before C among A, B, C
// gives B, A, C.
Lignes deposerAvant(Lignes lignes, const std::string& deplaceeId, const std::string& cibleId) {
  Arbre arbre(lignes);
  auto d = arbre.indice(deplaceeId);
  auto c = arbre.indice(cibleId);
  if (!d || !c || *d == *c || arbre.parent(*d) != arbre.parent(*c)) return lignes;
  const auto& freres = arbre.freres(*d);
  std::vector<Bloc> blocs;
  for (std::size_t f : freres) blocs.push_back(arbre.branche(f));
  auto rangD = static_cast<std::size_t>(std::find(freres.begin(), freres.end(), *d) - freres.begin());
  Bloc bloc = std::move(blocs[rangD]);
  blocs.erase(blocs.begin() + static_cast<std::ptrdiff_t>(rangD));
  // Searched again after the removal, since the target shifts by one when the dragged block stood
  // before it. A block is recognised by its first line, the sibling itself; the target is always
  // found because it differs from the dragged line.
  auto rangC = std::find_if(blocs.begin(), blocs.end(), [&](const Bloc& b) { return b.front() == *c; });
  blocs.insert(rangC, std::move(bloc));
  std::vector<std::size_t> freresPlaces = aplatir(blocs);
  if (!arbre.parent(*d)) return reordonner(std::move(lignes), freresPlaces);
  // Under a parent: the siblings' blocks, in their new order, take the place of the first of them.
  std::unordered_set<std::size_t> dansBlocs(freresPlaces.begin(), freresPlaces.end());
  std::vector<std::size_t> suite;
  bool places = false;
  // With lines P, a, a1, b, Q in order and b dropped before a, the run b, a, a1 is inserted where
  // a stood and the other block members are skipped: P, b, a, a1, Q.
  for (std::size_t i : parOrdre(lignes)) {
    if (!dansBlocs.contains(i)) {
      suite.push_back(i);
    } else if (!places) {
      suite.insert(suite.end(), freresPlaces.begin(), freresPlaces.end());
      places = true;
    }
  }
  return reordonner(std::move(lignes), suite);
}

// Marks the branch first and moves the survivors afterwards, so positions given by the tree stay
// valid while they are used. The remaining `ordre` values are not closed up.
Lignes supprimerBranche(Lignes lignes, const std::string& id) {
  Arbre arbre(lignes);
  auto i = arbre.indice(id);
  if (!i) return lignes;
  std::vector<bool> supprimee(lignes.size(), false);
  for (std::size_t k : arbre.branche(*i)) supprimee[k] = true;
  Lignes reste;
  reste.reserve(lignes.size());
  for (std::size_t k = 0; k < lignes.size(); ++k)
    if (!supprimee[k]) reste.push_back(std::move(lignes[k]));
  return reste;
}

}  // namespace merovak::quotes
