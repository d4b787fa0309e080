/*
 * Answers HTTP requests as an Ollama runtime would, with the faults and delays chosen in options_.
 * The constructor registers the routes; demarrer then serves on fil_, while servirAuPremierPlan
 * serves on the calling thread. Handlers run on the server's threads, so the model list, the last
 * chat request and the pull flag are shared under mutex_, and cv_ wakes the handlers that wait. A
 * pull that succeeds adds its model to the list that the tags and chat routes read.
 */
#include "tests/support/faux_ollama.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace merovak::test {

using nlohmann::json;

namespace {

const char* kAnalyseParDefaut =
    R"({"intentions":[{"type_action":"ajouter_ouvrage","description_libre":"Peinture murs séjour","mots_cles":["peinture","murs"],"quantite":"12,5","unite":"m2","categorie":"peinture","confiance":0.8}],"resume":"Rafraîchir le séjour"})";

// The same shape serves as the body of an HTTP error and as a line inside a pull stream.
json ligneErreur(const std::string& message) { return json{{"error", message}}; }

}  // namespace

FauxOllama::FauxOllama(OptionsFauxOllama options) : options_(std::move(options)) { installer(); }

FauxOllama::~FauxOllama() { arreter(); }

void FauxOllama::installer() {
  serveur_.Get("/api/tags", [this](const httplib::Request&, httplib::Response& res) {
    if (deriver(res)) return;
    json liste = json::array();
    // modeles() returns a copy taken under mutex_, so the loop runs without holding the lock.
    for (const auto& m : modeles())
      liste.push_back({{"name", m},
                       {"model", m},
                       {"modified_at", "2025-01-01T00:00:00Z"},
                       {"size", kTaillePull},
                       {"digest", "6a0746a1ec1aef3e7ec53868f220ff6e389f6f8ef87a01d77c96807de94ca2aa"}});
    res.set_content(json{{"models", liste}}.dump(), "application/json");
  });
  // Doesn't go through deriver, so the version is still answered when the other routes misbehave.
  serveur_.Get("/api/version", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"version":"0.32.1"})", "application/json");
  });
  serveur_.Post("/api/chat",
                [this](const httplib::Request& req, httplib::Response& res) { repondreChat(req, res); });
  serveur_.Post("/api/pull",
                [this](const httplib::Request& req, httplib::Response& res) { repondrePull(req, res); });
  serveur_.Post("/fake/continuer", [this](const httplib::Request&, httplib::Response& res) {
    libererPull();
    res.set_content("{}", "application/json");
  });
}

