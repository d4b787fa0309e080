#pragma once
// Command line, data and cache directories, and the one-host-per-data-directory lock.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/config.hpp"

namespace merovak::host {

struct Options {
  Mode mode = Mode::Bureau;
  int port = 0;
  std::optional<std::filesystem::path> dossierDonnees;
  std::optional<std::string> jeton;
  bool aide = false;
};

// Throws `Erreur` with a French message on an unknown flag or a bad value.
Options lireOptions(const std::vector<std::string>& arguments);

std::string texteAide();

// --data-dir, else MEROVAK_DATA_DIR, else $XDG_DATA_HOME (or ~/.local/share) / identifier.
std::filesystem::path dossierDonnees(const Options& options);
// MEROVAK_CACHE_DIR, else $XDG_CACHE_HOME (or ~/.cache) / identifier.
std::filesystem::path dossierCache();

// Held for the life of the process; a second host on the same directory fails to take it.
class VerrouInstance {
 public:
  // Throws `Erreur` naming the directory when another host holds it.
  explicit VerrouInstance(const std::filesystem::path& dossier);
  ~VerrouInstance();
  VerrouInstance(const VerrouInstance&) = delete;
  VerrouInstance& operator=(const VerrouInstance&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace merovak::host
