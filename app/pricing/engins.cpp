/*
 * Works out what a machine costs per billing unit on a given site. `coutUnitaireEngin` picks a
 * base, either the set price or the monthly depreciation spread by `coutAmortissementEngin`, then
 * `appliquerConditionsChantier` scales it for distance or access, and rounding to cents comes
 * last. The family tests decide both the multiplier used and the conditions listed as applicable.
 */
#include "app/pricing/engins.hpp"

#include <algorithm>
#include <cmath>

#include "app/core/formats.hpp"
#include "app/core/horloge.hpp"
#include "app/pricing/arrondi.hpp"

namespace merovak::pricing {
namespace {

// A count of 0 or below would divide by zero or make rotations free; it counts as not given.
std::optional<double> positif(std::optional<double> valeur) {
  if (valeur && *valeur > 0) return valeur;
  return std::nullopt;
}

std::optional<double> rotationsEstimees(const std::optional<ConditionsEngin>& conditions) {
  return conditions ? positif(conditions->rotations_jour_estimees) : std::nullopt;
}

}  // namespace

double coutAmortissementEngin(const Engin& engin, std::optional<double> rotationsJour) {
  const double mensuel = engin.amortissement_mensuel_ht.value_or(0);
  // Without a positive monthly amount there is nothing to spread, so the set price is returned;
  // the negated test also catches NaN.
  if (!(mensuel > 0)) return engin.cout_unitaire_ht;
  const auto jours = engin.jours_ouvrables_mois.value_or(0);
  // For 2200 a month over 22 days: 100 a day, 12.5 an hour, and 12.5 a rotation at 8 rotations.
  const double journalier = mensuel / static_cast<double>(jours > 0 ? jours : 22);
  switch (engin.mode_facturation) {
    case ModeFacturation::jour:
      return journalier;
    case ModeFacturation::heure:
      return journalier / 8;
    case ModeFacturation::rotation:
      break;
  }
  const double r = positif(rotationsJour).value_or(engin.rotations_jour_reference.value_or(8));
  // The floor of 1 keeps a stored reference of 0 or below out of the division.
  return journalier / std::max(1.0, r);
}

double coefficientDistance(std::optional<double> km) {
  // Distances up to and including 10 km add nothing. Beyond that the rise is linear with no upper
  // limit: 30 km gives 1 + 20 / 40 = 1.5.
  if (!km || !std::isfinite(*km) || *km <= 10) return 1;
  return arrondirCentimes(1 + (*km - 10) / 40);
}

double appliquerConditionsChantier(const Engin& engin, double prix,
                                   const std::optional<ConditionsEngin>& conditions) {
  if (!conditions) return prix;
  // A truck returns inside this branch, so its accessibility has no effect.
  if (estCamion(engin.famille)) {
    const auto km = conditions->distance_decharge_km;
    return km && *km != 0 ? prix * coefficientDistance(km) : prix;
  }
  if (estLevageOuEnginChantier(engin.famille)) {
    if (conditions->accessibilite == Accessibilite::moyenne) return prix * 1.1;
    if (conditions->accessibilite == Accessibilite::difficile) return prix * 1.25;
  }
  return prix;
}

double coutUnitaireEngin(const Engin& engin, const std::optional<ConditionsEngin>& conditions) {
  const bool loue = engin.propriete == Propriete::location;
  const auto estimees = rotationsEstimees(conditions);
  // A rented machine keeps its set price even at 0; an own machine falls back to depreciation when
  // its price is not above 0.
  double base =
      loue || engin.cout_unitaire_ht > 0 ? engin.cout_unitaire_ht : coutAmortissementEngin(engin, estimees);
  // An own truck's site estimate of rotations beats its set price.
  if (!loue && engin.mode_facturation == ModeFacturation::rotation && estimees &&
      engin.amortissement_mensuel_ht.value_or(0) > 0)
    base = coutAmortissementEngin(engin, estimees);
  return arrondirCentimes(appliquerConditionsChantier(engin, base, conditions));
}

std::string texteCoutEngin(const Engin& engin, const std::optional<ConditionsEngin>& conditions) {
  const double sans = coutUnitaireEngin(engin);
  const double avec = coutUnitaireEngin(engin, conditions);
  const std::string suite =
      " €/" + engin.unite + (engin.propriete == Propriete::location ? " (location)" : " (entreprise)");
  // Both values are already rounded to cents, so an exact comparison is enough to hide the arrow
  // when nothing changes.
  if (sans == avec) return formaterNombreSimple(avec) + suite;
  return formaterNombreSimple(sans) + " → " + formaterNombreSimple(avec) + suite;
}

std::vector<std::string> conditionsApplicables(FamilleEngin famille) {
  if (estCamion(famille)) return {"distance", "rotations"};
  if (estLevageOuEnginChantier(famille)) return {"accessibilite"};
  return {};
}

bool estCamion(FamilleEngin famille) { return famille == FamilleEngin::camion; }

bool estLevageOuEnginChantier(FamilleEngin famille) {
  return famille == FamilleEngin::levage || famille == FamilleEngin::engin_chantier;
}

// The 22 days and 8 rotations match the fallbacks in `coutAmortissementEngin`; keep them equal so
// that blank and missing fields cost the same.
Engin enginVide() {
  Engin e;
  e.id = "";
  e.nom = "";
  e.propriete = Propriete::entreprise;
  e.famille = FamilleEngin::camion;
  e.mode_facturation = ModeFacturation::rotation;
  e.unite = "rotation";
  e.cout_unitaire_ht = 0;
  e.jours_ouvrables_mois = 22;
  e.rotations_jour_reference = 8;
  e.cree_le = maintenant();
  return e;
}

}  // namespace merovak::pricing
