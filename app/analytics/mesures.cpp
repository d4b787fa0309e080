/*
 * Gives the statistics one shared definition of rounding, averages, status classes, margin and
 * priced lines. The averages and the margin come back unrounded, and callers apply `r2` to the
 * final figure.
 */
#include "app/analytics/mesures.hpp"

#include <algorithm>
#include <numeric>

#include "app/pricing/arbre.hpp"
#include "app/pricing/arrondi.hpp"

namespace merovak::analytics {

double r2(double valeur) { return pricing::arrondirCentimes(valeur); }

double moyenne(const std::vector<double>& valeurs) {
  if (valeurs.empty()) return 0;
  return std::accumulate(valeurs.begin(), valeurs.end(), 0.0) / static_cast<double>(valeurs.size());
}

// Taken by value because the selection below reorders the list.
double mediane(std::vector<double> valeurs) {
  if (valeurs.empty()) return 0;
  const std::size_t milieu = valeurs.size() / 2;
  std::nth_element(valeurs.begin(), valeurs.begin() + static_cast<std::ptrdiff_t>(milieu), valeurs.end());
  const double haut = valeurs[milieu];
  if (valeurs.size() % 2 == 1) return haut;
  // The selection leaves nothing larger before `milieu`, so the largest value there is the lower
  // middle one. For 4, 1, 3, 2 the two are 3 and 2, giving 2.5.
  const double bas = *std::max_element(valeurs.begin(), valeurs.begin() + static_cast<std::ptrdiff_t>(milieu));
  return (bas + haut) / 2;
}

// Once a sending date is set, later edits no longer move the quote to another month.
Horodatage dateReference(const Devis& devis) { return devis.date_envoi.value_or(devis.modifie_le); }

bool estGagne(StatutDevis statut) { return statut == StatutDevis::accepte || statut == StatutDevis::facture; }
bool estDecide(StatutDevis statut) { return statut != StatutDevis::brouillon; }

std::optional<double> margeLigne(const LigneDevis& ligne, double prixVente) {
  // Written as a negation so that a NaN price gives no margin either. A cost above the price gives
  // a negative one: 120 against 100 is -20.
  if (!ligne.cout_unitaire_ht || !(prixVente > 0)) return std::nullopt;
  return (prixVente - *ligne.cout_unitaire_ht) / prixVente * 100;
}

// The pointers lead into `devis.lignes`: they hold only while the quote lives and its lines are
// not changed.
std::vector<const LigneDevis*> lignesChiffrees(const Devis& devis) {
  std::vector<const LigneDevis*> lignes;
  lignes.reserve(devis.lignes.size());
  const pricing::ArbreLignes arbre(devis.lignes);
  for (std::size_t i = 0; i < devis.lignes.size(); ++i)
    if (arbre.estChiffree(i)) lignes.push_back(&devis.lignes[i]);
  return lignes;
}

void ComptesStatuts::compter(StatutDevis statut) {
  switch (statut) {
    case StatutDevis::brouillon: ++brouillon; break;
    case StatutDevis::envoye: ++envoye; break;
    case StatutDevis::accepte: ++accepte; break;
    case StatutDevis::refuse: ++refuse; break;
    case StatutDevis::facture: ++facture; break;
  }
}

}  // namespace merovak::analytics
