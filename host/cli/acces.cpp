/*
 * Gives the command line its way to a host, chosen by the data directory's lock. With the lock
 * held, commands go over HTTP to the local address and token read from merovak-url.txt; with it
 * free, an Application is started in this process and its bridge is called directly. On both paths
 * progress arrives as text frames, cut up by evenementsProgression on a SuiviFil thread that lives
 * as long as the returned object. The follower must be obtained before the command is run, and
 * destroyed before the local access whose event source it reads.
 */
#include "host/cli/acces.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <regex>
#include <thread>
#include <utility>

#include "app/core/erreurs.hpp"
#include "host/application.hpp"

namespace merovak::host::cli {

namespace fs = std::filesystem;
using nlohmann::json;

// Opened without O_CREAT: a directory that has no lock file, or does not exist, answers false and
// is left as it was.
bool hoteActif(const fs::path& dossierDonnees) {
  const int fd = ::open((dossierDonnees / "merovak.lock").c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  // LOCK_NB makes the attempt fail at once instead of waiting for the holder. If it succeeds, the
  // close below drops the lock this probe has just taken.
  const bool tenu = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return tenu;
}

// Network reads cut frames anywhere, so text is gathered in reste and used only up to a blank
// line. With reste at "event: progress\nda", receiving "ta: {}\n\n" yields one event and empties
// reste.
std::vector<json> evenementsProgression(std::string& reste, const std::string& recu) {
  reste += recu;
  std::vector<json> r;
  for (auto fin = reste.find("\n\n"); fin != std::string::npos; fin = reste.find("\n\n")) {
    const std::string trame = reste.substr(0, fin);
    reste.erase(0, fin + 2);
    static const std::string entete = "event: progress\ndata: ";
    // Frames of another kind, comments included, are dropped, and so is a payload that does not
    // parse; neither stops the frames that follow.
    if (trame.rfind(entete, 0) != 0) continue;
    auto donnees = json::parse(trame.substr(entete.size()), nullptr, false);
    if (!donnees.is_discarded()) r.push_back(std::move(donnees));
  }
  return r;
}

namespace {

// A thread that reads until the flag is set; `couper` wakes it when it waits.
class SuiviFil : public Suivi {
 public:
  SuiviFil(std::function<void(const std::atomic<bool>&)> lire, std::function<void()> couper)
      : couper_(std::move(couper)), fil_([this, lire = std::move(lire)] { lire(arret_); }) {}
  ~SuiviFil() override {
    // The flag goes up before the wake-up, so that the woken reader finds it set and leaves. After
    // the join, lire no longer runs and what it captured may go.
    arret_ = true;
    if (couper_) couper_();
    fil_.join();
  }

 private:
  std::atomic<bool> arret_{false};
  std::function<void()> couper_;
  // Declared last because members are built in this order: the thread may read arret_ as soon as
  // it starts.
  std::thread fil_;
};

class AccesLocal : public Acces {
 public:
  explicit AccesLocal(const fs::path& dossier) {
    ReglagesApplication r;
    r.mode = Mode::SansFenetre;
    r.dossierDonnees = dossier;
    r.dossierCache = dossierCache();
    r.jeton = nouveauJeton();
    r.runtime = configurationRuntime();
    app_ = std::make_unique<Application>(std::move(r));
    app_->demarrerSansPont();
  }

  Reponse executer(const std::string& commande, const json& arguments,
                   const std::vector<PieceJointe>& pieces) override {
    json args = arguments;
    for (const auto& p : pieces) {
      // The bytes go in as a JSON binary value, without text encoding, and the file name under the
      // same key with Nom added: fichier, then fichierNom.
      args[p.argument] = json::binary(std::vector<std::uint8_t>(p.octets.begin(), p.octets.end()));
      if (!p.nomFichier.empty()) args[p.argument + "Nom"] = p.nomFichier;
    }
    return app_->pont().executer(commande, args);
  }

  std::unique_ptr<Suivi> suivreProgression(std::function<void(const json&)> recevoir) override {
    auto& evenements = app_->pont().evenements();
    // Subscribing here, before the thread starts, means that a command run after the return
    // already has its subscriber.
    auto abonne = evenements.abonner("ligne-de-commande");
    return std::make_unique<SuiviFil>(
        [&evenements, abonne, recevoir](const std::atomic<bool>& arret) {
          std::string reste;
          // The short wait brings the loop back to the flag, which is why this follower needs no
          // couper.
          while (!arret) {
            auto trames = evenements.attendre(abonne, std::chrono::milliseconds(100));
            if (!trames) break;
            for (const auto& e : evenementsProgression(reste, *trames)) recevoir(e);
          }
          evenements.desabonner(abonne);
        },
        nullptr);
  }

  bool distant() const override { return false; }

 private:
  std::unique_ptr<Application> app_;
};

class AccesDistant : public Acces {
 public:
  AccesDistant(int port, std::string jeton) : port_(port), jeton_(std::move(jeton)) {}

  Reponse executer(const std::string& commande, const json& arguments,
                   const std::vector<PieceJointe>& pieces) override {
    httplib::Client client("127.0.0.1", port_);
    // A restore or an import of a large file may take minutes.
    client.set_read_timeout(std::chrono::hours(1));
    const httplib::Headers entetes = {{"Authorization", "Bearer " + jeton_}, {"X-Merovak", "1"}};
    const std::string chemin = "/api/" + commande;
    httplib::Result r{nullptr, httplib::Error::Unknown};
    if (pieces.empty()) {
      r = client.Post(chemin, entetes, arguments.dump(), "application/json");
    } else {
      // With attachments the JSON arguments become a part of their own, beside one part per file
      // named after its argument.
      httplib::MultipartFormDataItems parties = {{"arguments", arguments.dump(), "", "application/json"}};
      for (const auto& p : pieces)
        parties.push_back({p.argument, p.octets, p.nomFichier, "application/octet-stream"});
      r = client.Post(chemin, entetes, parties);
    }
    // An empty Result means that no HTTP answer came; an answer with an error status is sorted out
    // by reponse.
    if (!r)
      throw Erreur("Le Merovak ouvert sur ce dossier de données ne répond pas (" +
                   httplib::to_string(r.error()) + ") ; réessayez dans un instant.");
    return reponse(*r);
  }

  std::unique_ptr<Suivi> suivreProgression(std::function<void(const json&)> recevoir) override {
    auto client = std::make_shared<httplib::Client>("127.0.0.1", port_);
    client->set_read_timeout(std::chrono::hours(1));
    const httplib::Headers entetes = {{"Authorization", "Bearer " + jeton_}};
    // The stream opens with a comment: waiting for it means no event of the command is missed.
    auto ouvert = std::make_shared<std::promise<void>>();
    auto attente = ouvert->get_future();
    auto suivi = std::make_unique<SuiviFil>(
        [client, entetes, recevoir, ouvert](const std::atomic<bool>& arret) {
          std::string reste;
          bool premier = true;
          client->Get("/api/events?client=ligne-de-commande", entetes, [&](const char* d, size_t n) {
            // A promise can be kept only once, so the first chunk alone does it.
            if (std::exchange(premier, false)) ouvert->set_value();
            for (const auto& e : evenementsProgression(reste, std::string(d, n))) recevoir(e);
            // Returning false ends the Get, but only when a chunk arrives; a silent stream is
            // ended by client->stop().
            return !arret.load();
          });
        },
        [client] { client->stop(); });
    // Bounded, since the promise is not kept when the connection fails; the command then runs
    // without progress. The promise is shared with the thread, so a late first chunk can still set
    // it.
    attente.wait_for(std::chrono::seconds(2));
    return suivi;
  }

  bool distant() const override { return true; }

 private:
  static Reponse reponse(const httplib::Response& r) {
    if (r.get_header_value("Content-Type").rfind("application/json", 0) == 0) {
      auto corps = json::parse(r.body, nullptr, false);
      // A JSON error is raised with the host's message whatever the status, while a result counts
      // only with status 200. What fits no branch falls to the exception at the end.
      if (corps.is_object() && corps.contains("error"))
        throw Erreur(corps["error"].value("message", "Erreur inconnue du Merovak ouvert."));
      if (r.status == 200 && corps.is_object() && corps.contains("result")) return corps["result"];
    } else if (r.status == 200) {
      FichierReponse f{r.body, r.get_header_value("Content-Type"), ""};
      if (r.has_header("X-Merovak-Avertissements")) {
        // The header holds a percent-encoded JSON array; a value that does not parse, or is not an
        // array, costs the warnings but not the file.
        auto a =
            json::parse(httplib::detail::decode_url(r.get_header_value("X-Merovak-Avertissements"), false),
                        nullptr, false);
        if (a.is_array())
          for (const auto& t : a)
            if (t.is_string()) f.avertissements.push_back(t.get<std::string>());
      }
      return f;
    }
    throw Erreur("Réponse inattendue du Merovak ouvert (statut " + std::to_string(r.status) + ").");
  }

  int port_;
  std::string jeton_;
};

std::unique_ptr<Acces> accesDistant(const fs::path& dossier) {
  const auto fichier = dossier / "merovak-url.txt";
  std::ifstream in(fichier);
  std::string url;
  std::getline(in, url);
  // The token is matched lazily so that trailing blanks, such as a carriage return, stay out of
  // it. A missing file leaves url empty and fails the match too. Five digits at most keep the port
  // within the range of stoi.
  static const std::regex forme(R"(^http://127\.0\.0\.1:(\d{1,5})/auth\?token=(\S+?)\s*$)");
  std::smatch m;
  if (!std::regex_match(url, m, forme))
    throw Erreur("Un Merovak est ouvert sur le dossier de données " + dossier.string() +
                 " mais son adresse (" + fichier.string() + ") est illisible ; réessayez dans un instant.");
  return std::make_unique<AccesDistant>(std::stoi(m[1].str()), m[2].str());
}

}  // namespace

std::unique_ptr<Acces> ouvrirAcces(const fs::path& dossierDonnees) {
  if (hoteActif(dossierDonnees)) return accesDistant(dossierDonnees);
  return std::make_unique<AccesLocal>(dossierDonnees);
}

}  // namespace merovak::host::cli
