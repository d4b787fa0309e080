#pragma once
// A stand-in for the Ollama runtime on loopback, speaking its HTTP protocol: GET /api/tags,
// POST /api/chat (non-streamed, JSON mode) and POST /api/pull (NDJSON progress stream). Used by the
// library and host suites, and as the `fake_ollama` executable for the host end to end.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace merovak::test {

struct OptionsFauxOllama {
  std::vector<std::string> modeles;
  // Not empty: the pull stream ends with a line {"error": erreurPull} after some progress.
  std::string erreurPull;
  // The pull stops after its last progress line (100 %) until `libererPull` or POST /fake/continuer.
  bool retenirPull = false;
  // A line that is not JSON in the middle of the pull stream (the client must skip it).
  bool ligneNonJson = false;
  // `message.content` of /api/chat; empty gives a small valid analysis.
  std::string contenuChat;
  // A chat is answered only after this long (or when the stand-in stops), as a slow machine does;
  // `marqueChat` not empty: a file created when a chat arrives.
  std::chrono::seconds retenueChat{0};
  std::string marqueChat;
  // A runtime gone wrong, on /api/tags, /api/chat and /api/pull alike: a body that never ends, one of
  // `tailleEnorme` bytes (its length announced), or one byte every `intervalleGoutte`, forever.
  enum class Derive { aucune, sansFin, enorme, goutteAGoutte };
  Derive derive = Derive::aucune;
  std::size_t tailleEnorme = 200u << 20;
  std::chrono::milliseconds intervalleGoutte{4000};
};

inline OptionsFauxOllama avecModeles(std::vector<std::string> modeles) {
  OptionsFauxOllama o;
  o.modeles = std::move(modeles);
  return o;
}

class FauxOllama {
 public:
  explicit FauxOllama(OptionsFauxOllama options = {});
  ~FauxOllama();
  FauxOllama(const FauxOllama&) = delete;
  FauxOllama& operator=(const FauxOllama&) = delete;

  // Binds `adresse`:`port` (0 = a free port) and serves on a thread; returns the port.
  int demarrer(int port = 0, const std::string& adresse = "127.0.0.1");
  // Blocks until the server stops (the executable's main thread).
  void servirAuPremierPlan(int port, const std::string& adresse);
  void arreter();

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  nlohmann::json derniereRequeteChat();
  std::vector<std::string> modeles();
  void definirContenuChat(std::string contenu);
  void libererPull();

  static constexpr double kTaillePull = 4683087332.0;

 private:
  void installer();
  void repondreChat(const httplib::Request& req, httplib::Response& res);
  void repondrePull(const httplib::Request& req, httplib::Response& res);
  // True when the options make this answer go wrong (the response is then set up).
  bool deriver(httplib::Response& res);

  OptionsFauxOllama options_;
  httplib::Server serveur_;
  std::thread fil_;
  int port_ = 0;

  std::mutex mutex_;
  std::condition_variable cv_;
  bool pullLibere_ = false;
  std::atomic<bool> arrete_{false};
  nlohmann::json derniereRequeteChat_;
};

}  // namespace merovak::test
