#pragma once
// Calls to an AI service in flight, so that the host's exit can cut them short instead of waiting for
// an answer that may take minutes (a chat on a slow machine, a model pull of several GB).
//
// A call holds an `AppelIaEnCours` over its HTTP client for as long as it runs; `annulerAppelsIa`
// shuts the socket of every registered client (httplib's cross-thread `stop`), so the call fails at
// once. A client registered after the cut, or still connecting during it, is cut by the next call of
// `annulerAppelsIa`: the exit path repeats it until its server threads are done.
#include <httplib.h>

#include <atomic>
#include <cstddef>

namespace merovak::ai {

class AppelIaEnCours {
 public:
  explicit AppelIaEnCours(httplib::Client& client);
  ~AppelIaEnCours();
  AppelIaEnCours(const AppelIaEnCours&) = delete;
  AppelIaEnCours& operator=(const AppelIaEnCours&) = delete;

  // True once `annulerAppelsIa` has cut this call.
  bool annule() const { return annule_; }

 private:
  friend std::size_t annulerAppelsIa();
  httplib::Client& client_;
  std::atomic<bool> annule_{false};
};

// Cuts every call in flight; answers how many there were.
std::size_t annulerAppelsIa();

// The message of a call cut by `annulerAppelsIa`.
inline constexpr const char* kMessageAppelIaAnnule = "Appel au moteur IA interrompu : Merovak se ferme.";

}  // namespace merovak::ai
