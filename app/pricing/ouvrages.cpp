/*
 * Costs a work package by sorting its components' costs into three buckets and passing the sums
 * through the markup chain. `prixDecomposeOuvrage` is the common path: the direct cost and selling
 * price functions run it whole and read one field, so the two figures agree for the same inputs.
 * Labour hours are counted apart, straight from the components, with no catalogue or settings.
 */
#include "app/pricing/ouvrages.hpp"

#include "app/pricing/chaine.hpp"
#include "app/pricing/unites.hpp"

namespace merovak::pricing {
namespace {

// Merges field by field, so a line that sets one percentage still inherits the others from the
// package. What neither sets stays unset, for the settings to fill.
ParametresMarge superposer(const std::optional<ParametresMarge>& ligne,
                           const std::optional<ParametresMarge>& ouvrage) {
  const ParametresMarge l = ligne.value_or(ParametresMarge{});
  const ParametresMarge o = ouvrage.value_or(ParametresMarge{});
  ParametresMarge r;
  // The test is on presence, not value: a line percentage of 0 wins over a package's 12.
  r.frais_chantier_pct = l.frais_chantier_pct ? l.frais_chantier_pct : o.frais_chantier_pct;
  r.frais_operation_pct = l.frais_operation_pct ? l.frais_operation_pct : o.frais_operation_pct;
  r.frais_generaux_pct = l.frais_generaux_pct ? l.frais_generaux_pct : o.frais_generaux_pct;
  r.benefice_aleas_pct = l.benefice_aleas_pct ? l.benefice_aleas_pct : o.benefice_aleas_pct;
  return r;
}

}  // namespace

SommesParPoste sommesParPoste(const Ouvrage& ouvrage, const IndexMateriaux& materiaux,
                              const Parametres& parametres, const ContexteChiffrage& contexte) {
  // The factor depends on the work unit alone, so it is worked out once for all components.
  const double facteur = facteurFoisonnement(contexte.uniteOuvrage.value_or(ouvrage.unite));
  SommesParPoste s;
  for (const Composant& c : ouvrage.composants) {
    const double cout = coutComposant(c, materiaux, parametres, contexte, facteur);
    switch (c.type) {
      case TypeComposant::materiau:
        s.matieres += cout;
        break;
      case TypeComposant::main_oeuvre:
        s.mainOeuvre += cout;
        break;
      // Tools and machines share one bucket, as the decomposition takes a single equipment sum.
      case TypeComposant::materiel:
      case TypeComposant::engin:
        s.materiel += cout;
        break;
      case TypeComposant::inconnu:  // costs 0, counted nowhere
        break;
    }
  }
  return s;
}

PrixDecompose prixDecomposeOuvrage(const Ouvrage& ouvrage, const IndexMateriaux& materiaux,
                                   const Parametres& parametres,
                                   const std::optional<ParametresMarge>& surchargeLigne,
                                   const ContexteChiffrage& contexte) {
  const SommesParPoste s = sommesParPoste(ouvrage, materiaux, parametres, contexte);
  // The sums go in unrounded; rounding them here as well would round twice.
  return prixDecomposeDepuisPostes(s.matieres, s.mainOeuvre, s.materiel,
                                   superposer(surchargeLigne, ouvrage.pricing), parametres);
}

double debourseSecOuvrage(const Ouvrage& ouvrage, const IndexMateriaux& materiaux,
                          const Parametres& parametres) {
  return prixDecomposeOuvrage(ouvrage, materiaux, parametres).debourse_sec;
}

double prixVenteOuvrage(const Ouvrage& ouvrage, const IndexMateriaux& materiaux,
                        const Parametres& parametres) {
  return prixDecomposeOuvrage(ouvrage, materiaux, parametres).prix_vente_ht;
}

double heuresMainOeuvreOuvrage(const Ouvrage& ouvrage) { return heuresMainOeuvre(ouvrage.composants); }

// A component of 1.5 h with 2 workers and one of 0.5 h with none given make 3.5 h. The quantity is
// read as hours whatever the component's unit says.
double heuresMainOeuvre(const std::vector<Composant>& composants) {
  double heures = 0;
  for (const Composant& c : composants)
    if (c.type == TypeComposant::main_oeuvre) heures += c.quantite * c.effectif_travailleurs.value_or(1);
  return heures;
}

}  // namespace merovak::pricing
