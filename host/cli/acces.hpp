#pragma once
// Where a command of the command line runs. When a host already holds the data directory, through its
// bridge (address and token from its merovak-url.txt), so that one host alone writes the store; else in
// a host started in this process on the store, without a port. Either way the same registered
// commands answer, with the same results and errors.
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/pont.hpp"

namespace merovak::host::cli {

// A file handed to a command under the argument `argument` (the bridge adds `<argument>Nom`).
struct PieceJointe {
  std::string argument;
  std::string octets;
  std::string nomFichier;
};

// Stops following the events when destroyed.
class Suivi {
 public:
  virtual ~Suivi() = default;
};

class Acces {
 public:
  virtual ~Acces() = default;
  // Runs one command; a refusal comes back as `Erreur` with the host's French message.
  virtual Reponse executer(const std::string& commande, const nlohmann::json& arguments,
                           const std::vector<PieceJointe>& pieces = {}) = 0;
  // Hands every `progress` event to `recevoir` (on another thread) while the answer lives.
  virtual std::unique_ptr<Suivi> suivreProgression(std::function<void(const nlohmann::json&)> recevoir) = 0;
  // True when the commands go to a host already running.
  virtual bool distant() const = 0;
};

// True when a process holds the data directory's lock (a host is running on it).
bool hoteActif(const std::filesystem::path& dossierDonnees);

// The running host's bridge, else a host in this process. Throws `Erreur` when the running host's
// address cannot be read or the store cannot be opened.
std::unique_ptr<Acces> ouvrirAcces(const std::filesystem::path& dossierDonnees);

// The `progress` events in a run of Server-Sent Events text; `reste` keeps an unfinished frame.
std::vector<nlohmann::json> evenementsProgression(std::string& reste, const std::string& recu);

}  // namespace merovak::host::cli
