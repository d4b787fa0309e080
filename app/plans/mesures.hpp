#pragma once
// Pure: take-off maths on one plan page. Points are raster pixels of the page rendered at scale 2;
// quantities are metres, square metres, cubic metres or units.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/records.hpp"

namespace merovak::plans {

using Point = std::pair<double, double>;

// Metres per raster pixel: (scale_real × unit factor) ÷ scale_pixels; nothing while the page is not
// calibrated or its scale is incomplete (no measurement can then be computed).
std::optional<double> metresParPixel(const PagePlan& page);

// "1 px = {m} m" with m per pixel of the page at natural size (half a raster pixel's metres), three
// significant digits, decimal comma: 0.025 m per raster pixel → "1 px = 0,0125 m".
std::string texteEchelle(double metresParPixelRaster);

// The points of `geometry_json` ({"v":1,"points":[[x,y],…]}). Tolerant: unreadable text or a missing
// list gives no points; entries that are not arrays of at least two numbers are skipped.
std::vector<Point> lirePoints(const std::optional<std::string>& geometry);
std::string ecrireGeometrie(const std::vector<Point>& points);

// Quantity and unit of a measurement of `kind` through `points` at `s` metres per raster pixel; the
// height counts only when it is a finite number above 0.
struct Quantite {
  double quantity = 0;
  UniteMesure unit = UniteMesure::m;
};
Quantite calculerQuantite(TypeMesure kind, const std::vector<Point>& points, double s, std::optional<double> height);

// Recomputes `m` in place from its geometry and height on `page`; leaves it alone on an uncalibrated page.
void recalculer(MesurePlan& m, const PagePlan& page);
// Every measurement of the page (after a new calibration).
void recalculerPage(PagePlan& page);

// Points a trace needs before it can become a measurement (count 1, length/height 2, area/volume 3).
std::size_t pointsRequis(TypeMesure kind);

}  // namespace merovak::plans
