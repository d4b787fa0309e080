#pragma once
// One work package over time and by price: its monthly mean price and the acceptance by price band.
// Prices are what the client reads (`pricing::prixVenteUnitaire`), not the lines' direct cost.
// Pure: the quotes and settings in, figures out (two decimals).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/records.hpp"

namespace merovak::analytics {

struct PointMensuel {
  std::string mois;  // "YYYY-MM" of the quote's reference date, local time
  double prix_moyen = 0;
  std::int64_t count = 0;  // lines
  bool operator==(const PointMensuel&) const = default;
};

struct TranchePrix {
  std::string label;  // "{lower}€ – {upper}€"
  std::int64_t count = 0;
  std::int64_t acceptes = 0;  // won
  std::int64_t refuses = 0;
  double acceptance_rate = 0;  // won ÷ count × 100, 0 for an empty band
  bool operator==(const TranchePrix&) const = default;
};

// The prices of the work package's lines in non-draft quotes, by month, months in date order.
std::vector<PointMensuel> serieMensuelle(const std::vector<Devis>& devis, const Parametres& parametres,
                                         std::string_view ouvrageId);

// Five bands of equal width between the lowest and highest price of the decided quotes that use the
// work package (a quote's price is its first line of it); the last band includes the highest price.
// No bands with fewer than two such quotes or a single price.
std::vector<TranchePrix> tranchesPrix(const std::vector<Devis>& devis, const Parametres& parametres,
                                      std::string_view ouvrageId);

}  // namespace merovak::analytics
