#pragma once
// The `rdf_quads` table: writing statements and reading them through its indexes. Every read answers
// statements in table order (by `id`).
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/graph/quad.hpp"
#include "app/db/database.hpp"

namespace merovak::graph {

// The first text after every text that starts with `prefixe`, for an index range.
std::string bornePrefixe(std::string_view prefixe);

void insererQuads(db::Connexion& cx, std::span<const Quad> quads);

// The writes of one commit, each statement prepared once.
class EcrivainQuads {
 public:
  explicit EcrivainQuads(db::Connexion& cx);
  void inserer(std::span<const Quad> quads);
  // Statements removed.
  std::int64_t supprimerSujet(std::string_view sujet);
  std::int64_t supprimerSujetPredicat(std::string_view sujet, std::string_view predicat);

 private:
  db::Connexion& cx_;
  db::Statement insertion_, parSujet_, parSujetPredicat_;
};

// IRI objects of (subject, predicate) in table order, through the compound index.
class LecteurObjets {
 public:
  explicit LecteurObjets(db::Connexion& cx);
  std::vector<std::string> operator()(std::string_view sujet, std::string_view predicat);

 private:
  db::Statement st_;
};

std::vector<Quad> lireToutesQuads(db::Connexion& cx);
std::int64_t compterQuads(db::Connexion& cx);

// Gathers the statements of chosen subjects and subject prefixes, without repeats, in table order.
class SelectionQuads {
 public:
  explicit SelectionQuads(db::Connexion& cx);
  void sujet(std::string_view s);
  // Every subject that starts with `prefixe`.
  void prefixe(std::string_view prefixe);
  // Subjects of the statements (?, predicat, objet).
  std::vector<std::string> sujetsVers(std::string_view predicat, std::string_view objet);
  // IRI objects of `predicat` among the statements gathered so far.
  std::vector<std::string> objetsDe(std::string_view predicat) const;
  bool aSujet(std::string_view s) const;
  std::vector<Quad> resultat() const;

 private:
  void lire(db::Statement& st);
  db::Connexion& cx_;
  std::vector<std::pair<std::int64_t, Quad>> lignes_;
  std::unordered_set<std::int64_t> ids_;
  std::unordered_set<std::string> sujets_;
};

}  // namespace merovak::graph
