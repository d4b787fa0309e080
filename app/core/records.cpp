#include "app/core/records.hpp"

#include <ctime>

namespace merovak {

Saison saisonDepuisDate(Horodatage t) {
  // Floor division, so instants before the epoch fall in the right second.
  std::time_t secondes = static_cast<std::time_t>(t / 1000 - (t % 1000 < 0 ? 1 : 0));
  std::tm local{};
  localtime_r(&secondes, &local);
  int mois = local.tm_mon + 1;
  if (mois >= 3 && mois <= 5) return Saison::printemps;
  if (mois >= 6 && mois <= 8) return Saison::ete;
  if (mois >= 9 && mois <= 11) return Saison::automne;
  return Saison::hiver;
}

}  // namespace merovak
