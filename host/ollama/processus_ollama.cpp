/*
 * Guards the slot holding the started child's process id, and stops that child on demand. Whoever
 * takes the id out owns it, so two concurrent stops cannot signal the same child. The signals and
 * the wait happen after the lock is released.
 */
#include "host/ollama/processus_ollama.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace merovak::host {

bool OllamaProcess::placer(pid_t enfant) {
  std::lock_guard verrou(mutex_);
  if (casse_) return false;
  enfant_ = enfant;
  return true;
}

std::optional<pid_t> OllamaProcess::retirer() {
  std::lock_guard verrou(mutex_);
  if (casse_) return std::nullopt;
  auto e = enfant_;
  enfant_.reset();
  return e;
}

bool OllamaProcess::occupe() {
  std::lock_guard verrou(mutex_);
  return enfant_.has_value();
}

void OllamaProcess::marquerCasse() {
  std::lock_guard verrou(mutex_);
  casse_ = true;
}

void stop_runtime_child(OllamaProcess& etat) {
  auto enfant = etat.retirer();
  if (!enfant) return;
  ::kill(*enfant, SIGTERM);
  auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < limite) {
    int statut = 0;
    pid_t r = ::waitpid(*enfant, &statut, WNOHANG);
    // Once reaped, the id may be reused by another process, so SIGKILL must not follow.
    if (r == *enfant || r < 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(*enfant, SIGKILL);
  int statut = 0;
  ::waitpid(*enfant, &statut, 0);
}

}  // namespace merovak::host
