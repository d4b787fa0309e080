#pragma once
// Whether every number of a JSON value is finite: an answer holding an infinite or NaN number is
// refused whole by the bridge (JSON has no such numbers), so a list leaves out the entry holding one.
#include <nlohmann/json.hpp>

namespace merovak::host {

bool nombresFinis(const nlohmann::json& valeur);

}  // namespace merovak::host
