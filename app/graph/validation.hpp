#pragma once
// Validation of statements before they are written: one statement, a batch, one resource, a whole
// graph. Each check returns its issues; the raising forms throw `GraphValidationError` with them.
#include <optional>
#include <string>
#include <vector>

#include "app/core/erreurs.hpp"
#include "app/graph/quad.hpp"

namespace merovak::graph {

struct IssueValidation {
  std::string code;
  std::string message;  // French
  std::string subject;
  std::optional<std::string> predicate{};
  std::optional<std::string> object{};
  bool operator==(const IssueValidation&) const = default;
};

class GraphValidationError : public Erreur {
 public:
  GraphValidationError(const std::string& message, std::vector<IssueValidation> issues)
      : Erreur(message), issues_(std::move(issues)) {}
  const char* nom() const noexcept override { return "GraphValidationError"; }
  const std::vector<IssueValidation>& issues() const { return issues_; }

 private:
  std::vector<IssueValidation> issues_;
};

inline constexpr const char* kMessageValidationRessource = "Validation du graphe impossible.";
inline constexpr const char* kMessageValidationLot = "Import / fusion : validation des triplets impossible.";
inline constexpr const char* kMessageValidationComplete = "Remplacement du graphe : validation impossible.";

// An empty list means the check passed.
std::vector<IssueValidation> validerQuad(const Quad& q);
std::vector<IssueValidation> validerLot(const std::vector<Quad>& quads);
std::vector<IssueValidation> validerRessource(const std::string& sujet, const std::vector<Quad>& quads);
std::vector<IssueValidation> validerGrapheComplet(const std::vector<Quad>& quads);

// The class an IRI form expects as `rdf:type`, or nothing.
std::optional<std::string> classeAttendue(const std::string& iri);

void exigerLot(const std::vector<Quad>& quads);
void exigerRessource(const std::string& sujet, const std::vector<Quad>& quads);
// Every issue fails, except a `hasClient` to an absent organisation (a deleted client).
void exigerGrapheComplet(const std::vector<Quad>& quads);

}  // namespace merovak::graph
