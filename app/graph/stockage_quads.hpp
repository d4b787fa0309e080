#pragma once
// The `rdf_quads` table: writing statements and reading them through its indexes. Every read answers
// statements in table order (by `id`).
#include <map>
#include <optional>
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

struct LigneQuad {
  std::int64_t id = 0;
  Quad quad;
};

// The writes of one commit, each statement prepared once.
class EcrivainQuads {
 public:
  explicit EcrivainQuads(db::Connexion& cx);
  void inserer(std::span<const Quad> quads);
  // The same, answering each statement with the id it was given.
  std::vector<LigneQuad> insererAvecIds(std::span<const Quad* const> quads);
  // Statements removed.
  std::int64_t supprimerSujet(std::string_view sujet);
  std::int64_t supprimerSujetPredicat(std::string_view sujet, std::string_view predicat);

 private:
  db::Connexion& cx_;
  db::Statement insertion_, parSujet_, parSujetPredicat_;
};

class MemoireSujets;

// IRI objects of (subject, predicate) in table order, through the compound index; with `memoire`, a
// subject it knows is answered from it.
class LecteurObjets {
 public:
  explicit LecteurObjets(db::Connexion& cx, MemoireSujets* memoire = nullptr);
  std::vector<std::string> operator()(std::string_view sujet, std::string_view predicat);

 private:
  db::Connexion& cx_;
  MemoireSujets* memoire_;
  std::optional<db::Statement> st_;
};

// Some subjects' statements as the table holds them, with their ids: those a commit touched and every
// subject under the prefixes it read whole. The projection after a commit reads them here instead of
// going back to the table.
class MemoireSujets {
 public:
  // Every subject under `prefixe`, in one range scan.
  void lirePrefixe(db::Connexion& cx, const std::string& prefixe);
  // Known: held here (possibly with no statement), or under a prefix read whole.
  bool connait(std::string_view sujet) const;
  bool couvrePrefixe(std::string_view prefixe) const;
  // The subject's statements in table order, an empty entry made if absent.
  std::vector<LigneQuad>& lignes(const std::string& sujet) { return sujets_[sujet]; }
  // Calls `f` with the statements of every held subject that starts with `prefixe`.
  template <class F>
  void pourPrefixe(std::string_view prefixe, F&& f) {
    for (auto it = sujets_.lower_bound(prefixe); it != sujets_.end() && it->first.starts_with(prefixe); ++it)
      f(it->second);
  }
  std::vector<LigneQuad>* trouver(std::string_view sujet);

 private:
  std::map<std::string, std::vector<LigneQuad>, std::less<>> sujets_;
  std::vector<std::string> prefixes_;
};

std::vector<Quad> lireToutesQuads(db::Connexion& cx);
// The same with their ids.
std::vector<LigneQuad> lireToutesLignes(db::Connexion& cx);
std::int64_t compterQuads(db::Connexion& cx);

// Gathers the statements of chosen subjects and subject prefixes, without repeats, in table order.
class SelectionQuads {
 public:
  // With `memoire`, the subjects it knows are taken from it (moved out: it is spent after).
  explicit SelectionQuads(db::Connexion& cx, MemoireSujets* memoire = nullptr);
  void sujet(std::string_view s);
  // Every subject that starts with `prefixe`.
  void prefixe(std::string_view prefixe);
  // Subjects of the statements (?, predicat, objet).
  std::vector<std::string> sujetsVers(std::string_view predicat, std::string_view objet);
  // IRI objects of `predicat` among the statements gathered so far.
  std::vector<std::string> objetsDe(std::string_view predicat) const;
  bool aSujet(std::string_view s) const;
  // The statements gathered, in table order; the selection is spent after.
  std::vector<Quad> resultat() &&;

 private:
  void lire(db::Statement& st);
  void prendre(std::vector<LigneQuad>& lignes);
  db::Connexion& cx_;
  MemoireSujets* memoire_;
  std::optional<db::Statement> parSujet_;
  std::vector<LigneQuad> lignes_;
  std::unordered_set<std::int64_t> ids_;
  std::unordered_set<std::string> sujets_;
};

}  // namespace merovak::graph
