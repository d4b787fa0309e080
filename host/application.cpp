#include "host/application.hpp"

#include <sys/random.h>

#include <fstream>
#include <iostream>

#include "app/core/erreurs.hpp"
#include "app/store/parametres.hpp"
#include "app/store/schema.hpp"
#include "host/ollama/processus.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

namespace fs = std::filesystem;

std::string nouveauJeton() {
  unsigned char octets[32];
  size_t lus = 0;
  while (lus < sizeof octets) {
    ssize_t n = ::getrandom(octets + lus, sizeof octets - lus, 0);
    if (n <= 0) throw Erreur("Générateur aléatoire indisponible.");
    lus += static_cast<size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string s;
  for (unsigned char c : octets) {
    s += hex[c >> 4];
    s += hex[c & 15];
  }
  return s;
}

namespace {
fs::path creerDossier(const fs::path& dossier) {
  std::error_code ec;
  fs::create_directories(dossier, ec);
  if (ec) throw Erreur("Impossible de créer le dossier de données " + dossier.string() + " : " + ec.message());
  return dossier;
}
}  // namespace

Application::Application(ReglagesApplication reglages)
    : reglages_(std::move(reglages)),
      verrou_(creerDossier(reglages_.dossierDonnees)),
      configuration_(lireConfigurationEditeur(reglages_.dossierDonnees)),
      pont_(ReglagesPont{reglages_.mode, reglages_.jeton, politiqueSecuriteContenu(configuration_)}) {
  ollama::ConfigurationRuntime runtime = reglages_.runtime;
  runtime.dossierDonnees = reglages_.dossierDonnees;
  runtime.dossierCache = reglages_.dossierCache;
  runtime.urlPublication = configuration_.urlPublicationOllama;
  if (!configuration_.archiveOllama.empty()) runtime.nomArchive = configuration_.archiveOllama;
  runtime.empreinteArchive = configuration_.empreinteArchiveOllama;
  if (runtime.environnement.empty()) runtime.environnement = ollama::environnementCourant();
  runtime_ = std::make_unique<ollama::RuntimeOllama>(
      std::move(runtime), ollama_, [this](const nlohmann::json& p) { pont_.evenements().publier("progress", p); });
  enregistrerRoutes(*this);
}

Application::~Application() { arreter(); }

int Application::demarrer() {
  int port = pont_.lier(reglages_.port);
  fileServeur_ = std::thread([this] { pont_.servir(); });
  pont_.attendreEcoute();
  // The interface is served at once; the chain runs beside it and reports through `boot`.
  fileDemarrage_ = std::thread([this] {
    demarrage_.executer(etapesDemarrage(), [this](const nlohmann::json& etat) {
      pont_.evenements().publier("boot", etat);
    });
    // A failure before the store could be opened must not leave commands waiting.
    std::lock_guard verrou(mutexBase_);
    basePrete_ = true;
    baseCv_.notify_all();
  });

  auto fichierUrl = reglages_.dossierDonnees / "merovak-url.txt";
  std::error_code ec;
  fs::remove(fichierUrl, ec);
  {
    std::ofstream out(fichierUrl);
    out << pont_.urlSession() << "\n";
  }
  fs::permissions(fichierUrl, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
  return port;
}

void Application::arreter() {
  if (arrete_.exchange(true)) return;
  pont_.arreter();
  if (fileServeur_.joinable()) fileServeur_.join();
  if (fileDemarrage_.joinable()) fileDemarrage_.join();
  stop_runtime_child(ollama_);
}

void Application::ouvrirBase() {
  try {
    auto base = std::make_unique<store::Database>(reglages_.dossierDonnees / std::string(store::kNomFichierBase));
    store::preparerSchema(*base);
    auto graphe = std::make_unique<graph::ServiceGraphe>(*base);
    std::lock_guard verrou(mutexBase_);
    base_ = std::move(base);
    graphe_ = std::move(graphe);
  } catch (const std::exception& e) {
    std::lock_guard verrou(mutexBase_);
    erreurBase_ = e.what();
    basePrete_ = true;
    baseCv_.notify_all();
    throw;
  }
  std::lock_guard verrou(mutexBase_);
  basePrete_ = true;
  baseCv_.notify_all();
}

std::vector<EtapeDemarrage> Application::etapesDemarrage() {
  return {
      {"assurerParametres",
       [this] {
         ouvrirBase();
         store::assurerParametres(*graphe_);
         signalerTables({"parametres"});
       }},
  };
}

store::Database& Application::base() {
  std::unique_lock verrou(mutexBase_);
  baseCv_.wait(verrou, [this] { return basePrete_; });
  if (!base_) throw Erreur("La base de données locale n'a pas pu être ouverte : " + erreurBase_);
  return *base_;
}

graph::ServiceGraphe& Application::graphe() {
  base();
  return *graphe_;
}

void Application::definirZoom(std::function<void(double)> appliquer) {
  std::lock_guard verrou(mutexZoom_);
  appliquerZoom_ = std::move(appliquer);
}

void Application::appliquerZoom(double facteur) {
  std::lock_guard verrou(mutexZoom_);
  zoom_ = facteur;
  if (appliquerZoom_) appliquerZoom_(facteur);
}

void Application::signalerTables(const std::vector<std::string>& tables) {
  if (!tables.empty()) pont_.evenements().publier("tables", tables);
}

}  // namespace merovak::host
