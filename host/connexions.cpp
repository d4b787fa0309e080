/*
 * Runs the HTTP server's connections on threads started as needed. The library queues an accepted
 * socket in Travailleurs, where a worker runs process_and_close_socket until that connection ends.
 * There one FluxConnexion wraps the socket for its whole life, and each request passes through
 * attendreRequete, debutRequete, process_request and vider in that order. A handler reaches its
 * own worker's pool through the thread-local courant_, which is how devenirFlux moves the
 * connection from the command count to the stream count.
 */
#include "host/connexions.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace merovak::host {

namespace {

using Horloge = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Threads are started when a connection finds none free, and kept: their number stays the largest
// number of connections seen at once, bounded by kConnexionsMax plus kFluxMax.
class Travailleurs final : public httplib::TaskQueue {
 public:
  Travailleurs() = default;
  Travailleurs(const Travailleurs&) = delete;
  Travailleurs& operator=(const Travailleurs&) = delete;
  ~Travailleurs() override { shutdown(); }

  void enqueue(std::function<void()> tache) override {
    {
      std::lock_guard verrou(m_);
      taches_.push_back(std::move(tache));
      lancerSiBesoin();
    }
    cv_.notify_one();
  }

  // Runs the connections already queued, then joins every thread.
  void shutdown() override {
    // The threads are taken out under the lock but joined without it, because a worker needs the
    // lock to finish. A second call, from the destructor, finds the list empty.
    std::vector<std::thread> fils;
    {
      std::lock_guard verrou(m_);
      fin_ = true;
      fils.swap(fils_);
    }
    cv_.notify_all();
    for (auto& f : fils) f.join();
  }

  bool devenirFlux() {
    std::lock_guard verrou(m_);
    // enFlux_ belongs to the calling thread, so a handler asking twice is counted once.
    if (enFlux_) return true;
    if (flux_ >= kFluxMax) return false;
    ++flux_;
    --commandes_;
    enFlux_ = true;
    // Leaving the command count may free a place for a queued connection: with 256 commands
    // running and one waiting, commandes_ drops to 255 and a thread starts for it.
    lancerSiBesoin();
    return true;
  }

  static thread_local Travailleurs* courant_;

 private:
  // Called with the lock held.
  void lancerSiBesoin() {
    // A woken thread stays in libres_ until it takes the lock, while its task is still in taches_,
    // so the two sizes compare fairly: two tasks queued with one thread free start one more.
    if (fin_ || taches_.size() <= static_cast<std::size_t>(libres_) || libres_ + commandes_ >= kConnexionsMax) return;
    // Counted here rather than in boucle, so that another enqueue before the thread runs already
    // sees it as free.
    ++libres_;
    fils_.emplace_back([this] { boucle(); });
  }

