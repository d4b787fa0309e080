#pragma once
// A real host on a free port with a fresh data directory, and an HTTP client that speaks to it.
// Its AI runtime address is a free port, its resource folder and search path are empty folders of
// the test, so no runtime of the machine is ever found or started.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/application.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::test {

inline constexpr const char* kJeton = "jeton-de-test-0123456789abcdef";

class HoteTest {
 public:
  // `donnees`: an existing data directory to start on (default: a fresh one). `preparer` may change
  // the settings and write files (configuration.json) before the host starts.
  explicit HoteTest(host::Mode mode = host::Mode::SansFenetre, std::filesystem::path donnees = {},
                    const std::function<void(host::ReglagesApplication&)>& preparer = {}) {
    host::ReglagesApplication r;
    r.mode = mode;
    r.port = 0;
    r.dossierDonnees = donnees.empty() ? dossier.chemin() / "donnees" : donnees;
    r.dossierCache = dossier.chemin() / "cache";
    r.jeton = kJeton;
    r.runtime.port = portLibre();
    r.runtime.dossierRessources = dossier.chemin() / "ressources";
    std::filesystem::create_directories(dossier.chemin() / "bin-vide");
    r.runtime.environnement = {"PATH=" + (dossier.chemin() / "bin-vide").string() + ":/usr/bin:/bin"};
    std::filesystem::create_directories(r.dossierDonnees);
    if (preparer) preparer(r);
    r.dossierTelechargements = dossier.chemin() / "telechargements";
    app = std::make_unique<host::Application>(r);
    port = app->demarrer();
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(30);
    return c;
  }
  httplib::Headers entetesSession() const {
    return {{"Authorization", std::string("Bearer ") + kJeton}, {"X-Merovak", "1"}};
  }
  // POST /api/<nom> with the session; the answer's status and parsed body.
  std::pair<int, nlohmann::json> commande(const std::string& nom,
                                          const nlohmann::json& args = nlohmann::json::object()) {
    auto c = client();
    auto r = c.Post(("/api/" + nom).c_str(), entetesSession(), args.dump(), "application/json");
    if (!r) return {0, nullptr};
    return {r->status, nlohmann::json::parse(r->body, nullptr, false)};
  }

  DossierTemp dossier;
  std::unique_ptr<host::Application> app;
  int port = 0;
};

// Reads one event stream until `fin` returns true on what arrived so far. The reading thread owns
// its state, so it may outlive the test's objects until the stream ends.
class Flux {
 public:
  Flux(HoteTest& h, const std::string& client) : etat_(std::make_shared<Etat>()) {
    std::thread([etat = etat_, port = h.port, client] {
      httplib::Client cli("127.0.0.1", port);
      cli.set_read_timeout(30);
      cli.Get(("/api/events?client=" + client).c_str(), {{"Authorization", std::string("Bearer ") + kJeton}},
              [etat](const char* d, size_t n) {
                std::lock_guard v(etat->m);
                etat->recu.append(d, n);
                return !etat->stop;
              });
    }).detach();
    // The host subscribes the page before its first chunk: after it, no event can be missed.
    attendre(": ouvert", 5000);
  }
  ~Flux() { etat_->stop = true; }
  std::string attendre(const std::string& contenu, int ms = 3000) {
    for (int i = 0; i < ms / 10; ++i) {
      {
        std::lock_guard v(etat_->m);
        if (etat_->recu.find(contenu) != std::string::npos) return etat_->recu;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard v(etat_->m);
    return etat_->recu;
  }

 private:
  struct Etat {
    std::mutex m;
    std::string recu;
    std::atomic<bool> stop{false};
  };
  std::shared_ptr<Etat> etat_;
};

}  // namespace merovak::test
