/*
 * Builds graph statements. The typed builders turn a number or a boolean into text and pass it
 * with its datatype to the four-argument `quadLitteral`, the one place where a literal is
 * assembled; an IRI statement carries no datatype. Language and graph stay empty throughout.
 */
#include "app/graph/quad.hpp"

#include <charconv>
#include <utility>

#include "app/graph/vocabulaire.hpp"

namespace merovak::graph {

const char* texteTerme(TermeObjet t) { return t == TermeObjet::iri ? "iri" : "literal"; }

Quad quadIri(std::string subject, std::string predicate, std::string object) {
  return Quad{std::move(subject), std::move(predicate), std::move(object), TermeObjet::iri, {}, {}, {}};
}

Quad quadLitteral(std::string subject, std::string predicate, std::string texte, std::string datatype) {
  return Quad{std::move(subject),
              std::move(predicate),
              std::move(texte),
              TermeObjet::literal,
              std::move(datatype),
              {},
              {}};
}

Quad quadLitteral(std::string subject, std::string predicate, std::string texte) {
  return quadLitteral(std::move(subject), std::move(predicate), std::move(texte), xsd::string);
}

Quad quadDecimal(std::string subject, std::string predicate, double valeur) {
  return quadLitteral(std::move(subject), std::move(predicate), formeDecimale(valeur), xsd::decimal);
}

Quad quadEntier(std::string subject, std::string predicate, std::int64_t valeur) {
  return quadLitteral(std::move(subject), std::move(predicate), std::to_string(valeur), xsd::integer);
}

Quad quadBooleen(std::string subject, std::string predicate, bool valeur) {
  return quadLitteral(std::move(subject), std::move(predicate), valeur ? "true" : "false", xsd::boolean);
}

std::string formeDecimale(double valeur) {
  // Fixed notation: xsd:decimal has no exponent; without a precision to_chars gives the shortest.
  char tampon[400];
  // The buffer holds any finite double: the smallest ones need about 325 decimals, the largest 309
  // digits. For example 1e-7 gives `0.0000001` and 12.0 gives `12`, with no trailing point or
  // zero.
  auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, valeur, std::chars_format::fixed);
  if (ec != std::errc()) return "NaN";
  return std::string(tampon, fin);
}

}  // namespace merovak::graph
