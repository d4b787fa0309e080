#pragma once
// The anonymised copy of a finished quote that users who opted in contribute to the pricing corpus.
// Pure. It carries no client identity, quote number or notes.
#include <nlohmann/json.hpp>
#include <string>

#include "app/core/records.hpp"
#include "app/pricing/composants.hpp"

namespace merovak::quotes {

inline constexpr const char* kVersionConsentement = "collecte_opt_in_v1";

// {"format": "corpus-payload-v1", "installation_id", "consent_version", "submitted_at" (ISO 8601, UTC,
// milliseconds), "company", "project", "lines", "materials"}. A line's `deboursesec_unitaire` is its
// decomposition's direct cost, else the sum of the materials, labour and equipment amounts it was typed
// with, else its unit cost, in cents, else null. `materials`: each distinct catalogue material a line's
// own recipe or frozen work package refers to, when the catalogue has it. `mois` is the local year and
// month of `cree_le`.
nlohmann::json corpsContribution(const Devis& devis, const Parametres& parametres,
                                 const pricing::IndexMateriaux& materiaux, const std::string& installationId,
                                 Horodatage maintenant);

}  // namespace merovak::quotes
