#pragma once
// Machines and vehicles: own machines costed from their monthly amortisation, rented ones at their rate,
// corrected by the site conditions of the recipe component. Pure.
#include <optional>
#include <string>
#include <vector>

#include "app/core/records.hpp"

namespace merovak::pricing {

// Unit cost from the monthly amortisation over the working days (22 when unset or not above 0):
// per day, per hour (8-hour day) or per rotation (given rotations, else the reference, else 8; at least 1).
// Without amortisation above 0, the machine's own unit cost.
double coutAmortissementEngin(const Engin& engin, std::optional<double> rotationsJour = std::nullopt);

// Dump-distance coefficient: 1 up to 10 km (or absent, not finite); beyond, +2.5 % per km, two decimals.
double coefficientDistance(std::optional<double> km);

// Trucks: × the distance coefficient. Lifting and site machines: ×1.1 medium access, ×1.25 difficult.
double appliquerConditionsChantier(const Engin& engin, double prix,
                                   const std::optional<ConditionsEngin>& conditions);

// The unit price on a site, rounded to cents. An estimate of rotations counts only when above 0.
double coutUnitaireEngin(const Engin& engin, const std::optional<ConditionsEngin>& conditions = std::nullopt);

// "{prix} €/{unite} ({location|entreprise})", or "{sans conditions} → {avec} €/…" when they differ.
std::string texteCoutEngin(const Engin& engin,
                           const std::optional<ConditionsEngin>& conditions = std::nullopt);

// "distance" and "rotations" for trucks, "accessibilite" for lifting and site machines, else none.
std::vector<std::string> conditionsApplicables(FamilleEngin famille);
bool estCamion(FamilleEngin famille);
bool estLevageOuEnginChantier(FamilleEngin famille);

// A new own truck billed per rotation, 22 working days, 8 reference rotations, created now.
Engin enginVide();

}  // namespace merovak::pricing
