#pragma once
// The local database's schema and its versions.
//
// `preparerSchema` brings an opened file to the current version, in one write transaction: a fresh
// file (version 0) gets every table directly, without the upgrade steps; an older file runs the
// schema change and the upgrade step of each later version in order. Any failure rolls the whole
// chain back, so the file stays at its previous version with its data, and raises `Erreur`; a file of
// a newer version than this program's is refused. The key-value settings table `kv_settings` is
// created alongside.
#include <string_view>

#include "app/store/database.hpp"

namespace merovak::store {

inline constexpr int kVersionSchema = 10;
inline constexpr std::string_view kNomFichierBase = "merovak_local.sqlite3";

void preparerSchema(Database& db);

}  // namespace merovak::store
