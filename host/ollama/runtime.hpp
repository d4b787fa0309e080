#pragma once
// The local AI runtime manager: finds a runtime (bundled with the application, installed by it
// under the data directory, or on the search path), downloads and unpacks a fixed version when
// none is installed, starts it as a child with the application's models directory, waits for its
// port, and records the child in `OllamaProcess` so that exit stops it.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/ollama/processus_ollama.hpp"

namespace merovak::host::ollama {

// The names that differ between platforms, behind one interface.
struct Plateforme {
  const char* executable;     // inside a runtime directory
  const char* nomExecutable;  // looked up on the search path
  const char* archive;        // the release file
  char separateurPath;
};
#ifdef _WIN32
inline constexpr Plateforme kPlateforme{"ollama.exe", "ollama.exe", "ollama-windows-amd64.zip", ';'};
#else
// The Linux release unpacks to bin/ollama and lib/ollama/.
inline constexpr Plateforme kPlateforme{"bin/ollama", "ollama", "ollama-linux-amd64.tgz", ':'};
#endif

struct ConfigurationRuntime {
  std::string adresse = "127.0.0.1";  // MEROVAK_OLLAMA_HOST
  int port = 11434;
  std::string version = "v0.32.1";
  // The release download endpoint; the archive is at {urlPublication}/{version}/{nomArchive}.
  std::string urlPublication = "https://github.com/ollama/ollama/releases/download";
  std::string nomArchive = kPlateforme.archive;
  // Expected SHA-256 of the archive (hexadecimal). Empty: installation is refused.
  std::string empreinteArchive;
  std::filesystem::path dossierDonnees;  // empty: unresolved
  std::filesystem::path dossierCache;    // empty: unresolved
  // The executable's folder (MEROVAK_RESOURCE_DIR); nothing when it cannot be resolved.
  std::optional<std::filesystem::path> dossierRessources;
  // The host's folder in the development tree, relative to the working directory.
  std::filesystem::path dossierSources = "host";
  // The environment children inherit (the host's own by default).
  std::vector<std::string> environnement;
  std::chrono::milliseconds delaiSonde{400};
  std::chrono::milliseconds intervalleSonde{250};
  std::chrono::milliseconds delaiDemarrage{45000};

  std::string hote() const { return adresse + ":" + std::to_string(port); }
  std::string url() const { return "http://" + hote(); }
};

// What the user reads when no runtime can be found, started or installed with a checked download.
inline constexpr const char* kMessageSansRuntime =
    "Le moteur d’IA locale (Ollama) n’est pas installé sur cet ordinateur. Pour utiliser l’assistant IA, "
    "installez Ollama depuis le site https://ollama.com/download, puis cliquez sur « Réessayer ». Vous pouvez "
    "aussi continuer sans l’IA locale : le reste de Merovak fonctionne normalement.";

// The answer of the three native commands.
struct OllamaRuntimeStatus {
  bool ready = false;
  std::string source;  // already_running, bundled, installed, path, unknown, stopped
  std::optional<std::string> version;
  std::string modelsDir;
  std::string host;
  std::string message;
};
void to_json(nlohmann::json& j, const OllamaRuntimeStatus& s);

// The trimmed `VERSION` file of a runtime directory; nothing when missing, unreadable or blank.
std::optional<std::string> read_runtime_version(const std::filesystem::path& dossier);

class RuntimeOllama {
 public:
  // `progression` receives the download's progress reports (the host publishes them as `progress`).
  RuntimeOllama(ConfigurationRuntime config, OllamaProcess& etat,
                std::function<void(const nlohmann::json&)> progression = {});

  // Each answers a status or throws `Erreur` with the message the page shows unchanged.
  // `ensure_ollama_running` uses, in order: a runtime already answering (left as it is), the bundled
  // or installed runtime, an `ollama` on the search path, and only then the checked download of
  // `install_ollama_runtime` (when a digest is configured), each started as the host's child.
  // Without any of them it throws `kMessageSansRuntime`.
  OllamaRuntimeStatus ensure_ollama_running();
  OllamaRuntimeStatus ollama_runtime_info();
  OllamaRuntimeStatus install_ollama_runtime();

  std::filesystem::path ollama_models_dir() const;
  std::filesystem::path ollama_runtime_dir() const;
  std::optional<std::filesystem::path> resource_runtime_dir() const;
  std::optional<std::filesystem::path> locate_runtime_dir() const;
  bool runtime_port_open() const;
  // Probes until the port opens (true) or the start-up deadline passes or `interrompre` is called
  // (false).
  bool wait_until_ready() const;
  // The host is leaving: a start-up wait in progress gives up at its next probe.
  void interrompre() { interrompu_ = true; }

  const ConfigurationRuntime& configuration() const { return config_; }

 private:
  OllamaRuntimeStatus statut(bool ready, std::string source, std::optional<std::string> version,
                             const std::filesystem::path& modeles, std::string message) const;
  bool contientExecutable(const std::filesystem::path& dossier) const;
  std::vector<std::string> environnementEnfant(const std::filesystem::path& modeles) const;
  // Start the bundled or installed runtime, or the search path's; nothing when there is none.
  std::optional<OllamaRuntimeStatus> demarrerDossier(const std::filesystem::path& modeles);
  std::optional<OllamaRuntimeStatus> demarrerDepuisPath(const std::filesystem::path& modeles);
  // Starts `programme serve` and records it; throws `Erreur` with `echecLancement` when it cannot start.
  void demarrer(const std::string& programme, std::vector<std::string> environnement,
                std::optional<std::filesystem::path> dossier, const std::string& echecLancement);

  ConfigurationRuntime config_;
  OllamaProcess& etat_;
  std::function<void(const nlohmann::json&)> progression_;
  std::mutex installation_;
  std::atomic<bool> interrompu_{false};
};

}  // namespace merovak::host::ollama
