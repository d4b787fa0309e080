#pragma once
// The small measures every statistic of the dashboard and the trends shares. Pure.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/core/records.hpp"

namespace merovak::analytics {

// The recent period of the trends: 30 days in milliseconds.
inline constexpr Horodatage kPeriodeMs = 2'592'000'000;

// Two decimals, a half going up (the cent rule of the pricing).
double r2(double valeur);
// 0 for an empty list.
double moyenne(const std::vector<double>& valeurs);
// The middle value, or the mean of the two middle values for an even count; 0 for an empty list.
double mediane(std::vector<double> valeurs);

// When a quote counts as dated: its sending date, else its last change.
Horodatage dateReference(const Devis& devis);
// Won: accepted or invoiced. Decided: any status but draft.
bool estGagne(StatutDevis statut);
bool estDecide(StatutDevis statut);

// (selling price − cost) ÷ selling price × 100, only when the line has a cost and the price is above 0.
std::optional<double> margeLigne(const LigneDevis& ligne, double prixVente);

// The lines that make a quote's amounts (the pricing's priced lines: no lots, sub-parts or phases of
// a grouping line, whose prices the grouping line already carries).
std::vector<const LigneDevis*> lignesChiffrees(const Devis& devis);

struct ComptesStatuts {
  std::int64_t brouillon = 0;
  std::int64_t envoye = 0;
  std::int64_t accepte = 0;
  std::int64_t refuse = 0;
  std::int64_t facture = 0;

  void compter(StatutDevis statut);
  std::int64_t total() const { return brouillon + envoye + accepte + refuse + facture; }
  std::int64_t gagnes() const { return accepte + facture; }
  std::int64_t decides() const { return envoye + accepte + refuse + facture; }
  bool operator==(const ComptesStatuts&) const = default;
};

}  // namespace merovak::analytics
