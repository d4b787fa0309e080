/*
 * Builds the class IRI for a value of a code list by joining the `kBtp` namespace, a prefix for
 * the list and the value's name. Four overloads take that name from `code(v)` with a capital
 * initial, while regions take theirs from a fixed table.
 */
#include "app/graph/vocabulaire.hpp"

#include <array>

namespace merovak::graph {

namespace {
std::string btpTerme(std::string_view nom) { return std::string(kBtp) + std::string(nom); }
// "brouillon" -> "Brouillon": the code-list classes carry the code with a capital initial.
std::string capitale(std::string_view code) {
  std::string s(code);
  // ASCII arithmetic: 'b' is 98, so 98 - 97 + 65 gives 66, 'B'. It holds only for a first letter
  // from a to z; an empty code stays empty.
  if (!s.empty()) s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}
}  // namespace

std::string iriClasse(StatutDevis v) { return btpTerme("QuoteStatus" + capitale(code(v))); }
std::string iriClasse(TypeClient v) { return btpTerme("Segment" + capitale(code(v))); }
std::string iriClasse(Saison v) { return btpTerme("Season" + capitale(code(v))); }
std::string iriClasse(RoleMateriel v) { return btpTerme("MaterielRole" + capitale(code(v))); }

std::string iriClasse(Region v) {
  // Indexed by the numeric value of `Region`, so the order here must follow the enumeration, and a
  // new region needs its name at the matching position.
  static constexpr std::array<std::string_view, 15> kNoms{"IleDeFrance",
                                                          "AuvergneRhoneAlpes",
                                                          "HautsDeFrance",
                                                          "ProvenceAlpesCoteDAzur",
                                                          "Occitanie",
                                                          "NouvelleAquitaine",
                                                          "GrandEst",
                                                          "PaysDeLaLoire",
                                                          "Bretagne",
                                                          "Normandie",
                                                          "BourgogneFrancheComte",
                                                          "CentreValDeLoire",
                                                          "Corse",
                                                          "DomTom",
                                                          "Autre"};
  return btpTerme("Region_" + std::string(kNoms[static_cast<size_t>(v)]));
}

}  // namespace merovak::graph
