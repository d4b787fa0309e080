// The attached conformity points: identity (annex, number), known annexes, the default verdict.
#include "app/quotes/points_conformite.hpp"

#include <gtest/gtest.h>

#include "app/core/erreurs.hpp"

namespace merovak::quotes {
namespace {

// The description is built from p.numero, not from the parameter, because numero has already been
// moved from by then. A point is « à vérifier » unless the test gives a verdict.
PointConformite point(std::string accat, std::string numero, EvaluationConformite e = EvaluationConformite::a_verifier) {
  PointConformite p;
  p.accat = std::move(accat);
  p.numero = std::move(numero);
  p.description = "Point " + p.numero;
  p.evaluation = e;
  return p;
}

// Flattens each point to "annex:number:verdict", so one comparison covers identity, verdict and
// list order. The description takes no part in it.
std::vector<std::string> cles(const std::vector<PointConformite>& points) {
  std::vector<std::string> r;
  for (const auto& p : points) r.push_back(p.accat + ":" + p.numero + ":" + std::string(code(p.evaluation)));
  return r;
}

TEST(PointsConformite, AttacherRetirerJuger) {
  using E = EvaluationConformite;
  // The first suggestion arrives as OUI and the third repeats its annex and number. One list
  // therefore checks both that verdicts are reset and that duplicates are dropped.
  const std::vector<PointConformite> suggestions{point("ACCAT1", "2.2", E::OUI), point("ACCAT1", "2.4"),
                                                 point("ACCAT1", "2.2")};
  struct Cas {
    const char* nom;
    std::vector<PointConformite> resultat;
    std::vector<std::string> attendu;
  };
  const auto une = attacherPoints({}, suggestions);
  const Cas cas[] = {
      {"attached once each, « à vérifier » whatever they came with", une, {"ACCAT1:2.2:a_verifier", "ACCAT1:2.4:a_verifier"}},
      {"attaching again keeps the verdicts given",
       attacherPoints(changerVerdict(une, "ACCAT1", "2.2", E::NON), suggestions),
       {"ACCAT1:2.2:NON", "ACCAT1:2.4:a_verifier"}},
      {"a verdict in one annex leaves the same number of another",
       changerVerdict({point("ACCAT1", "2.2"), point("ACCAT5", "2.2")}, "ACCAT1", "2.2", E::NON),
       {"ACCAT1:2.2:NON", "ACCAT5:2.2:a_verifier"}},
      {"detaching in one annex leaves the same number of another",
       retirerPoint({point("ACCAT1", "2.2"), point("ACCAT5", "2.2")}, "ACCAT1", "2.2"), {"ACCAT5:2.2:a_verifier"}},
      {"a stored list keeps one point per annex and number",
       pointsNormalises({point("ACCAT1", "2.2", E::NON), point("ACCAT1", "2.2", E::OUI), point("ACCAT5", "2.2")}),
       {"ACCAT1:2.2:NON", "ACCAT5:2.2:a_verifier"}},
  };
  // The case name is printed on failure, since the flattened lists alone would not tell which
  // operation went wrong.
  for (const auto& c : cas) EXPECT_EQ(cles(c.resultat), c.attendu) << c.nom;
}

TEST(PointsConformite, AnnexeInconnueRefusee) {
  for (const char* accat : {"ACCAT99", "ACCAT0", ""}) {
    try {
      attacherPoints({}, {point(accat, "1.1")});
      // Reached only when attacherPoints throws nothing; without it, an accepted annex would let
      // the test pass unnoticed.
      ADD_FAILURE() << accat;
    } catch (const Erreur& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Annexe de conformité inconnue : « ") + accat + " ».");
    }
    // A list read through pointsNormalises must refuse the same annexes, not silently drop their
    // points.
    EXPECT_THROW(pointsNormalises({point(accat, "1.1")}), Erreur) << accat;
  }
}

}  // namespace
}  // namespace merovak::quotes
