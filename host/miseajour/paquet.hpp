#pragma once
// An update package on disk: a .tar.gz whose root holds the new `merovak` executable and its
// resources. Unpacked into a staging folder beside the installed executable (so that every move
// is a rename on one file system), then moved over the installation file by file.
#include <cstdint>
#include <filesystem>
#include <string>

namespace merovak::host::miseajour {

// Unpacks `archive` into `destination` (created; must not exist or be empty). Only regular files
// and folders are accepted: an entry with an absolute name, a ".." part, a link or a device is
// refused, as is an archive that unpacks to more than `tailleMax` bytes. Throws `Erreur`; what was
// already written stays in `destination` for the caller to remove.
void deballerPaquet(const std::filesystem::path& archive, const std::filesystem::path& destination,
                    std::uintmax_t tailleMax = std::uintmax_t{2} << 30);

// Moves every file under `source` to the same place under `installation`, each by rename(2), so that
// a reader sees the old file or the new one, never half of one. The executable `nomExecutable` goes
// last. A move that fails puts back every file already replaced and removes those added: the old
// installation stays whole. Throws `Erreur` when the package has no such executable or a move fails.
void remplacerInstallation(const std::filesystem::path& source, const std::filesystem::path& installation,
                           const std::string& nomExecutable);

}  // namespace merovak::host::miseajour
