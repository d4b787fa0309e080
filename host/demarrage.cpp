/*
 * Runs the start-up steps in order and keeps the outcome as a phase other threads can read. The
 * steps run without the lock, so json answers en_cours meanwhile; after a failure, reprendre must
 * reset the phase before executer runs again.
 */
#include "host/demarrage.hpp"

#include <iostream>

namespace merovak::host {

void EtatDemarrage::executer(const std::vector<EtapeDemarrage>& etapes,
                             const std::function<void(const nlohmann::json&)>& notifier) {
  Phase fin = Phase::Termine;
  for (const auto& etape : etapes) {
    try {
      etape.executer();
    } catch (const std::exception& e) {
      std::cerr << "[merovak:boot] " << etape.nom << " : " << e.what() << std::endl;
      fin = Phase::Echec;
      break;
    }
  }
  {
    std::lock_guard verrou(mutex_);
    phase_ = fin;
  }
  // Called after the lock is released, because json takes the same non-recursive mutex.
  if (notifier) notifier(json());
}

bool EtatDemarrage::reprendre() {
  std::lock_guard verrou(mutex_);
  // Test and change share one lock, so of two simultaneous callers only one gets true.
  if (phase_ != Phase::Echec) return false;
  phase_ = Phase::EnCours;
  return true;
}

nlohmann::json EtatDemarrage::json() const {
  std::lock_guard verrou(mutex_);
  switch (phase_) {
    case Phase::EnCours:
      return {{"etat", "en_cours"}};
    case Phase::Termine:
      return {{"etat", "ok"}};
    case Phase::Echec:
      return {{"etat", "echec"}, {"message", kMessageEchecDemarrage}};
  }
  return nullptr;
}

EtatDemarrage::Phase EtatDemarrage::phase() const {
  std::lock_guard verrou(mutex_);
  return phase_;
}

}  // namespace merovak::host
