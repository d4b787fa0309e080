#pragma once
// The key-value settings store (table kv_settings): small texts the interface keeps between runs.
#include <map>
#include <optional>
#include <string>

#include "app/db/database.hpp"

namespace merovak::db {

std::map<std::string, std::string> lirePreferences(Database& db);
std::optional<std::string> lirePreference(Database& db, const std::string& cle);
void ecrirePreference(Database& db, const std::string& cle, const std::string& valeur);
void supprimerPreference(Database& db, const std::string& cle);

}  // namespace merovak::db
