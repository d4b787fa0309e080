#pragma once
// `OllamaProcess`: the one piece of shared mutable state of the host — the AI runtime child the
// host started itself, if any. Its lock is held only to put a child in or take it out.
#include <sys/types.h>

#include <mutex>
#include <optional>

namespace merovak::host {

class OllamaProcess {
 public:
  // Records the child the host started, releasing any earlier one without stopping it. A runtime
  // that was already answering is never placed here. False when the slot is broken.
  bool placer(pid_t enfant);
  // Takes the child out, leaving the slot empty.
  std::optional<pid_t> retirer();
  bool occupe();
  // An operation failed while holding the lock: exit then leaves the child alone.
  void marquerCasse();

 private:
  std::mutex mutex_;
  std::optional<pid_t> enfant_;
  bool casse_ = false;
};

// Exit path: takes the child out and stops it (SIGTERM, SIGKILL after a grace period), then
// waits for it to end. Nothing happens when the slot is empty or broken.
void stop_runtime_child(OllamaProcess& etat);

}  // namespace merovak::host
