#pragma once
// The display texts of the figures the editor shows, in the host's French formats, carried by the
// session's copies and patches next to the numbers: the page shows them as they are, with no request
// and no formatting of its own.
#include <nlohmann/json.hpp>

#include "app/core/records.hpp"
#include "app/pricing/totaux.hpp"

namespace merovak::sessions {

// A row's texts: "coutUnitaire" and "prixVente" (money, per unit; "…Euros": the same in whole euros),
// the branch sums in whole euros ("dsTotal", "pvTotal", "sousTraitanceTotal", "materielTotal", "matieresTotal"), two decimals for
// "quantite", "heuresTotal", "k", "heures" and each per-unit cost ("cout_matieres_ht"…).
nlohmann::json textesLigne(const LigneDevis& ligne, const DebourseSecManuel& postes, double heures,
                           const pricing::TotauxBranche& sommes);

// The totals area's texts: every money total of `totaux` by its name, "montantRemise", "heures_main_oeuvre"
// (one decimal), "marge_pct" (one decimal), "coefficient" (two decimals, when there is one), and "anneau"
// and "achats": the texts of those lists' amounts, in their order.
nlohmann::json textesDerives(const pricing::TotauxDevis& totaux, const nlohmann::json& derives);

}  // namespace merovak::sessions
