/*
 * Sets two text fields on a default-constructed Parametres and returns it by value.
 */
#include "app/core/defauts.hpp"

namespace merovak {

Parametres parametresParDefaut() {
  Parametres p;
  p.conditions_paiement = "30% à la signature, solde à la fin des travaux";
  p.mistral_model = "mistral-large-latest";
  return p;
}

}  // namespace merovak
