/*
 * Carries a plan's measured quantities over to the quote's price lines, and refuses links to
 * anything else. Both functions work on the lines they are given and store nothing; the answer of
 * `reconcilierLignes` tells the caller whether there is anything to save.
 */
#include "app/plans/lignes.hpp"

#include <cmath>
#include <string>

#include "app/core/erreurs.hpp"
#include "app/quotes/arbre.hpp"

namespace merovak::plans {

namespace {

double arrondi4(double x) { return std::round(x * 10000) / 10000; }

}  // namespace

bool reconcilierLignes(std::vector<LigneDevis>& lignes, const Plan& plan, const std::optional<std::string>& rendue) {
  bool change = false;
  for (auto& ligne : lignes) {
    if (!quotes::estLignePrix(ligne)) continue;
    // The flag has three states: unset, true when the plan drives the line, false when it must
    // leave it alone. Clearing false here lets the line pass the next test.
    if (rendue && ligne.id == *rendue && ligne.quantite_pilotee_par_plan == false) {
      ligne.quantite_pilotee_par_plan.reset();
      change = true;
    }
    if (ligne.quantite_pilotee_par_plan == false) continue;
    std::vector<const MesurePlan*> liees;
    for (const auto& page : plan.pages)
      for (const auto& m : page.measurements)
        if (m.feeds_ligne_id == ligne.id) liees.push_back(&m);
    if (liees.empty()) continue;
    const UniteMesure unite = liees.front()->unit;
    double total = 0;
    bool memeUnite = true;
    for (const auto* m : liees) {
      memeUnite = memeUnite && m->unit == unite;
      // A quantity that is not finite adds nothing, but its unit still takes part in the
      // comparison.
      if (std::isfinite(m->quantity)) total += m->quantity;
    }
    if (!memeUnite) continue;
    // Rounding before comparing keeps floating-point noise from counting as a change: 0.1 + 0.2
    // becomes 0.3.
    total = arrondi4(total);
    if (total == ligne.quantite && ligne.quantite_pilotee_par_plan == true) continue;
    ligne.quantite = total;
    ligne.unite = std::string(code(unite));
    ligne.quantite_pilotee_par_plan = true;
    change = true;
  }
  return change;
}

void verifierLigneAlimentee(const std::vector<LigneDevis>& lignes, const std::string& ligneId) {
  for (const auto& l : lignes) {
    if (l.id != ligneId) continue;
    if (quotes::estLignePrix(l)) return;
    throw Erreur("« " + l.designation + " » est un lot ou une sous-partie : une mesure n'alimente qu'une ligne de prix.");
  }
  throw Erreur("Cette ligne n'appartient pas au devis du plan : une mesure n'alimente qu'une ligne de prix de ce devis.");
}

}  // namespace merovak::plans
