#include "app/graph/index_quads.hpp"

#include <charconv>
#include <cmath>

#include "app/graph/vocabulaire.hpp"

namespace merovak::graph {

std::optional<double> lireNombre(std::string_view texte) {
  while (!texte.empty() && (texte.front() == ' ' || texte.front() == '+')) texte.remove_prefix(1);
  while (!texte.empty() && texte.back() == ' ') texte.remove_suffix(1);
  if (texte.empty()) return std::nullopt;
  double v = 0;
  auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), v);
  if (ec != std::errc() || fin != texte.data() + texte.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

IndexQuads::IndexQuads(std::vector<Quad> quads) : quads_(std::move(quads)) {
  // Views point into quads_, which never changes after this.
  for (const auto& q : quads_) {
    auto [it, nouveau] = parSujet_.try_emplace(q.subject);
    if (nouveau) sujets_.push_back(it->first);
    it->second[q.predicate].push_back(&q);
    if (q.objectTerm != TermeObjet::iri) continue;
    if (q.predicate == btp::belongsToQuote) appartenance_[q.object].push_back(q.subject);
    if (q.predicate == btp::bundlePrecedes) precedence_[q.object].push_back(q.subject);
  }
  // Subjects by class, in index order, once: asking every subject for each class took longer.
  for (auto s : sujets_)
    if (auto* types = trouver(s, rdf::type))
      for (auto* q : *types) {
        if (q->objectTerm != TermeObjet::iri) continue;
        auto& liste = parClasse_[q->object];
        if (liste.empty() || liste.back() != s) liste.push_back(s);
      }
}

std::vector<Quad> IndexQuads::rendre() && {
  sujets_.clear();
  parSujet_.clear();
  appartenance_.clear();
  precedence_.clear();
  parClasse_.clear();
  return std::move(quads_);
}

const std::vector<const Quad*>* IndexQuads::trouver(std::string_view s, const std::string& p) const {
  auto it = parSujet_.find(s);
  if (it == parSujet_.end()) return nullptr;
  auto jt = it->second.find(p);
  return jt == it->second.end() ? nullptr : &jt->second;
}

std::optional<std::string_view> IndexQuads::litteral(std::string_view s, const std::string& p) const {
  if (auto* l = trouver(s, p))
    for (auto* q : *l)
      if (q->objectTerm == TermeObjet::literal) return q->object;
  return std::nullopt;
}

std::optional<std::string_view> IndexQuads::iri(std::string_view s, const std::string& p) const {
  if (auto* l = trouver(s, p))
    for (auto* q : *l)
      if (q->objectTerm == TermeObjet::iri) return q->object;
  return std::nullopt;
}

std::vector<std::string_view> IndexQuads::iris(std::string_view s, const std::string& p) const {
  std::vector<std::string_view> res;
  if (auto* l = trouver(s, p))
    for (auto* q : *l)
      if (q->objectTerm == TermeObjet::iri) res.push_back(q->object);
  return res;
}

std::vector<std::string_view> IndexQuads::litteraux(std::string_view s, const std::string& p) const {
  std::vector<std::string_view> res;
  if (auto* l = trouver(s, p))
    for (auto* q : *l)
      if (q->objectTerm == TermeObjet::literal) res.push_back(q->object);
  return res;
}

std::optional<double> IndexQuads::nombre(std::string_view s, const std::string& p) const {
  auto l = litteral(s, p);
  return l ? lireNombre(*l) : std::nullopt;
}

double IndexQuads::nombre(std::string_view s, const std::string& p, double defaut) const {
  return nombre(s, p).value_or(defaut);
}

std::optional<bool> IndexQuads::booleen(std::string_view s, const std::string& p) const {
  auto l = litteral(s, p);
  if (!l) return std::nullopt;
  return *l == "true" || *l == "1";
}

bool IndexQuads::aType(std::string_view s, const std::string& classe) const {
  if (auto* l = trouver(s, rdf::type))
    for (auto* q : *l)
      if (q->objectTerm == TermeObjet::iri && q->object == classe) return true;
  return false;
}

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
