/*
 * Runs the pricing chain on two sample costs, 1 and 100, without any override, and keeps both
 * results as numbers and as texts.
 */
#include "app/pricing/apercu.hpp"

#include "app/core/formats.hpp"
#include "app/pricing/chaine.hpp"

namespace merovak::pricing {

ApercuParametres apercuParametres(const Parametres& parametres) {
  ApercuParametres a;
  a.coefficient_k = decomposerPrix(PostesCout::depuisDebourseSec(1), {}, parametres, {}).prixDecompose.coefficient_k;
  a.coefficient = formaterNombre(a.coefficient_k, 3);
  a.prix_vente_ht = margesGlobalesDevis(100, parametres, std::nullopt).prix_vente_ht;
  a.exemple = formaterMontant(a.prix_vente_ht);
  return a;
}

}  // namespace merovak::pricing