int FauxOllama::demarrer(int port, const std::string& adresse) {
  // A refused fixed port is turned into -1, so both ways of binding fail through the check below.
  port_ = port == 0 ? serveur_.bind_to_any_port(adresse) : (serveur_.bind_to_port(adresse, port) ? port : -1);
  if (port_ <= 0) throw std::runtime_error("faux Ollama : impossible d'écouter sur " + adresse);
  fil_ = std::thread([this] { serveur_.listen_after_bind(); });
  // stop() is a no-op before the accept loop runs: wait for it so that arreter() always ends it.
  while (!serveur_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port_;
}

void FauxOllama::servirAuPremierPlan(int port, const std::string& adresse) {
  if (!serveur_.bind_to_port(adresse, port)) throw std::runtime_error("faux Ollama : port occupé");
  // Keeps the number as requested, whereas demarrer stores the port actually bound.
  port_ = port;
  serveur_.listen_after_bind();
}

void FauxOllama::arreter() {
  {
    // Setting the flag under mutex_ means a waiter can't miss the notification between testing its
    // condition and going to sleep. Held handlers must be woken before the join, which would
    // otherwise wait for them.
    std::lock_guard verrou(mutex_);
    arrete_ = true;
  }
  cv_.notify_all();
  serveur_.stop();
  // Not joinable when demarrer was never called or arreter has already run, so the destructor may
  // call it again.
  if (fil_.joinable()) fil_.join();
}

json FauxOllama::derniereRequeteChat() {
  std::lock_guard verrou(mutex_);
  return derniereRequeteChat_;
}

std::vector<std::string> FauxOllama::modeles() {
  std::lock_guard verrou(mutex_);
  return options_.modeles;
}

void FauxOllama::definirContenuChat(std::string contenu) {
  std::lock_guard verrou(mutex_);
  options_.contenuChat = std::move(contenu);
}

void FauxOllama::libererPull() {
  {
    std::lock_guard verrou(mutex_);
    // Nothing sets this back to false: a release made before the pull arrives still counts, and
    // later pulls aren't held either.
    pullLibere_ = true;
  }
  cv_.notify_all();
}

// Handlers call this first and return at once on true, since the response already has its body.
bool FauxOllama::deriver(httplib::Response& res) {
  const auto derive = options_.derive;
  if (derive == OptionsFauxOllama::Derive::aucune) return false;
  if (derive == OptionsFauxOllama::Derive::enorme) {
    res.set_content_provider(options_.tailleEnorme, "application/json",
                             [this](size_t decalage, size_t longueur, httplib::DataSink& sink) {
                               // Sends blocks of at most 65536 bytes; the minimum keeps the last
                               // one within the announced length. The default 200 << 20 bytes take
                               // 3200 blocks, the first filled with '[' and the rest with spaces.
                               const std::string bloc(std::min<size_t>(longueur, 1u << 16), decalage == 0 ? '[' : ' ');
                               return !arrete_ && sink.write(bloc.data(), bloc.size());
                             });
    return true;
  }
  const bool goutte = derive == OptionsFauxOllama::Derive::goutteAGoutte;
  res.set_chunked_content_provider("application/json", [this, goutte](size_t, httplib::DataSink& sink) {
    if (goutte) {
      std::unique_lock verrou(mutex_);
      // wait_for returns true only when the server is stopping, which aborts the body; a timeout
      // returns false and lets one more byte out.
      if (cv_.wait_for(verrou, options_.intervalleGoutte, [this] { return arrete_.load(); })) return false;
      return sink.write("{", 1);
    }
    const std::string bloc(1u << 16, ' ');
    // sink.done() is never called, so the body goes on until the server stops or a write fails.
    return !arrete_ && sink.write(bloc.data(), bloc.size());
  });
  return true;
}

void FauxOllama::repondreChat(const httplib::Request& req, httplib::Response& res) {
  if (deriver(res)) return;
  // With exceptions off, a malformed body gives a discarded value that is not an object; the model
  // name then stays empty.
  json corps = json::parse(req.body, nullptr, false);
  std::unique_lock verrou(mutex_);
  derniereRequeteChat_ = corps;
  // Written before the wait, so a test can tell that the chat has arrived while its answer is
  // still held.
  if (!options_.marqueChat.empty()) std::ofstream(options_.marqueChat) << corps.dump();
  // The wait gives up mutex_, so other requests go on meanwhile. contenuChat is read afterwards,
  // so a change made during the hold applies to this answer.
  if (options_.retenueChat.count() > 0) cv_.wait_for(verrou, options_.retenueChat, [this] { return arrete_.load(); });
  std::string modele = corps.is_object() ? corps.value("model", "") : "";
  if (std::find(options_.modeles.begin(), options_.modeles.end(), modele) == options_.modeles.end()) {
    res.status = 404;
    res.set_content(ligneErreur("model \"" + modele + "\" not found, try pulling it first").dump(),
                    "application/json");
    return;
  }
  std::string contenu = options_.contenuChat.empty() ? kAnalyseParDefaut : options_.contenuChat;
  res.set_content(json{{"model", modele},
                       {"created_at", "2025-01-01T00:00:00Z"},
                       {"message", {{"role", "assistant"}, {"content", contenu}}},
                       {"done", true}}
                      .dump(),
                  "application/json");
}

void FauxOllama::repondrePull(const httplib::Request& req, httplib::Response& res) {
  if (deriver(res)) return;
  json corps = json::parse(req.body, nullptr, false);
  // "name" wins over "model" when both are present.
  std::string modele = corps.is_object() ? corps.value("name", corps.value("model", "")) : "";
  if (modele.empty()) {
    res.status = 400;
    res.set_content(ligneErreur("model is required").dump(), "application/json");
    return;
  }
  // The stream as the runtime writes it: manifest, layer progress, then verification and success.
  auto lignes = std::make_shared<std::vector<std::string>>();
  lignes->push_back(json{{"status", "pulling manifest"}}.dump());
  if (options_.ligneNonJson) lignes->push_back("pas du JSON");
  const int pas = 4;
  // Five lines, from 0 to 100 %. kTaillePull is a double, so nothing is cut by integer division: i
  // = 1 gives 1170771833.
  for (int i = 0; i <= pas; ++i)
    lignes->push_back(
        json{{"status", "pulling 6a0746a1ec1a"},
             {"digest", "sha256:6a0746a1ec1aef3e7ec53868f220ff6e389f6f8ef87a01d77c96807de94ca2aa"},
             {"total", kTaillePull},
             {"completed", kTaillePull * i / pas}}
            .dump());
  // Index of the first line after the progress: 6 normally (manifest plus five), 7 with the
  // non-JSON line.
  const size_t avantFin = lignes->size();
  if (!options_.erreurPull.empty()) {
    lignes->push_back(ligneErreur(options_.erreurPull).dump());
  } else {
    lignes->push_back(json{{"status", "verifying sha256 digest"}}.dump());
    lignes->push_back(json{{"status", "writing manifest"}}.dump());
    lignes->push_back(json{{"status", "success"}}.dump());
  }
  bool succes = options_.erreurPull.empty();
  res.set_chunked_content_provider(
      "application/x-ndjson",
      [this, lignes, avantFin, succes, modele, i = size_t{0}](size_t, httplib::DataSink& sink) mutable {
        // Each call sends one line, and the call after the last one closes the stream. The model
        // is added before done(), so a client that reads to the end then finds it listed; the
        // search avoids a duplicate on a repeated pull.
        if (i == lignes->size()) {
          if (succes) {
            std::lock_guard verrou(mutex_);
            if (std::find(options_.modeles.begin(), options_.modeles.end(), modele) == options_.modeles.end())
              options_.modeles.push_back(modele);
          }
          sink.done();
          return true;
        }
        // Holds back the verification or error line, whichever follows; a stop during the wait
        // aborts the stream without it.
        if (i == avantFin && options_.retenirPull) {
          std::unique_lock verrou(mutex_);
          cv_.wait(verrou, [this] { return pullLibere_ || arrete_.load(); });
          if (arrete_) return false;
        }
        std::string ligne = (*lignes)[i++] + "\n";
        return sink.write(ligne.data(), ligne.size());
      });
}

}  // namespace merovak::test
