/*
 * Computes the gaps between actual and forecast figures, and lays the fresh ones over those stored
 * with the quote.
 */
#include "app/quotes/suivi.hpp"

#include <cmath>

namespace merovak::quotes {

std::optional<double> ecartPct(std::optional<double> reel, double prevu) {
  // The negated comparison also refuses a forecast that is not a number, which `prevu <= 0` would
  // let through.
  if (!reel || !(prevu > 0)) return std::nullopt;
  return (*reel - prevu) / prevu * 100;
}

ChampsSuivi champsSuivi(const Devis& d, double totalVenteHt, double heuresPrevues) {
  auto deuxDecimales = [](double x) { return std::round(x * 100) / 100; };
  ChampsSuivi c{saisonDepuisDate(d.cree_le), d.ecart_prix_pct, d.ecart_heures_pct};
  if (d.statut == StatutDevis::facture)
    if (auto e = ecartPct(d.prix_facture_ht, totalVenteHt)) c.ecart_prix_pct = deuxDecimales(*e);
  if (auto e = ecartPct(d.heures_reelles, heuresPrevues)) c.ecart_heures_pct = deuxDecimales(*e);
  return c;
}

}  // namespace merovak::quotes
