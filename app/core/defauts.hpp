#pragma once
// Record defaults that every layer may need without reaching up to the repositories.
#include "app/core/records.hpp"

namespace merovak {

// A new settings record: the read defaults plus the default payment terms and remote model.
Parametres parametresParDefaut();

}  // namespace merovak
