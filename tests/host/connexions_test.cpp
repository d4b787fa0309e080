// The bridge's connections: answers on a kept-alive connection, event streams beside commands, and
// peers that send their request too slowly. Raw sockets, so that each test controls every byte.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/pont.hpp"
#include "tests/host/hote_test_support.hpp"

namespace merovak::test {

using nlohmann::json;
using Horloge = std::chrono::steady_clock;

namespace {

// A bridge with one command, `test/echo`, answering its arguments.
struct PontSeul {
  explicit PontSeul(std::chrono::milliseconds delaiEntetes = host::kDelaiEntetes)
      : pont(host::ReglagesPont{host::Mode::SansFenetre, kJeton, "", host::kTaillePlanMax, delaiEntetes}) {
    pont.enregistrer("test/echo", [](const json& a) { return host::Reponse(a); });
    port = pont.lier(0);
    fil = std::thread([this] { pont.servir(); });
    pont.attendreEcoute();
  }
  ~PontSeul() {
    pont.arreter();
    fil.join();
  }
  host::Pont pont;
  int port = 0;
  std::thread fil;
};

// A connected socket whose reads give up after `secondes`.
struct Socket {
  Socket(int port, int secondes = 10) : fd(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval t{secondes, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    const int oui = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &oui, sizeof oui);
    connecte = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Socket() { ::close(fd); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool envoyer(const std::string& s) { return ::send(fd, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size()); }

  // Reads until `contenu` arrived; false on timeout or end of stream.
  bool lireJusqua(const std::string& contenu) {
    char tampon[4096];
    while (recu.find(contenu) == std::string::npos) {
      const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
      if (n <= 0) return false;
      recu.append(tampon, static_cast<std::size_t>(n));
    }
    return true;
  }

  // One whole answer with a Content-Length; its status and body, taken out of `recu`.
  std::pair<int, std::string> reponse() {
    if (!lireJusqua("\r\n\r\n")) return {0, "(pas de réponse : " + recu + ")"};
    const std::size_t finTete = recu.find("\r\n\r\n") + 4;
    const std::size_t pos = recu.find("Content-Length: ");
    const std::size_t longueur = pos < finTete ? std::stoul(recu.substr(pos + 16)) : 0;
    char tampon[4096];
    while (recu.size() < finTete + longueur) {
      const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
      if (n <= 0) return {0, "(réponse coupée)"};
      recu.append(tampon, static_cast<std::size_t>(n));
    }
    const int statut = std::stoi(recu.substr(9, 3));
    std::string corps = recu.substr(finTete, longueur);
    recu.erase(0, finTete + longueur);
    return {statut, corps};
  }

  // Whether the host closed the connection (end of stream or reset) before the read timeout.
  bool fermeeParLHote() {
    char tampon[4096];
    for (;;) {
      const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
      if (n == 0) return true;
      if (n < 0) return errno == ECONNRESET || errno == EPIPE;
    }
  }

  int fd;
  bool connecte = false;
  std::string recu;
};

std::string requete(int port, const std::string& methode, const std::string& chemin, const std::string& corps = "") {
  std::string r = methode + " " + chemin + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                  "\r\nAuthorization: Bearer " + kJeton + "\r\nX-Merovak: 1\r\n";
  if (methode == "POST") r += "Content-Type: application/json\r\nContent-Length: " + std::to_string(corps.size()) + "\r\n";
  return r + "\r\n" + corps;
}

std::pair<int, std::string> echo(int port, const json& args) {
  Socket s(port);
  if (!s.envoyer(requete(port, "POST", "/api/test/echo", args.dump()))) return {0, "(envoi impossible)"};
  return s.reponse();
}

}  // namespace

// A small answer must not wait for the peer's delayed acknowledgement (~40 ms each time when the head
// and the body leave in two writes without TCP_NODELAY), and the connection stays open throughout.
TEST(Connexions, PetitesReponsesSansAttenteSurUneConnexionGardee) {
  PontSeul p;
  Socket s(p.port);
  ASSERT_TRUE(s.connecte);
  std::vector<double> durees;
  for (int i = 0; i < 50; ++i) {
    const auto debut = Horloge::now();
    ASSERT_TRUE(s.envoyer(requete(p.port, "POST", "/api/test/echo", json{{"n", i}}.dump())));
    const auto [statut, corps] = s.reponse();
    durees.push_back(std::chrono::duration<double, std::milli>(Horloge::now() - debut).count());
    ASSERT_EQ(statut, 200) << "appel " << i << " : " << corps;
    EXPECT_EQ(json::parse(corps)["result"]["n"], i);
  }
  std::nth_element(durees.begin(), durees.begin() + 25, durees.end());
  EXPECT_LT(durees[25], 25.0) << "médiane en ms";
}

// A page reuses a connection after a pause (its next page chunk, a click): the host must not have
// closed it meanwhile, or the request races the close and fails in the browser. Leaving such a
// connection open does not hold up the bridge's stop (the fixture's destructor).
TEST(Connexions, ConnexionGardeeApresUnePause) {
  PontSeul p;
  Socket s(p.port);
  ASSERT_TRUE(s.envoyer(requete(p.port, "POST", "/api/test/echo", json{{"n", 1}}.dump())));
  ASSERT_EQ(s.reponse().first, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  ASSERT_TRUE(s.envoyer(requete(p.port, "POST", "/api/test/echo", json{{"n", 2}}.dump())));
  const auto [statut, corps] = s.reponse();
  ASSERT_EQ(statut, 200) << corps;
  EXPECT_EQ(json::parse(corps)["result"]["n"], 2);
}

// Pages hold event streams for as long as they are open: the streams have their own threads, up to a
// cap, and a command is answered while all of them are open.
TEST(Connexions, FluxDEvenementsAcoteDesCommandes) {
  PontSeul p;
  std::vector<std::unique_ptr<Socket>> flux;
  for (int i = 0; i < host::kFluxMax; ++i) {
    flux.push_back(std::make_unique<Socket>(p.port));
    ASSERT_TRUE(flux.back()->envoyer(requete(p.port, "GET", "/api/events?client=page-" + std::to_string(i))));
    ASSERT_TRUE(flux.back()->lireJusqua(": ouvert")) << "flux " << i << " : " << flux.back()->recu;
  }
  Socket deTrop(p.port);
  ASSERT_TRUE(deTrop.envoyer(requete(p.port, "GET", "/api/events?client=de-trop")));
  const auto [statut, corps] = deTrop.reponse();
  EXPECT_EQ(statut, 503);
  EXPECT_NE(corps.find("Trop de pages de Merovak ouvertes"), std::string::npos) << corps;

  for (int i = 0; i < 3; ++i) EXPECT_EQ(echo(p.port, {{"n", i}}).first, 200);
}

// Peers that trickle their request head (one byte at a time, never finishing) are dropped once the
// head's delay has passed, and never keep a command from being answered meanwhile.
TEST(Connexions, EntetesTropLentesCoupees) {
  PontSeul p(std::chrono::milliseconds(1000));
  std::vector<std::unique_ptr<Socket>> lents;
  for (int i = 0; i < 100; ++i) {
    lents.push_back(std::make_unique<Socket>(p.port));
    ASSERT_TRUE(lents.back()->connecte);
    ASSERT_TRUE(lents.back()->envoyer("GET /api/events HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Lent: "));
  }
  std::atomic<bool> fin{false};
  std::thread goutte([&] {
    while (!fin) {
      for (auto& s : lents) ::send(s->fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  });
  const auto [statut, corps] = echo(p.port, {{"pendant", "lents"}});
  EXPECT_EQ(statut, 200) << corps;
  int fermees = 0;
  for (auto& s : lents) fermees += s->fermeeParLHote() ? 1 : 0;
  fin = true;
  goutte.join();
  EXPECT_EQ(fermees, 100);
  EXPECT_EQ(echo(p.port, {{"apres", "lents"}}).first, 200);
}

}  // namespace merovak::test
