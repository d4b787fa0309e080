#include "host/application.hpp"

#include <sys/random.h>

#include <fstream>
#include <iostream>

#include "app/core/erreurs.hpp"
#include "app/core/horloge.hpp"
#include "app/graph/demarrage.hpp"
#include "app/graph/etapes_graphe.hpp"
#include "app/repo/parametres.hpp"
#include "app/backup/sauvegardes.hpp"
#include "app/db/schema.hpp"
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
      pont_(ReglagesPont{reglages_.mode, reglages_.jeton, politiqueSecuriteContenu(configuration_),
                         configuration_.tailleMaxSauvegardeMo << 20}) {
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
  fileSauvegardes_ = std::thread([this] { boucleSauvegardes(); });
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

void Application::demanderSauvegardeApresMutation() {
  std::lock_guard verrou(mutexSauvegarde_);
  sauvegardeDemandee_ = true;
  sauvegardeCv_.notify_one();
}

// The post-change backup runs here, after the commit has answered, never inside it.
void Application::boucleSauvegardes() {
  std::unique_lock verrou(mutexSauvegarde_);
  for (;;) {
    sauvegardeCv_.wait(verrou, [this] { return sauvegardeDemandee_ || arrete_; });
    if (arrete_) return;
    sauvegardeDemandee_ = false;
    verrou.unlock();
    try {
      if (backup::sauvegardeAutoApresMutation(*base_, maintenant())) signalerTables({"local_backups", "app_meta"});
    } catch (const std::exception& e) {
      std::cerr << "[merovak] sauvegarde automatique après modification : " << e.what() << std::endl;
    }
    verrou.lock();
  }
}

void Application::arreter() {
  if (arrete_.exchange(true)) return;
  {
    std::lock_guard verrou(mutexSauvegarde_);
    sauvegardeCv_.notify_all();
  }
  if (fileSauvegardes_.joinable()) fileSauvegardes_.join();
  pont_.arreter();
  if (fileServeur_.joinable()) fileServeur_.join();
  if (fileDemarrage_.joinable()) fileDemarrage_.join();
  stop_runtime_child(ollama_);
}

void Application::ouvrirBase() {
  try {
    auto base = std::make_unique<db::Database>(reglages_.dossierDonnees / std::string(db::kNomFichierBase));
    db::preparerSchema(*base, graph::etapesMonteeGraphe());
    auto graphe = std::make_unique<graph::ServiceGraphe>(
        *base, graph::CommitObservateurs{
                   [this](const std::vector<std::string>& tables) { signalerTables(tables); },
                   [this](const std::string& id) {
                     pont_.evenements().publier(
                         "bus", {{"canal", kCanalProjetsSupprimes}, {"message", {{"type", "projet-supprime"}, {"id", id}}}});
                   },
                   [this] { demanderSauvegardeApresMutation(); }});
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
         repo::assurerParametres(*graphe_);
         signalerTables({"parametres"});
       }},
      {"runPhase5MigrationIfNeeded", [this] { graph::runPhase5MigrationIfNeeded(*graphe_); }},
      {"purgePointPResiduelSiBesoin", [this] { graph::purgePointPResiduelSiBesoin(*graphe_); }},
      {"reconcileProjectionsIfNeeded", [this] { graph::reconcileProjectionsIfNeeded(*graphe_); }},
      {"sauvegardeAutoSiBesoin",
       [this] {
         if (backup::sauvegardeAutoSiBesoin(*base_, maintenant())) signalerTables({"local_backups", "app_meta"});
       }},
  };
}

db::Database& Application::base() {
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
