#pragma once
// Pure: the quote lines a plan drives. A line follows the sum of the measurements linked to it (all
// pages of the plan) when they share one unit and the user has not taken its quantity back.
#include <vector>

#include "app/core/records.hpp"

namespace merovak::plans {

// Applies the plan's measurements to `lignes` in place; answers whether any line changed. For each
// line with linked measurements and `quantite_pilotee_par_plan` not false: when every linked unit is
// the same, the total of their finite quantities rounded to four decimals becomes its `quantite`, the
// unit its `unite`, and the line is marked driven. Mixed units leave the line as it is, and so does
// the removal of its last linked measurement.
bool reconcilierLignes(std::vector<LigneDevis>& lignes, const Plan& plan);

}  // namespace merovak::plans
