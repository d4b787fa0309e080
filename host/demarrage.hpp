#pragma once
// The store chain run at every start: steps one after another, each only after the previous one
// succeeded. A failure stops the chain and leaves the start-up message for the interface.
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace merovak::host {

inline constexpr const char* kMessageEchecDemarrage =
    "Un problème est survenu au démarrage (base de données). Vos données ne sont pas perdues ; rechargez la "
    "page ou restaurez une sauvegarde.";

struct EtapeDemarrage {
  std::string nom;
  std::function<void()> executer;
};

class EtatDemarrage {
 public:
  enum class Phase { EnCours, Termine, Echec };

  // Runs the steps on the calling thread; `notifier` receives the state after it changes.
  void executer(const std::vector<EtapeDemarrage>& etapes, const std::function<void(const nlohmann::json&)>& notifier);

  // After a failure, puts the state back to running and answers true (the caller then runs the chain
  // again); otherwise changes nothing and answers false.
  bool reprendre();

  // {"etat": "en_cours" | "ok" | "echec", "message"?: …}
  nlohmann::json json() const;
  Phase phase() const;

 private:
  mutable std::mutex mutex_;
  Phase phase_ = Phase::EnCours;
};

}  // namespace merovak::host
