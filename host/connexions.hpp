#pragma once
// How the bridge's HTTP server runs its connections (the library's routing and handlers unchanged).
//
// - Every accepted connection has TCP_NODELAY, and a small answer leaves in one write: its header
//   block is held until the first body bytes (or the end of the answer) and both go out together.
//   Without this, a kept-alive connection waits for the page's delayed ACK (~40 ms) on each answer.
// - A request must deliver its whole header block within `delaiEntetes` of its first byte, or its
//   connection is dropped: a peer trickling bytes cannot hold a thread for long.
// - Connections run on an elastic set of threads. Up to kConnexionsMax of them serve commands and
//   files; a connection that becomes an event stream (`devenirFlux`) leaves that count for the rest of
//   its life, up to kFluxMax streams, so open pages never take the threads commands need.
#include <httplib.h>

#include <chrono>
#include <cstddef>

namespace merovak::host {

constexpr int kConnexionsMax = 256;
constexpr int kFluxMax = 64;
constexpr std::chrono::milliseconds kDelaiEntetes{5000};
// How long an idle kept-alive connection stays open. Longer than the browser keeps an idle connection
// it has used (Chromium: 5 minutes), so the browser always closes first: a host that closes first
// races the page's next request on that connection ("ERR_SOCKET_NOT_CONNECTED" on a page chunk).
// An idle connection does not delay the host's exit (its wait ends when the listening socket closes).
constexpr std::chrono::seconds kInactiviteConnexion{330};

class ServeurHttp : public httplib::Server {
 public:
  explicit ServeurHttp(std::chrono::milliseconds delaiEntetes = kDelaiEntetes);

  // After binding: the library listens with a backlog of 5, so a burst of connections (a page opening
  // several at once) would wait a second for its SYN to be sent again.
  void elargirFileAttente();

  // From a handler: the current connection becomes an event stream. False when kFluxMax streams are
  // already open (the caller refuses the stream); true off the server's threads.
  static bool devenirFlux();

 private:
  bool process_and_close_socket(socket_t sock) override;

  std::chrono::milliseconds delaiEntetes_;
};

}  // namespace merovak::host