  void boucle() {
    courant_ = this;
    std::unique_lock verrou(m_);
    for (;;) {
      cv_.wait(verrou, [&] { return fin_ || !taches_.empty(); });
      --libres_;
      // The wait ends with an empty queue only when fin_ is set, so tasks still queued at shutdown
      // run before the threads leave.
      if (taches_.empty()) return;
      auto tache = std::move(taches_.front());
      taches_.pop_front();
      ++commandes_;
      enFlux_ = false;
      verrou.unlock();
      tache();
      // Destroys what the task captured while the lock is not held.
      tache = nullptr;
      verrou.lock();
      // The handler may have called devenirFlux meanwhile; enFlux_ tells which counter this
      // connection now occupies.
      if (enFlux_)
        --flux_;
      else
        --commandes_;
      enFlux_ = false;
      ++libres_;
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> taches_;
  std::vector<std::thread> fils_;
  int libres_ = 0;     // threads waiting for a connection
  int commandes_ = 0;  // threads running a connection that is not an event stream
  int flux_ = 0;       // threads holding an event stream
  bool fin_ = false;
  static thread_local bool enFlux_;
};

thread_local Travailleurs* Travailleurs::courant_ = nullptr;
thread_local bool Travailleurs::enFlux_ = false;

// Time left as a poll timeout. A past deadline gives 0, since a negative value would make poll
// wait forever.
int attente(Horloge::time_point echeance) {
  auto reste = std::chrono::duration_cast<milliseconds>(echeance - Horloge::now()).count();
  return static_cast<int>(std::clamp<long long>(reste, 0, 1'000'000));
}

// One connection's socket as the library's stream. Reads are buffered (the library reads its request
// line byte by byte); the header block of an answer is held and sent with the first body bytes.
class FluxConnexion final : public httplib::Stream {
 public:
  FluxConnexion(socket_t sock, milliseconds lecture, milliseconds ecriture)
      : sock_(sock), lecture_(lecture), ecriture_(ecriture) {}

  // Waits for the next request's first byte, up to `inactivite`, giving up when the server stops.
  bool attendreRequete(milliseconds inactivite, const std::atomic<socket_t>& serveur) {
    // Bytes of a following request may already have been read into the buffer, where poll cannot
    // see them.
    if (debut_ < fin_) return true;
    const auto echeance = Horloge::now() + inactivite;
    while (serveur != INVALID_SOCKET) {
      // Waits in slices of at most 100 ms, so that a closed listening socket is noticed soon even
      // when the idle time is several minutes.
      const int ms = std::min(attente(echeance), 100);
      const int r = attendre(POLLIN, ms);
      if (r != 0) return r > 0;
      if (Horloge::now() >= echeance) return false;
    }
    return false;
  }

  // Called once the first byte is there: starts the header deadline, restarts the search for the
  // empty line and has the next write held.
  void debutRequete(milliseconds delaiEntetes) {
    echeanceEntetes_ = Horloge::now() + delaiEntetes;
    dansEntetes_ = true;
    fin4_ = 0;
    retenir_ = true;
  }

  bool horsDelai() const { return horsDelai_; }

  bool vider() {
    if (retenu_.empty()) return true;
    const bool ok = envoyer(retenu_.data(), retenu_.size());
    retenu_.clear();
    return ok;
  }

  bool is_readable() const override { return debut_ < fin_ || attendreLecture(); }

  bool is_writable() const override { return attendre(POLLOUT, static_cast<int>(ecriture_.count())) > 0; }

  ssize_t read(char* ptr, size_t size) override {
    // Held bytes leave before waiting on the peer, which may itself be waiting for them, as with
    // an interim 100 Continue answer.
    if (!vider()) return -1;
    if (debut_ == fin_) {
      if (!attendreLecture()) return -1;
      ssize_t n;
      do n = ::recv(sock_, tampon_, sizeof tampon_, 0);
      while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      debut_ = 0;
      fin_ = static_cast<std::size_t>(n);
    }
    const std::size_t n = std::min(size, fin_ - debut_);
    std::memcpy(ptr, tampon_ + debut_, n);
    debut_ += n;
    if (dansEntetes_) suivreEntetes(ptr, n);
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    // The first write after debutRequete is only kept, though reported as sent; a socket error
    // then shows at a later write or at vider.
    if (retenir_) {
      retenir_ = false;
      retenu_.assign(ptr, size);
      return static_cast<ssize_t>(size);
    }
    // A body part of up to 64 KiB is joined to the held header and sent with it; a larger one is
    // not copied, and goes out right after the header.
    if (!retenu_.empty() && size <= kRegroupementMax) {
      retenu_.append(ptr, size);
      return vider() ? static_cast<ssize_t>(size) : -1;
    }
    if (!vider()) return -1;
    return envoyer(ptr, size) ? static_cast<ssize_t>(size) : -1;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    adresse(::getpeername, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    adresse(::getsockname, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  static constexpr std::size_t kRegroupementMax = 64u << 10;

  int attendre(short evenement, int ms) const {
    pollfd p{sock_, evenement, 0};
    int r;
    do r = ::poll(&p, 1, ms);
    while (r < 0 && errno == EINTR);
    return r;
  }

  // Readable within the read timeout, and within the header deadline while the headers arrive.
  bool attendreLecture() const {
    // Each wait gets a fresh read timeout, but the header deadline stays fixed: with 5000 ms, a
    // peer sending one byte a second is cut off after about five seconds.
    auto echeance = Horloge::now() + lecture_;
    if (dansEntetes_) echeance = std::min(echeance, echeanceEntetes_);
    if (attendre(POLLIN, attente(echeance)) > 0) return true;
    if (dansEntetes_ && Horloge::now() >= echeanceEntetes_) horsDelai_ = true;
    return false;
  }

  // The header block ends at the first empty line (CRLF CRLF).
  void suivreEntetes(const char* p, std::size_t n) {
    static constexpr char kFin[] = "\r\n\r\n";
    for (std::size_t i = 0; i < n && dansEntetes_; ++i) {
      // On a mismatch, a CR can still begin a new ending, so the count restarts at 1: in CR LF CR
      // CR LF CR LF it goes 1, 2, 3, 1, 2, 3, 4.
      fin4_ = p[i] == kFin[fin4_] ? fin4_ + 1 : (p[i] == '\r' ? 1 : 0);
      if (fin4_ == 4) dansEntetes_ = false;
    }
  }

  bool envoyer(const char* p, std::size_t n) {
    while (n > 0) {
      // The write timeout applies to each wait, not to the whole buffer; send may take only part,
      // and the loop goes on with the rest.
      if (attendre(POLLOUT, static_cast<int>(ecriture_.count())) <= 0) return false;
      const ssize_t e = ::send(sock_, p, n, MSG_NOSIGNAL);
      if (e < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return false;
      }
      p += e;
      n -= static_cast<std::size_t>(e);
    }
    return true;
  }

  void adresse(int (*lire)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t taille = sizeof a;
    // On failure, here or below, ip and port keep the caller's values. The numeric flags avoid a
    // name lookup.
    if (lire(sock_, reinterpret_cast<sockaddr*>(&a), &taille) != 0) return;
    char hote[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&a), taille, hote, sizeof hote, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV) != 0)
      return;
    ip = hote;
    port = std::atoi(service);
  }

  socket_t sock_;
  milliseconds lecture_;
  milliseconds ecriture_;
  char tampon_[4096];
  std::size_t debut_ = 0;
  std::size_t fin_ = 0;
  bool dansEntetes_ = false;
  int fin4_ = 0;
  Horloge::time_point echeanceEntetes_{};
  mutable bool horsDelai_ = false;
  bool retenir_ = false;
  std::string retenu_;
};

// Drops what is below a millisecond: 5 s and 250000 µs give 5250 ms.
milliseconds duree(time_t sec, time_t usec) { return milliseconds(sec * 1000 + usec / 1000); }

}  // namespace

ServeurHttp::ServeurHttp(std::chrono::milliseconds delaiEntetes) : delaiEntetes_(delaiEntetes) {
  new_task_queue = [] { return new Travailleurs; };
  // The page keeps its few connections; with threads started on demand, nothing is gained by closing
  // one after a handful of requests.
  set_keep_alive_max_count(1000);
}

// Calling listen again on a socket already listening only changes its backlog.
void ServeurHttp::elargirFileAttente() { ::listen(svr_sock_, SOMAXCONN); }

bool ServeurHttp::devenirFlux() {
  return Travailleurs::courant_ ? Travailleurs::courant_->devenirFlux() : true;
}

bool ServeurHttp::process_and_close_socket(socket_t sock) {
  const int oui = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &oui, sizeof oui);
  FluxConnexion flux(sock, duree(read_timeout_sec_, read_timeout_usec_), duree(write_timeout_sec_, write_timeout_usec_));
  bool ok = false;
  for (std::size_t reste = keep_alive_max_count_; reste > 0; --reste) {
    if (!flux.attendreRequete(duree(keep_alive_timeout_sec_, 0), svr_sock_)) break;
    flux.debutRequete(delaiEntetes_);
    bool fermee = false;
    // The last permitted request is announced to the library as closing, so that its answer can
    // tell the peer.
    ok = process_request(flux, reste == 1, fermee, {});
    // An answer without a body is still held at this point. vider comes first in the expression so
    // that it runs even when ok is false.
    ok = flux.vider() && ok;
    if (!ok || fermee || flux.horsDelai()) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace merovak::host
