#pragma once
// Statements indexed by subject then predicate, in table order, with the lookups the readers use.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/graph/quad.hpp"

namespace merovak::graph {

class IndexQuads {
 public:
  explicit IndexQuads(std::vector<Quad> quads);
  IndexQuads(const IndexQuads&) = delete;
  IndexQuads& operator=(const IndexQuads&) = delete;

  const std::vector<Quad>& quads() const { return quads_; }
  // Hands the statements over; the index is empty after.
  std::vector<Quad> rendre() &&;
  bool contientSujet(std::string_view s) const { return parSujet_.contains(s); }

  // First literal / first IRI object of (subject, predicate).
  std::optional<std::string_view> litteral(std::string_view s, const std::string& p) const;
  std::optional<std::string_view> iri(std::string_view s, const std::string& p) const;
  std::vector<std::string_view> iris(std::string_view s, const std::string& p) const;
  std::vector<std::string_view> litteraux(std::string_view s, const std::string& p) const;
  // The first literal as a finite number, else nothing.
  std::optional<double> nombre(std::string_view s, const std::string& p) const;
  double nombre(std::string_view s, const std::string& p, double defaut) const;
  // True for "true" or "1"; nothing when there is no literal.
  std::optional<bool> booleen(std::string_view s, const std::string& p) const;

  bool aType(std::string_view s, const std::string& classe) const;
  // Every subject typed so, in index order.
  std::vector<std::string_view> sujetsDeClasse(const std::string& classe) const;
  // Subjects of the statements (?, belongsToQuote, objet), in table order.
  std::vector<std::string_view> appartenantA(std::string_view objet) const;
  // Subjects of the statements (?, bundlePrecedes, objet), in table order.
  std::vector<std::string_view> precedant(std::string_view objet) const;

 private:
  // A subject's statements in `rangees_`: sorted by predicate, in table order for each predicate.
  struct Plage {
    std::size_t debut = 0, fin = 0;
  };
  std::span<const Quad* const> trouver(std::string_view s, std::string_view p) const;

  std::vector<Quad> quads_;
  std::vector<std::string_view> sujets_;
  std::vector<const Quad*> rangees_;
  std::unordered_map<std::string_view, Plage> parSujet_;
  std::unordered_map<std::string_view, std::vector<std::string_view>> appartenance_;
  std::unordered_map<std::string_view, std::vector<std::string_view>> precedence_;
  std::unordered_map<std::string_view, std::vector<std::string_view>> parClasse_;
};

// A number read from a lexical form; nothing unless finite.
std::optional<double> lireNombre(std::string_view texte);

}  // namespace merovak::graph
