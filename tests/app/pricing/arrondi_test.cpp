#include "app/pricing/arrondi.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace merovak::pricing {
namespace {

TEST(Arrondi, CentimesTiesTowardsPlusInfinity) {
  const std::vector<std::pair<double, double>> cas = {
      {1.005, 1.0},     // 1.005 × 100 is 100.49999999999999 in doubles
      {0.125, 0.13},    // × 100 is exactly 12.5
      {-0.125, -0.12},  // tie on a negative amount goes up, not away from zero
      {2.5049, 2.5},
      {138.88, 138.88},
      {1.3888, 1.39},
      {-3.14159, -3.14},
      {-0.004, 0.0},
      {0.0, 0.0},
      {1e15 + 0.25, 1e15 + 0.25},
      {0.49999999999999994 / 100, 0.0},
  };
  for (const auto& [valeur, attendu] : cas) EXPECT_DOUBLE_EQ(arrondirCentimes(valeur), attendu) << valeur;
  EXPECT_FALSE(std::signbit(arrondirCentimes(-0.004)));  // never −0, which JSON would write as -0.0
  // × 100 gives exactly 250.5 and −250.5 in doubles.
  EXPECT_DOUBLE_EQ(arrondirCentimes(2.505), 2.51);
  EXPECT_DOUBLE_EQ(arrondirCentimes(-2.505), -2.5);
  EXPECT_DOUBLE_EQ(arrondirCentimes(-0.375), -0.37);
  EXPECT_DOUBLE_EQ(arrondirCentimes(0.375), 0.38);
}

}  // namespace
}  // namespace merovak::pricing
