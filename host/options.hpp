#pragma once
// Command line, data and cache directories, and the one-host-per-data-directory lock.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/config.hpp"
#include "host/ollama/runtime.hpp"

namespace merovak::host {

struct Options {
  Mode mode = Mode::Bureau;
  int port = 0;
  std::optional<std::filesystem::path> dossierDonnees;
  std::optional<std::string> jeton;
  // --base: where the store lives; only the local SQLite file of the data directory exists yet.
  std::optional<std::string> base;
  bool aide = false;
  bool version = false;
};

// Throws `Erreur` with a French message on an unknown flag or a bad value.
Options lireOptions(const std::vector<std::string>& arguments);

std::string texteAide();

// Accepts no --base or `--base locale` (the data directory's SQLite file); throws `Erreur` naming the
// refused value otherwise, so that nothing starts on a store the user did not mean.
void verifierBase(const Options& options);

// --data-dir, else MEROVAK_DATA_DIR, else $XDG_DATA_HOME (or ~/.local/share) / identifier.
std::filesystem::path dossierDonnees(const Options& options);
// MEROVAK_CACHE_DIR, else $XDG_CACHE_HOME (or ~/.cache) / identifier.
std::filesystem::path dossierCache();

// The AI runtime's address (MEROVAK_OLLAMA_HOST, "127.0.0.1:PORT", default 127.0.0.1:11434) and the
// resource folder searched for a bundled runtime (MEROVAK_RESOURCE_DIR, default the executable's
// folder). Throws `Erreur` on an address that is not on the loopback interface.
ollama::ConfigurationRuntime configurationRuntime();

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
