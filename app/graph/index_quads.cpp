/*
 * Groups statements by subject in one flat array of pointers, sorts each group by predicate and
 * answers lookups by binary search inside a group. The constructor does all the indexing,
 * including the lists by class and the reverse lists for two link predicates; the const lookups
 * then only read. Map keys and returned views point into the strings of `quads_`, so they depend
 * on those statements staying alive and unchanged.
 */
#include "app/graph/index_quads.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/graph/vocabulaire.hpp"

namespace merovak::graph {

// `from_chars` accepts neither leading blanks nor a "+", so both are stripped first: " +12.5 "
// gives 12.5.
std::optional<double> lireNombre(std::string_view texte) {
  while (!texte.empty() && (texte.front() == ' ' || texte.front() == '+')) texte.remove_prefix(1);
  while (!texte.empty() && texte.back() == ' ') texte.remove_suffix(1);
  if (texte.empty()) return std::nullopt;
  double v = 0;
  auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), v);
  // The whole text must be consumed, so "12 m" is refused; "inf" and "nan" do parse and are
  // stopped by the finite test.
  if (ec != std::errc() || fin != texte.data() + texte.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

namespace {

bool avantPredicat(const Quad* a, const Quad* b) { return a->predicate < b->predicate; }

// Stable; a subject holds a few dozen statements, so an insertion sort needs no buffer.
void trierParPredicat(std::vector<const Quad*>::iterator debut, std::vector<const Quad*>::iterator fin) {
  if (fin - debut > 64) {
    std::stable_sort(debut, fin, avantPredicat);
    return;
  }
  // Neighbours are swapped only when strictly out of order, so statements with equal predicates
  // keep their table order.
  for (auto i = debut; i != fin; ++i)
    for (auto j = i; j != debut && avantPredicat(*j, *(j - 1)); --j) std::iter_swap(j, j - 1);
}

}  // namespace

IndexQuads::IndexQuads(std::vector<Quad> quads) : quads_(std::move(quads)) {
  // Views point into quads_, which never changes after this. Each subject gets a number in the
  // order first seen, then one range of `rangees_` (flat: no allocation per subject or predicate).
  std::vector<std::size_t> numero(quads_.size());
  // Pointers to the map's values stay valid while it grows: `unordered_map` does not move its
  // elements on a rehash.
  std::vector<Plage*> plages;
  for (std::size_t i = 0; i < quads_.size(); ++i) {
    const auto& q = quads_[i];
    auto [it, nouveau] = parSujet_.try_emplace(q.subject);
    if (nouveau) {
      // Until the ranges are laid out below, `debut` holds the subject's number and `fin` its
      // statement count.
      it->second.debut = plages.size();
      sujets_.push_back(it->first);
      plages.push_back(&it->second);
    }
    numero[i] = it->second.debut;
    ++it->second.fin;  // count for now
    if (q.objectTerm != TermeObjet::iri) continue;
    if (q.predicate == btp::belongsToQuote) appartenance_[q.object].push_back(q.subject);
    if (q.predicate == btp::bundlePrecedes) precedence_[q.object].push_back(q.subject);
  }
  // Counts become offsets: subjects with 3 and 2 statements start at 0 and 3. `fin` restarts at
  // `debut` and advances with each statement placed, ending one past the last.
  std::size_t debut = 0;
  for (auto* p : plages) {
    const auto n = p->fin;
    *p = {debut, debut};
    debut += n;
  }
  rangees_.resize(quads_.size());
  // Filling in table order is what lets the stable sort keep that order within each predicate.
  for (std::size_t i = 0; i < quads_.size(); ++i) rangees_[plages[numero[i]]->fin++] = &quads_[i];
  for (auto* p : plages)
    trierParPredicat(rangees_.begin() + static_cast<std::ptrdiff_t>(p->debut),
                     rangees_.begin() + static_cast<std::ptrdiff_t>(p->fin));
  // Subjects by class, in index order, once: asking every subject for each class took longer.
  for (auto s : sujets_)
    for (const auto* q : trouver(s, rdf::type)) {
      if (q->objectTerm != TermeObjet::iri) continue;
      auto& liste = parClasse_[q->object];
      // A subject's statements are visited together, so comparing with the last entry is enough to
      // list it once per class even when its type is repeated.
      if (liste.empty() || liste.back() != s) liste.push_back(s);
    }
}

// Clears whatever refers to the statements before they move out to the caller.
std::vector<Quad> IndexQuads::rendre() && {
  sujets_.clear();
  rangees_.clear();
  parSujet_.clear();
  appartenance_.clear();
  precedence_.clear();
  parClasse_.clear();
  return std::move(quads_);
}

// The span covers the statements of (s, p) in table order, and is empty for an unknown subject or
// predicate. It points into `rangees_`, so it must not outlive the index.
std::span<const Quad* const> IndexQuads::trouver(std::string_view s, std::string_view p) const {
  auto it = parSujet_.find(s);
  if (it == parSujet_.end()) return {};
  const auto debut = rangees_.begin() + static_cast<std::ptrdiff_t>(it->second.debut);
  const auto fin = rangees_.begin() + static_cast<std::ptrdiff_t>(it->second.fin);
  auto bas = std::lower_bound(debut, fin, p, [](const Quad* q, std::string_view v) { return q->predicate < v; });
  auto haut = std::upper_bound(bas, fin, p, [](std::string_view v, const Quad* q) { return v < q->predicate; });
  return {bas, haut};
}

// IRI objects are skipped, so a literal is found even when an IRI comes before it.
std::optional<std::string_view> IndexQuads::litteral(std::string_view s, const std::string& p) const {
  for (const auto* q : trouver(s, p))
    if (q->objectTerm == TermeObjet::literal) return q->object;
  return std::nullopt;
}

std::optional<std::string_view> IndexQuads::iri(std::string_view s, const std::string& p) const {
  for (const auto* q : trouver(s, p))
    if (q->objectTerm == TermeObjet::iri) return q->object;
  return std::nullopt;
}

std::vector<std::string_view> IndexQuads::iris(std::string_view s, const std::string& p) const {
  std::vector<std::string_view> res;
  for (const auto* q : trouver(s, p))
    if (q->objectTerm == TermeObjet::iri) res.push_back(q->object);
  return res;
}

std::vector<std::string_view> IndexQuads::litteraux(std::string_view s, const std::string& p) const {
  std::vector<std::string_view> res;
  for (const auto* q : trouver(s, p))
    if (q->objectTerm == TermeObjet::literal) res.push_back(q->object);
  return res;
}

// Only the first literal counts: if it is not a number, later ones are not tried.
std::optional<double> IndexQuads::nombre(std::string_view s, const std::string& p) const {
  auto l = litteral(s, p);
  return l ? lireNombre(*l) : std::nullopt;
}

// The default replaces an unreadable number as well as a missing one.
double IndexQuads::nombre(std::string_view s, const std::string& p, double defaut) const {
  return nombre(s, p).value_or(defaut);
}

std::optional<bool> IndexQuads::booleen(std::string_view s, const std::string& p) const {
  auto l = litteral(s, p);
  if (!l) return std::nullopt;
  // Any other literal, "TRUE" included, reads as false rather than as nothing.
  return *l == "true" || *l == "1";
}

bool IndexQuads::aType(std::string_view s, const std::string& classe) const {
  for (const auto* q : trouver(s, rdf::type))
    if (q->objectTerm == TermeObjet::iri && q->object == classe) return true;
  return false;
}

// Uses `find`, not `operator[]`, so that asking for an unknown class adds no entry; the caller
// gets its own copy of the list.
std::vector<std::string_view> IndexQuads::sujetsDeClasse(const std::string& classe) const {
  auto it = parClasse_.find(classe);
  return it == parClasse_.end() ? std::vector<std::string_view>{} : it->second;
}

std::vector<std::string_view> IndexQuads::appartenantA(std::string_view objet) const {
  auto it = appartenance_.find(objet);
  return it == appartenance_.end() ? std::vector<std::string_view>{} : it->second;
}

std::vector<std::string_view> IndexQuads::precedant(std::string_view objet) const {
  auto it = precedence_.find(objet);
  return it == precedence_.end() ? std::vector<std::string_view>{} : it->second;
}

}  // namespace merovak::graph
