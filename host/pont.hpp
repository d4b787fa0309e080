#pragma once
// The command bridge: loopback HTTP server that serves the interface and answers commands.
//
// Every request must name the host itself (Host header); /api/* needs the session (cookie set by
// /auth?token=… or a Bearer header); a POST needs `X-Merovak: 1` and, when it carries an Origin,
// the host's own origin. Commands are POST /api/<module>/<operation> with a JSON object; they answer
// {"result": …} or {"error": {"name", "message"}}.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "host/config.hpp"
#include "host/connexions.hpp"
#include "host/evenements.hpp"

namespace merovak::host {

constexpr std::size_t kTailleJsonMax = 16u << 20;
// A 25 MiB plan travels in base64 (4/3 of it) inside its JSON.
constexpr std::size_t kTaillePlanMax = 35u << 20;
constexpr std::size_t kTailleTableurMax = 8u << 20;

// A command that hands out a file answers its bytes with a media type and a file name.
// `avertissements` travel in the header X-Merovak-Avertissements (a JSON list of texts, percent-encoded).
struct FichierReponse {
  std::string octets;
  std::string type;
  std::string nom;
  std::vector<std::string> avertissements = {};
};
using Reponse = std::variant<nlohmann::json, FichierReponse>;
using Commande = std::function<Reponse(const nlohmann::json& arguments)>;

struct ReglagesPont {
  Mode mode = Mode::SansFenetre;
  std::string jeton;
  std::string politiqueSecurite;
  // The largest body any command accepts (each command has its own cap below it).
  std::size_t tailleMaxCorps = kTaillePlanMax;
  // A request whose header block has not arrived this long after its first byte is dropped.
  std::chrono::milliseconds delaiEntetes = kDelaiEntetes;
};

class Pont {
 public:
  explicit Pont(ReglagesPont reglages);
  ~Pont();
  Pont(const Pont&) = delete;
  Pont& operator=(const Pont&) = delete;

  // `nom` is "module/operation"; `tailleMax` caps the request body.
  void enregistrer(const std::string& nom, Commande commande, std::size_t tailleMax = kTailleJsonMax);
  // A read answered to GET /api/<nom> (same session rules, no body).
  void enregistrerLecture(const std::string& nom, std::function<nlohmann::json()> lecture);

  // Runs a registered command in the host itself (the same answer it gives over HTTP). Raises `Erreur`
  // for an unknown name.
  Reponse executer(const std::string& nom, const nlohmann::json& arguments) const;

  Evenements& evenements() { return evenements_; }
  Mode mode() const { return reglages_.mode; }

  // Binds 127.0.0.1:port (0 = any free port); returns the port. Throws `Erreur`.
  int lier(int port);
  // Serves until `arreter`; call after `lier`, usually on its own thread.
  void servir();
  // Returns once `servir` is accepting connections.
  void attendreEcoute() const;
  void arreter();

  // Called once, after the first request answered with success (the program is known to work).
  // Set before `servir`.
  void surPremiereReponse(std::function<void()> rappel) { premiereReponse_ = std::move(rappel); }

  int port() const { return port_; }
  std::string urlSession() const;

 private:
  struct Entree {
    Commande commande;
    std::size_t tailleMax;
  };

  bool hoteAutorise(const httplib::Request& req) const;
  bool origineAutorisee(const std::string& origine) const;
  bool sessionValide(const httplib::Request& req) const;
  // Answers 413/411 and true when a command's body must not be read.
  bool refuserCorps(const httplib::Request& req, httplib::Response& res) const;
  httplib::Server::HandlerResponse filtrer(const httplib::Request& req, httplib::Response& res);
  void recevoirCommande(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& lecteur);
  void repondreCommande(const httplib::Request& req, httplib::Response& res);
  void repondreEvenements(const httplib::Request& req, httplib::Response& res);
  void repondreAsset(const httplib::Request& req, httplib::Response& res);

  ReglagesPont reglages_;
  Evenements evenements_;
  std::map<std::string, Entree> commandes_;
  std::map<std::string, std::function<nlohmann::json()>> lectures_;
  std::unique_ptr<ServeurHttp> serveur_;
  int port_ = 0;
  std::atomic<bool> finServir_{false};
  std::function<void()> premiereReponse_;
  std::atomic<bool> premiereReponseVue_{false};
};

// {"error": {"name": nom, "message": message}} with the given status.
void repondreErreur(httplib::Response& res, int statut, const std::string& nom, const std::string& message);

// Content-Disposition for a downloaded file (ASCII fallback plus the UTF-8 name), of the name without
// folders, leading dots or the controls that reverse its display.
std::string dispositionPieceJointe(const std::string& nom);

}  // namespace merovak::host
