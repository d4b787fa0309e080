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
// last. Each file replaced is first set aside in `installation/.merovak-ancienne-version`, beside a
// journal of the moves written before the first one. A move that fails puts back every file already
// replaced and removes those added: the old installation stays whole. On success the set-aside files
// stay until the new program confirms it runs (`confirmerInstallation`). Throws `Erreur` when the
// package has no such executable, when an installed update awaits its restart, or when a move fails
// (saying so when a file could not be put back either).
void remplacerInstallation(const std::filesystem::path& source, const std::filesystem::path& installation,
                           const std::string& nomExecutable);

// What a start finds of the last install in `installation`.
enum class RepriseInstallation {
  Aucune,     // nothing set aside: the installed program is not on trial
  AConfirmer,  // this is the new program's first start: `confirmerInstallation` once it has answered
  Restauree,  // an interrupted install, or a new program that never answered: the old files are back
};

// Called at start. An install cut short (crash, power cut) or a new program whose previous start never
// answered is rolled back; a finished install is put on trial. Throws `Erreur` naming the files that
// could not be put back (the set-aside files then stay for a later start).
RepriseInstallation reprendreInstallation(const std::filesystem::path& installation);

// The new program has answered: the set-aside files go. Nothing when no install is on trial.
void confirmerInstallation(const std::filesystem::path& installation);

// A clean stop before any answer is no failure: the next start is the trial again.
void suspendreConfirmation(const std::filesystem::path& installation);

}  // namespace merovak::host::miseajour
