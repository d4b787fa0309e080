#pragma once
// Pure: the live preview of the settings page's default percentages, as texts ready to show.
#include <string>

#include "app/core/records.hpp"

namespace merovak::pricing {

struct ApercuParametres {
  // K of `decomposerPrix` for a direct cost of 1 with no override (rounded to two decimals there),
  // and as shown: three decimals with a point, "1.390".
  double coefficient_k = 0;
  std::string coefficient;
  // `margesGlobalesDevis`(100) and its money text, "138,88 €".
  double prix_vente_ht = 0;
  std::string exemple;
};

ApercuParametres apercuParametres(const Parametres& parametres);

}  // namespace merovak::pricing
