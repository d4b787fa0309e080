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

#include "app/db/database.hpp"

namespace merovak::db {

inline constexpr int kVersionSchema = 11;
inline constexpr std::string_view kNomFichierBase = "merovak_local.sqlite3";

// The upgrade steps of versions 3 and 4 write the graph form of records already stored; the graph layer
// provides them (`graph::etapesMonteeGraphe`), so that this layer stays below it. A fresh file needs
// neither; an older file upgraded without them is refused and left as it was.
struct EtapesGraphe {
  void (*version3)(Connexion&) = nullptr;
  void (*version4)(Connexion&) = nullptr;
};

void preparerSchema(Database& db, const EtapesGraphe& graphe = {});

}  // namespace merovak::db
