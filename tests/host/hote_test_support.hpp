#pragma once
// A real host on a free port with a fresh data directory, and an HTTP client that speaks to it.
#include <httplib.h>

#include <memory>
#include <string>

#include "host/application.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::test {

inline constexpr const char* kJeton = "jeton-de-test-0123456789abcdef";

class HoteTest {
 public:
  // `donnees`: an existing data directory to start on (default: a fresh one).
  explicit HoteTest(host::Mode mode = host::Mode::SansFenetre, std::filesystem::path donnees = {}) {
    host::ReglagesApplication r;
    r.mode = mode;
    r.port = 0;
    r.dossierDonnees = donnees.empty() ? dossier.chemin() / "donnees" : donnees;
    r.dossierCache = dossier.chemin() / "cache";
    r.jeton = kJeton;
    r.dossierTelechargements = dossier.chemin() / "telechargements";
    app = std::make_unique<host::Application>(r);
    port = app->demarrer();
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(10);
    return c;
  }
  httplib::Headers entetesSession() const {
    return {{"Authorization", std::string("Bearer ") + kJeton}, {"X-Merovak", "1"}};
  }
  // POST /api/<nom> with the session; the answer's status and parsed body.
  std::pair<int, nlohmann::json> commande(const std::string& nom, const nlohmann::json& args = nlohmann::json::object()) {
    auto c = client();
    auto r = c.Post(("/api/" + nom).c_str(), entetesSession(), args.dump(), "application/json");
    if (!r) return {0, nullptr};
    return {r->status, nlohmann::json::parse(r->body, nullptr, false)};
  }

  DossierTemp dossier;
  std::unique_ptr<host::Application> app;
  int port = 0;
};

}  // namespace merovak::test
