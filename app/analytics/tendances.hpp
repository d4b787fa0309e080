#pragma once
// The trends over the user's own quotes: global figures, per-work-package price statistics with their
// 30-day evolution, breakdowns by region, client segment and season, and the insights. Pure: the
// quotes and the reference time `maintenant` in, figures out. Every figure is rounded to two decimals.
//
// Draft quotes count only in the status counts. Every price is a selling price: a line's is
// `pricing::prixVenteUnitaire` (its stored unit price is its direct cost). The volume is the won
// quotes' `total_vente_ht`, the dashboard's figure for them; breakdown amounts are selling price ×
// quantity of the quote's priced lines; margins are the lines' (selling price − cost) ÷ selling price.
#include <cstdint>
#include <string>
#include <vector>

#include "app/analytics/insights.hpp"
#include "app/analytics/mesures.hpp"
#include "app/core/records.hpp"

namespace merovak::analytics {

struct StatistiquesGlobales {
  ComptesStatuts statuts;  // every quote, drafts included
  double acceptance_rate = 0;  // won ÷ decided × 100, 0 when nothing is decided
  double volume = 0;           // `total_vente_ht` of the won quotes
  double marge_moyenne = 0;    // over the lines of the won quotes
  double ecart_moyen = 0;      // over the invoiced quotes that have a gap
};

struct StatistiquesOuvrage {
  std::string ouvrage_id;
  std::string nom;  // the first line's snapshot name, else its designation
  std::int64_t count_devis = 0;  // lines, not quotes
  double prix_moyen = 0;
  double prix_min = 0;
  double prix_max = 0;
  double prix_median = 0;
  // Accepted ÷ (sent + accepted + refused) × 100, each quote counting once per work package.
  double acceptance_rate = 0;
  double marge_moyenne = 0;
  double ecart_moyen = 0;
  // Mean price of the last 30 days against the 30 before, in percent; 0 without earlier prices.
  double evolution_30j_pct = 0;
  Horodatage derniere_utilisation = 0;  // latest reference date of a quote using it
};

// One key of a breakdown (a region, a client segment, a season), as stored.
struct Repartition {
  std::string cle;
  std::int64_t count = 0;  // quotes
  double prix_moyen = 0;   // over the line amounts
  double prix_median = 0;
  double acceptance_rate = 0;  // won ÷ quotes × 100
  double marge_moyenne = 0;
};

struct Tendances {
  StatistiquesGlobales global;
  std::vector<StatistiquesOuvrage> ouvrages;  // most lines first
  std::vector<Repartition> parRegion;         // most quotes first, each
  std::vector<Repartition> parSegment;
  std::vector<Repartition> parSaison;
  std::vector<Insight> insights;
};

// `parametres`: the company settings, under which each quote's own markups apply.
StatistiquesGlobales statistiquesGlobales(const std::vector<Devis>& devis, const Parametres& parametres);
// Quotes dated within 30 days before `maintenant` (or later) are recent; within 60, previous.
std::vector<StatistiquesOuvrage> statistiquesOuvrages(const std::vector<Devis>& devis, const Parametres& parametres,
                                                      Horodatage maintenant);

enum class AxeRepartition { region, segment, saison };
std::vector<Repartition> repartition(const std::vector<Devis>& devis, const Parametres& parametres, AxeRepartition axe);

Tendances tendances(const std::vector<Devis>& devis, const Parametres& parametres, Horodatage maintenant);

}  // namespace merovak::analytics
