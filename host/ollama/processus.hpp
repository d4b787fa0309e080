#pragma once
// Starting programs without a shell: an explicit argument vector and environment, standard streams
// discarded, no inherited descriptors, default signal handling. And the TCP probe of a port.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace merovak::host::ollama {

struct Lancement {
  // A path, or a bare name looked up in the PATH of `environnement`.
  std::string programme;
  std::vector<std::string> arguments;  // without the program itself
  // "NOM=valeur" entries, exactly the child's environment.
  std::vector<std::string> environnement;
  std::optional<std::filesystem::path> dossierTravail;
};

// Starts the program and answers its process id. Throws `std::system_error` carrying the system's
// reason when it cannot be started (not found, not executable, bad directory).
pid_t lancer(const Lancement& l);

// Starts the program and waits for its end; answers its exit status (128 + signal when killed).
int executer(const Lancement& l);

// The host's own environment, "NOM=valeur" entries.
std::vector<std::string> environnementCourant();
// The value of `nom` in an environment, nothing when absent.
std::optional<std::string> valeurEnvironnement(const std::vector<std::string>& env, const std::string& nom);
// `env` with `nom` set to `valeur` (replacing any earlier entry).
void definirEnvironnement(std::vector<std::string>& env, const std::string& nom, const std::string& valeur);

// True when a TCP connection to adresse:port opens within `delai` (it is closed at once).
bool portOuvert(const std::string& adresse, int port, std::chrono::milliseconds delai);

}  // namespace merovak::host::ollama
