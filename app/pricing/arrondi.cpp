#include "app/pricing/arrondi.hpp"

#include <cmath>

namespace merovak::pricing {

double arrondirCentimes(double valeur) {
  const double centimes = valeur * 100;
  double entier = std::floor(centimes);
  // centimes - entier is exact here, unlike floor(centimes + 0.5) near 0.49999999999999994.
  if (centimes - entier >= 0.5) entier += 1;
  return entier / 100 + 0.0;  // + 0.0 turns −0 into 0
}

}  // namespace merovak::pricing
