/*
 * Turns traced points into quantities: the page's calibration gives metres per pixel, the stored
 * JSON gives the points, and the kind decides the formula and the unit. `recalculer` chains these
 * steps for one measurement, so the page's scale must be set before it is called. Points are kept
 * as JSON text and read back at each recalculation, which lets a new calibration correct old
 * measurements.
 */
#include "app/plans/mesures.hpp"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace merovak::plans {

using nlohmann::json;

namespace {

double facteurUnite(UniteCalibration u) {
  switch (u) {
    case UniteCalibration::mm: return 0.001;
    case UniteCalibration::cm: return 0.01;
    case UniteCalibration::m: break;
  }
  return 1;
}

double longueur(const std::vector<Point>& p) {
  double total = 0;
  // Starting at 1 gives 0 for an empty or single-point trace.
  for (std::size_t i = 1; i < p.size(); ++i) total += std::hypot(p[i].first - p[i - 1].first, p[i].second - p[i - 1].second);
  return total;
}

// Shoelace over the polygon closed back to its first point.
double aire(const std::vector<Point>& p) {
  if (p.size() < 3) return 0;
  double somme = 0;
  // The modulo pairs the last point with the first. For (0,0), (10,0), (10,10), (0,10) the terms
  // are 0, 100, 100 and 0, so the area is 100; the absolute value makes the drawing direction
  // irrelevant.
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    somme += a.first * b.second - b.first * a.second;
  }
  return std::abs(somme) / 2;
}

}  // namespace

std::optional<double> metresParPixel(const PagePlan& page) {
  // Written as a negated comparison so that NaN is refused along with zero and negative lengths.
  if (!page.calibrated || !page.scale_pixels || !page.scale_real || !(*page.scale_pixels > 0)) return std::nullopt;
  const double s = *page.scale_real * facteurUnite(page.scale_unit) / *page.scale_pixels;
  if (!std::isfinite(s)) return std::nullopt;
  return s;
}

std::string texteEchelle(double s) {
  char tampon[64];
  // %g with three significant digits writes 0.0125 as such and switches to exponents only for
  // scales no plan has (below 1e-4 m per pixel).
  std::snprintf(tampon, sizeof tampon, "%.3g", s / 2);
  std::string texte = tampon;
  // Shown to French readers: a decimal comma.
  if (const auto point = texte.find('.'); point != std::string::npos) texte[point] = ',';
  return "1 px = " + texte + " m";
}

std::vector<Point> lirePoints(const std::optional<std::string>& geometry) {
  std::vector<Point> points;
  if (!geometry) return points;
  // With exceptions turned off, bad text gives a discarded value, which the object test below
  // turns into an empty list.
  const json j = json::parse(*geometry, nullptr, false);
  if (!j.is_object()) return points;
  auto it = j.find("points");
  if (it == j.end() || !it->is_array()) return points;
  for (const auto& e : *it) {
    if (!e.is_array() || e.size() < 2 || !e[0].is_number() || !e[1].is_number()) continue;
    points.emplace_back(e[0].get<double>(), e[1].get<double>());
  }
  return points;
}

std::string ecrireGeometrie(const std::vector<Point>& points) {
  json liste = json::array();
  for (const auto& [x, y] : points) liste.push_back({x, y});
  return json{{"v", 1}, {"points", liste}}.dump();
}

// Lengths scale by `s` and areas by its square. At 0.01 m per pixel, a 500-pixel length is 5 m, or
// 12.5 m² with a height of 2.5. A volume without a usable height is 0 m³ and does not fall back to
// an area.
Quantite calculerQuantite(TypeMesure kind, const std::vector<Point>& points, double s, std::optional<double> height) {
  const double h = height && std::isfinite(*height) && *height > 0 ? *height : 0;
  switch (kind) {
    case TypeMesure::count: return {static_cast<double>(points.size()), UniteMesure::u};
    case TypeMesure::length:
    case TypeMesure::height: {
      const double l = longueur(points) * s;
      return h > 0 ? Quantite{l * h, UniteMesure::m2} : Quantite{l, UniteMesure::m};
    }
    case TypeMesure::area: {
      const double a = aire(points) * s * s;
      return h > 0 ? Quantite{a * h, UniteMesure::m3} : Quantite{a, UniteMesure::m2};
    }
    case TypeMesure::volume: break;
  }
  return {aire(points) * s * s * h, UniteMesure::m3};
}

void recalculer(MesurePlan& m, const PagePlan& page) {
  const auto s = metresParPixel(page);
  if (!s) return;
  const auto q = calculerQuantite(m.kind, lirePoints(m.geometry_json), *s, m.height);
  m.quantity = q.quantity;
  m.unit = q.unit;
}

void recalculerPage(PagePlan& page) {
  for (auto& m : page.measurements) recalculer(m, page);
}

std::size_t pointsRequis(TypeMesure kind) {
  switch (kind) {
    case TypeMesure::count: return 1;
    case TypeMesure::length:
    case TypeMesure::height: return 2;
    case TypeMesure::area:
    case TypeMesure::volume: break;
  }
  return 3;
}

}  // namespace merovak::plans
