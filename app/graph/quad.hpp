#pragma once
// A graph statement (a row of `rdf_quads`) and the literal encoding every writer uses.
#include <cstdint>
#include <optional>
#include <string>

namespace merovak::graph {

enum class TermeObjet { iri, literal };

struct Quad {
  std::string subject;
  std::string predicate;
  std::string object;
  TermeObjet objectTerm = TermeObjet::iri;
  std::optional<std::string> datatype{};  // literals only
  std::optional<std::string> lang{};      // literals only; never written by the program
  std::string graph{};                    // always empty
  bool operator==(const Quad&) const = default;
};

// "iri" or "literal", as stored in `objectTerm`.
const char* texteTerme(TermeObjet t);

Quad quadIri(std::string subject, std::string predicate, std::string object);
// A literal of datatype `xsd:string` unless another is given.
Quad quadLitteral(std::string subject, std::string predicate, std::string texte);
Quad quadLitteral(std::string subject, std::string predicate, std::string texte, std::string datatype);
Quad quadDecimal(std::string subject, std::string predicate, double valeur);
Quad quadEntier(std::string subject, std::string predicate, std::int64_t valeur);
Quad quadBooleen(std::string subject, std::string predicate, bool valeur);

// The shortest decimal text that reads back as the same double ("12", "0.5", "1e-07" never: plain
// digits only).
std::string formeDecimale(double valeur);

}  // namespace merovak::graph
