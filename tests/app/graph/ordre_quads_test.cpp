// Ordering statements by subject through runs of one subject.
#include "app/graph/ordre_quads.hpp"

#include <gtest/gtest.h>

namespace merovak::graph {
namespace {

// Each statement as "subject predicate object".
std::vector<std::string> ordonner(const std::vector<Quad>& quads, bool stable, bool parObjetAussi) {
  const auto positions = ordreParSujet(
      quads.size(), [&](std::size_t i) -> const Quad& { return quads[i]; },
      [&](const Quad& a, const Quad& b) {
        if (a.predicate != b.predicate || !parObjetAussi) return a.predicate < b.predicate;
        return a.object < b.object;
      },
      stable);
  std::vector<std::string> res;
  for (const auto i : positions) res.push_back(quads[i].subject + " " + quads[i].predicate + " " + quads[i].object);
  return res;
}

TEST(OrdreQuads, SujetsEntrelacesEtStabilite) {
  // A subject written again later (b), runs out of order, a subject whose name is another's prefix.
  const std::vector<Quad> quads = {quadIri("b", "p2", "1"),  quadIri("b", "p1", "2"),  quadIri("a", "p1", "3"),
                       quadIri("c", "p1", "4"),  quadIri("b", "p1", "0"),  quadIri("ab", "p1", "5"),
                       quadIri("a", "p1", "1"),  quadIri("b", "p2", "0")};
  const std::vector<std::string> stable = {"a p1 3", "a p1 1", "ab p1 5", "b p1 2", "b p1 0",
                                           "b p2 1", "b p2 0", "c p1 4"};
  EXPECT_EQ(ordonner(quads, true, false), stable);
  const std::vector<std::string> complet = {"a p1 1", "a p1 3", "ab p1 5", "b p1 0", "b p1 2",
                                            "b p2 0", "b p2 1", "c p1 4"};
  EXPECT_EQ(ordonner(quads, false, true), complet);
  EXPECT_TRUE(ordonner({}, true, true).empty());
}

}  // namespace
}  // namespace merovak::graph
