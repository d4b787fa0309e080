#pragma once
// Follow-up figures of a quote: the gaps between what was invoiced or spent and the estimate, and the
// fields the editor stores with each save.
#include <optional>

#include "app/core/records.hpp"

namespace merovak::quotes {

// (actual − forecast) / forecast × 100; nothing without an actual value or a forecast above 0.
std::optional<double> ecartPct(std::optional<double> reel, double prevu);

// The season from `cree_le`, and the stored gaps: the price gap (rounded to two decimals) only for an
// invoiced quote, the hours gap whatever the status. A gap whose condition no longer holds keeps its
// stored value.
struct ChampsSuivi {
  Saison saison = Saison::hiver;
  std::optional<double> ecart_prix_pct;
  std::optional<double> ecart_heures_pct;
};
ChampsSuivi champsSuivi(const Devis& d, double totalVenteHt, double heuresPrevues);

}  // namespace merovak::quotes
