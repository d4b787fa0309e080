#pragma once
// Brings a freshly opened database to the current schema.
#include "app/store/database.hpp"

namespace merovak::store {

// Creates or upgrades every table the program needs; throws `Erreur` when the file cannot be used.
void preparerSchema(Database& db);

}  // namespace merovak::store
