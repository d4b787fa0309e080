#pragma once
// One HTTP call to an AI service, bounded: the body is kept up to a size cap, and the whole call
// (connection, headers, body) ends by its deadline however slowly the peer sends, since a read
// timeout alone restarts with every byte. The host's exit cuts it as well (annulation.hpp).
//
// The deadline is kept by a thread that shuts the client's socket when it passes, again every
// 100 ms until the call returns (a cut during the connection would otherwise be missed).
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace merovak::ai {

// An AI answer is a few kB of JSON; past this it is a fault or a hostile peer, never read whole.
inline constexpr std::size_t kTailleMaxReponseIa = 4u << 20;

class Echeance {
 public:
  Echeance(httplib::Client& client, std::chrono::milliseconds delai);
  ~Echeance();
  Echeance(const Echeance&) = delete;
  Echeance& operator=(const Echeance&) = delete;

  // The deadline moves to now + the delay (a stream that reports progress).
  void repousser();
  bool depassee() const { return depassee_; }

 private:
  void surveiller();

  httplib::Client& client_;
  const std::chrono::milliseconds delai_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::chrono::steady_clock::time_point limite_;
  bool fini_ = false;
  std::atomic<bool> depassee_{false};
  std::thread fil_;
};

struct BornesAppel {
  std::chrono::milliseconds delai;
  std::size_t tailleMax = kTailleMaxReponseIa;
};

enum class IssueAppel { reponse, injoignable, delaiDepasse, tropVolumineuse, annule, interrompu };

struct ReponseIa {
  IssueAppel issue = IssueAppel::injoignable;
  int statut = 0;
  std::string corps;  // the body of a plain call, or of a failure status; at most `tailleMax` bytes
};

// Sends `requete`. With `recevoir`, a success status's body goes to it piece by piece instead of
// being kept (streams, which the caller bounds); it answers false to stop the call (`interrompu`).
ReponseIa appelBorne(httplib::Client& client, httplib::Request requete, const BornesAppel& bornes,
                     const std::function<bool(std::string_view, Echeance&)>& recevoir = {});

// A text from the peer put in a message: one line, at most `longueurMax` characters, then "…".
std::string extraitPourMessage(std::string_view texte, std::size_t longueurMax = 300);

}  // namespace merovak::ai
