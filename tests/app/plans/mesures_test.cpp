// Take-off maths: scale, the five kinds, heights and tolerant geometry reading.
#include "app/plans/mesures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace merovak::plans {
namespace {

// Follows a take-off from calibration to quantity. metresParPixel() derives a scale from the
// traced and real lengths built here, and calculerQuantite() applies it to points according to the
// kind of measurement. recalculerPage() does the same for stored measurements, whose points travel
// as JSON through ecrireGeometrie() and lirePoints().
PagePlan page(std::optional<double> px, std::optional<double> reel, UniteCalibration u, bool calibree = true) {
  PagePlan p;
  p.calibrated = calibree;
  p.scale_pixels = px;
  p.scale_real = reel;
  p.scale_unit = u;
  return p;
}

TEST(Echelle, MetresParPixelEtTexte) {
  struct Cas {
    const char* pourquoi;
    PagePlan page;
    std::optional<double> s;
    const char* texte;
  };
  // 5 m over 200 px gives 0.025 m per pixel, but the text shows half of it, 0,0125. It keeps three
  // significant digits, so 1/300 halved reads 0,00167. An uncalibrated page, a zero trace or a
  // missing real length gives no scale at all.
  const Cas cas[] = {
      {"200 px pour 5 m", page(200, 5, UniteCalibration::m), 0.025, "1 px = 0,0125 m"},
      {"200 px pour 500 cm", page(200, 500, UniteCalibration::cm), 0.025, "1 px = 0,0125 m"},
      {"1000 px pour 3000 mm", page(1000, 3000, UniteCalibration::mm), 0.003, "1 px = 0,0015 m"},
      {"trois chiffres significatifs", page(300, 1, UniteCalibration::m), 1.0 / 300, "1 px = 0,00167 m"},
      {"page non calibrée", page(200, 5, UniteCalibration::m, false), std::nullopt, nullptr},
      {"longueur tracée nulle", page(0, 5, UniteCalibration::m), std::nullopt, nullptr},
      {"longueur réelle absente", page(200, std::nullopt, UniteCalibration::m), std::nullopt, nullptr},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.pourquoi);
    const auto s = metresParPixel(c.page);
    ASSERT_EQ(s.has_value(), c.s.has_value());
    // Cases without a scale hold a null text, so they must stop before the comparisons below.
    if (!s) continue;
    EXPECT_NEAR(*s, *c.s, 1e-12);
    EXPECT_EQ(texteEchelle(*s), c.texte);
  }
}

TEST(Quantites, CinqSortesEtHauteurs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Point> rectangle{{0, 0}, {400, 0}, {400, 200}, {0, 200}};
  const std::vector<Point> segment{{0, 0}, {300, 400}};  // 500 px
  struct Cas {
    const char* pourquoi;
    TypeMesure kind;
    std::vector<Point> points;
    std::optional<double> height;
    double quantite;
    UniteMesure unite;
  };
  // Areas take the scale squared: 400 × 200 px becomes 10 m × 5 m = 50 m², and 2.5 m of height
  // makes 125 m³. The 500 px segment measures 12.5 m. A usable height also changes the unit,
  // whereas zero, negative or NaN counts as none: a length then stays in metres, but a volume
  // falls to 0. A count ignores height.
  const Cas cas[] = {
      {"rectangle 400 × 200 px à 0,025 m/px", TypeMesure::area, rectangle, std::nullopt, 50, UniteMesure::m2},
      {"le même avec 2,5 m de hauteur", TypeMesure::area, rectangle, 2.5, 125, UniteMesure::m3},
      {"aire de moins de trois points", TypeMesure::area, segment, std::nullopt, 0, UniteMesure::m2},
      {"volume sans hauteur saisie", TypeMesure::volume, rectangle, 0, 0, UniteMesure::m3},
      {"volume avec hauteur", TypeMesure::volume, rectangle, 2.5, 125, UniteMesure::m3},
      {"longueur", TypeMesure::length, segment, std::nullopt, 12.5, UniteMesure::m},
      {"longueur × hauteur → surface", TypeMesure::length, segment, 2, 25, UniteMesure::m2},
      {"hauteur négative ignorée", TypeMesure::height, segment, -3, 12.5, UniteMesure::m},
      {"hauteur non numérique ignorée", TypeMesure::length, segment, nan, 12.5, UniteMesure::m},
      {"polyligne de deux segments", TypeMesure::length, {{0, 0}, {400, 0}, {400, 200}}, std::nullopt, 15, UniteMesure::m},
      {"comptage : un par point", TypeMesure::count, {{1, 1}, {5, 5}, {9, 9}}, 4, 3, UniteMesure::u},
      // Clockwise or not, an area is positive.
      {"rectangle parcouru à rebours", TypeMesure::area, {{0, 200}, {400, 200}, {400, 0}, {0, 0}}, std::nullopt, 50,
       UniteMesure::m2},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.pourquoi);
    const auto q = calculerQuantite(c.kind, c.points, 0.025, c.height);
    EXPECT_NEAR(q.quantity, c.quantite, 1e-9);
    EXPECT_EQ(q.unit, c.unite);
  }
}

TEST(Quantites, UneNouvelleEchelleRecalculeToutesLesMesuresDeLaPage) {
  PagePlan p = page(200, 5, UniteCalibration::m);
  MesurePlan aire;
  aire.kind = TypeMesure::area;
  // Only kind and geometry are set, so the quantities checked below can come from nowhere but
  // recalculerPage().
  aire.geometry_json = ecrireGeometrie({{0, 0}, {400, 0}, {400, 200}, {0, 200}});
  MesurePlan trait;
  trait.kind = TypeMesure::length;
  trait.geometry_json = ecrireGeometrie({{0, 0}, {400, 0}});
  p.measurements = {aire, trait};
  recalculerPage(p);
  EXPECT_NEAR(p.measurements[0].quantity, 50, 1e-9);
  EXPECT_NEAR(p.measurements[1].quantity, 10, 1e-9);
  p.scale_real = 10;  // 200 px for 10 m: twice the lengths, four times the areas
  recalculerPage(p);
  EXPECT_NEAR(p.measurements[0].quantity, 200, 1e-9);
  EXPECT_NEAR(p.measurements[1].quantity, 20, 1e-9);
}

TEST(Geometrie, LectureTolerante) {
  struct Cas {
    const char* pourquoi;
    std::optional<std::string> texte;
    std::vector<Point> points;
  };
  // Unreadable input yields an empty list instead of an error, and one bad entry does not discard
  // its neighbours. A pair needs two real numbers: the string "4" is not converted, and a third
  // coordinate is dropped, so [6,7,8] is read as (6, 7).
  const Cas cas[] = {
      {"absente", std::nullopt, {}},
      {"texte vide", "", {}},
      {"JSON illisible", "{\"v\":1,\"points\":[[1,", {}},
      {"pas d'objet", "[[1,2]]", {}},
      {"points manquants", "{\"v\":1}", {}},
      {"points qui ne sont pas une liste", "{\"points\":{\"0\":[1,2]}}", {}},
      {"entrées invalides sautées", "{\"points\":[[1,2],[3],\"x\",[\"4\",5],null,[6,7,8]]}", {{1, 2}, {6, 7}}},
      {"aller-retour", ecrireGeometrie({{0.5, 1}, {2, 3.25}}), {{0.5, 1}, {2, 3.25}}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.pourquoi);
    // Points are compared in order, since their sequence defines the outline.
    EXPECT_EQ(lirePoints(c.texte), c.points);
  }
}

}  // namespace
}  // namespace merovak::plans
