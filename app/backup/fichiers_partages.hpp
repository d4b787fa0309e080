#pragma once
// What keeps automatic backups small and off the write lock.
//
// A backup row does not carry the plan files itself: each `#BLOB` line of its text becomes a
// `#BLOBREF` line naming the digest of the line's content, and that content is kept once in
// `local_backup_files`, shared by every row that names it. A row read back (to restore it or hand it
// out) has its references put back as the `#BLOB` lines they stand for; rows written by earlier
// versions, with their `#BLOB` lines inline, read as they are.
//
// The backup text is read on a connection of its own inside one read transaction: a consistent
// snapshot of the last commit, taken while writers go on.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.hpp"

namespace merovak::backup {

// Runs `lire` on a second connection to the same file inside one read transaction (on the store's own
// connection when it has no file, as an in-memory store).
void lireInstantane(db::Database& db, const std::function<void(db::Database&)>& lire);

// Inside a write transaction: stores the content of every `#BLOB` line of `texte` once and answers
// the text with `#BLOBREF` lines in their place; nothing when it has no such line (it is stored as it
// is, without a copy of a text that can weigh a hundred megabytes).
std::optional<std::string> remplacerFichiersParReferences(db::Connexion& cx, std::string_view texte);

// The text with every `#BLOBREF` line replaced by the `#BLOB` line it stands for. A reference whose
// content is gone is dropped and reported in `avertissements`.
std::string developperReferences(db::Connexion& cx, std::string_view texte, std::vector<std::string>* avertissements = nullptr);
bool contientReferences(std::string_view texte);

// Inside a write transaction: removes the contents no backup row names any more.
void purgerFichiersOrphelins(db::Connexion& cx);

}  // namespace merovak::backup
