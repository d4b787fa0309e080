#pragma once
// JSON form of the lab's figures: keys are the field names as they stand; an absent figure is an
// absent key.
#include <nlohmann/json.hpp>

#include "app/corpus/agregats.hpp"

namespace merovak::corpus {

void to_json(nlohmann::json& j, const StatistiquesCorpus& s);
void to_json(nlohmann::json& j, const GroupeTravaux& g);
void to_json(nlohmann::json& j, const EcartPvDs& e);
void to_json(nlohmann::json& j, const Indicateurs& i);
void to_json(nlohmann::json& j, const ResumeInstance& r);
void to_json(nlohmann::json& j, const Selection& s);
// Also `totaux` (devis, lignes, materiaux, libellesUniques) and each material with its `instance`.
void to_json(nlohmann::json& j, const Laboratoire& l);

}  // namespace merovak::corpus
