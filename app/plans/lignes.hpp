#pragma once
// Pure: the quote lines a plan drives. A line follows the sum of the measurements linked to it (all
// pages of the plan) when they share one unit and the user has not taken its quantity back.
#include <optional>
#include <string>
#include <vector>

#include "app/core/records.hpp"

namespace merovak::plans {

// Applies the plan's measurements to `lignes` in place; answers whether any line changed. For each
// line with linked measurements and `quantite_pilotee_par_plan` not false: when every linked unit is
// the same, the total of their finite quantities rounded to four decimals becomes its `quantite`, the
// unit its `unite`, and the line is marked driven. Mixed units leave the line as it is, and so does
// the removal of its last linked measurement. Only price lines are fed: a lot or a sub-part a
// measurement names (stored before that was refused) keeps its quantity.
// `rendue`: a line whose quantity the user typed, handed back to the plan (its flag cleared first).
bool reconcilierLignes(std::vector<LigneDevis>& lignes, const Plan& plan,
                       const std::optional<std::string>& rendue = std::nullopt);

// Refuses, in French, a `feeds_ligne_id` that names no price line of `lignes` (the quote's own lines):
// a lot, a sub-part, or a line of another quote.
void verifierLigneAlimentee(const std::vector<LigneDevis>& lignes, const std::string& ligneId);

}  // namespace merovak::plans
