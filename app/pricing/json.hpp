#pragma once
// JSON form of the pricing engine's own results; keys are the field names as they stand.
#include <nlohmann/json.hpp>

#include "app/pricing/chaine.hpp"
#include "app/pricing/ouvrages.hpp"
#include "app/pricing/totaux.hpp"
#include "app/pricing/unites.hpp"

namespace merovak::pricing {

void to_json(nlohmann::json& j, const PostesCout& p);
void to_json(nlohmann::json& j, const EtapeCalcul& e);  // `relation` absent when unset
void to_json(nlohmann::json& j, const ResultatDecomposition& r);
void to_json(nlohmann::json& j, const MargesGlobales& m);
void to_json(nlohmann::json& j, const SommesParPoste& s);
void to_json(nlohmann::json& j, const TotauxDevis& t);
void to_json(nlohmann::json& j, const TotauxBranche& t);
void to_json(nlohmann::json& j, const BesoinMateriau& b);  // `materiau_id`, `fournisseur` absent when unset
void to_json(nlohmann::json& j, const OptionUnite& u);

}  // namespace merovak::pricing
