#pragma once
// A work package's recipe costed per unit, bucket by bucket, then through the markup chain. Pure.
#include <optional>

#include "app/core/records.hpp"
#include "app/pricing/composants.hpp"

namespace merovak::pricing {

struct SommesParPoste {
  double matieres = 0;
  double mainOeuvre = 0;
  double materiel = 0;  // tools and machines
  bool operator==(const SommesParPoste&) const = default;
};

// Unrounded bucket sums of the components' costs; the work unit is the context's, else the package's.
SommesParPoste sommesParPoste(const Ouvrage& ouvrage, const IndexMateriaux& materiaux,
                              const Parametres& parametres, const ContexteChiffrage& contexte = {});

// Percentages layered field by field: the line override's, else the package's `pricing`, else the
// settings'. The buckets are rounded once, in the decomposition.
PrixDecompose prixDecomposeOuvrage(const Ouvrage& ouvrage, const IndexMateriaux& materiaux,
                                   const Parametres& parametres,
                                   const std::optional<ParametresMarge>& surchargeLigne = std::nullopt,
                                   const ContexteChiffrage& contexte = {});

// `deboursé_sec` and `prix_vente_ht` of the package alone (no line override, no context).
double debourseSecOuvrage(const Ouvrage& ouvrage, const IndexMateriaux& materiaux,
                          const Parametres& parametres);
double prixVenteOuvrage(const Ouvrage& ouvrage, const IndexMateriaux& materiaux,
                        const Parametres& parametres);

// Labour hours per unit: Σ hours × workers (1 when unset) over labour components; never bulked.
double heuresMainOeuvreOuvrage(const Ouvrage& ouvrage);
double heuresMainOeuvre(const std::vector<Composant>& composants);

}  // namespace merovak::pricing
