#pragma once
// Test support: database files as older program versions left them, and a way to compare layouts.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/db/database.hpp"

namespace merovak::test {

// Creates `fichier` with the empty tables of schema version `version` (1 to 10), written out here
// independently of the program's own upgrade chain, and that version number.
void creerBaseALaVersion(const std::filesystem::path& fichier, int version);

// Tables with their columns, and indexes with their columns, sorted: equal texts mean equal layouts.
std::string decrireSchema(db::Connexion& cx);

int versionDe(db::Connexion& cx);
std::int64_t compterLignes(db::Connexion& cx, std::string_view table);

}  // namespace merovak::test
