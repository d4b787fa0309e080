#pragma once
// How a backup row holds its text.
//
// The statement section, which makes nearly all of a store's text (150 MB for a million statements),
// is kept compressed (one zstd frame); the plan-file section, with its references (see
// fichiers_partages), and the preferences follow as plain text, so that the files a row names are
// found without decompressing it. Such a value is stored as a BLOB; rows of earlier versions hold
// their whole text as TEXT and read as they are.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.hpp"

namespace merovak::backup {

struct ValeurStockee {
  std::string octets;
  bool compressee = false;
};

// Inside a write transaction (the plan files are stored once there): the value to store for `texte`,
// whose statement section ends at `finSection` (the offset just past its end line; nothing when it has
// none, and then it is stored as text).
ValeurStockee formeStockee(db::Connexion& cx, std::string_view texte, std::optional<std::size_t> finSection);

// The full text of the value in column `colonne` of `st`, plan files put back (those missing are
// dropped and named in `avertissements`). Raises `Erreur` for a compressed value that cannot be read.
std::string texteStocke(db::Connexion& cx, const db::Statement& st, int colonne,
                        std::vector<std::string>* avertissements = nullptr);

// The part of a stored value that may name plan files: the plain text after the compressed section,
// or the whole of a text value.
std::string_view partieEnClair(std::string_view valeur, bool compressee);

}  // namespace merovak::backup
