#pragma once
// JSON form of the statistics: keys are the field names as they stand; statuses and levels as codes.
#include <nlohmann/json.hpp>

#include "app/analytics/detail_ouvrage.hpp"
#include "app/analytics/tableau_de_bord.hpp"
#include "app/analytics/tendances.hpp"

namespace merovak::analytics {

void to_json(nlohmann::json& j, const ComptesStatuts& s);
void to_json(nlohmann::json& j, const TableauDeBord& t);  // `premiers_pas` also carries `faits` (0 to 4)
void to_json(nlohmann::json& j, const StatistiquesGlobales& g);  // with `total`, `gagnes`, `decides`
void to_json(nlohmann::json& j, const StatistiquesOuvrage& o);
void to_json(nlohmann::json& j, const Repartition& r);
void to_json(nlohmann::json& j, const Insight& i);
void to_json(nlohmann::json& j, const Tendances& t);
void to_json(nlohmann::json& j, const PointMensuel& p);
void to_json(nlohmann::json& j, const TranchePrix& t);

}  // namespace merovak::analytics
