#include "host/application.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fstream>
#include <iostream>

#include "app/ai/annulation.hpp"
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

// Every quote, backup and setting of the user lives under the data directory: it is the user's alone
// (0700, files 0600). Folders above it are created as usual.
fs::path creerDossier(const fs::path& dossier) {
  std::error_code ec;
  if (dossier.has_parent_path()) fs::create_directories(dossier.parent_path(), ec);
  if (!ec && ::mkdir(dossier.c_str(), 0700) != 0 && errno != EEXIST) ec.assign(errno, std::generic_category());
  if (ec) throw Erreur("Impossible de créer le dossier de données " + dossier.string() + " : " + ec.message());
  restreindreAuProprietaire(dossier);
  return dossier;
}

// A file created with the owner's rights only, so that it is never readable by others, even for a moment.
void creerFichierPrive(const fs::path& fichier, bool vider) {
  const int fd = ::open(fichier.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (vider ? O_TRUNC : 0), 0600);
  if (fd < 0) throw Erreur("Impossible de créer " + fichier.string() + " : " + std::strerror(errno));
  ::close(fd);
}

// The maker's values come from the installation; those left in the user's folder are said once.
ConfigurationEditeur configurationAuDemarrage(const ReglagesApplication& r) {
  std::vector<std::string> ignorees;
  auto config = lireConfigurationEditeur(r.runtime.dossierRessources, r.dossierDonnees, &ignorees);
  if (!ignorees.empty()) {
    std::string liste;
    for (const auto& cle : ignorees) liste += (liste.empty() ? "" : ", ") + cle;
    std::cerr << "[merovak] " << (r.dossierDonnees / "configuration.json").string() << " : " << liste
              << " ignoré(s) ; ces valeurs de l'éditeur se règlent dans le configuration.json installé à côté du "
                 "programme."
              << std::endl;
  }
  return config;
}

}  // namespace

void restreindreAuProprietaire(const fs::path& dossier) {
  // Group and others lose every right; the owner keeps his own (the runtime's programs stay executable).
  auto restreindre = [](const fs::path& chemin, std::error_code& ec) {
    const auto droits = fs::symlink_status(chemin, ec).permissions();
    if (ec || fs::is_symlink(fs::symlink_status(chemin, ec))) return;
    if ((droits & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
      fs::permissions(chemin, droits & fs::perms::owner_all, fs::perm_options::replace | fs::perm_options::nofollow, ec);
  };
  std::error_code ec;
  restreindre(dossier, ec);
  for (auto it = fs::recursive_directory_iterator(dossier, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code e;
    restreindre(it->path(), e);
  }
}

Application::Application(ReglagesApplication reglages)
    : reglages_(std::move(reglages)),
      verrou_(creerDossier(reglages_.dossierDonnees)),
      configuration_(configurationAuDemarrage(reglages_)),
      pont_(ReglagesPont{reglages_.mode, reglages_.jeton, politiqueSecuriteContenu(configuration_),
                         configuration_.tailleMaxSauvegardeMo << 20}),
      sessions_(catalogue_, [this](const nlohmann::json& patch, const std::string& pageExclue) {
        pont_.evenements().publier("session", patch, pageExclue);
      }) {
  ollama::ConfigurationRuntime runtime = reglages_.runtime;
  runtime.dossierDonnees = reglages_.dossierDonnees;
  runtime.dossierCache = reglages_.dossierCache;
  runtime.urlPublication = configuration_.urlPublicationOllama;
  if (!configuration_.archiveOllama.empty()) runtime.nomArchive = configuration_.archiveOllama;
  runtime.empreinteArchive = configuration_.empreinteArchiveOllama;
  if (runtime.environnement.empty()) runtime.environnement = ollama::environnementCourant();
  runtime_ = std::make_unique<ollama::RuntimeOllama>(
      std::move(runtime), ollama_, [this](const nlohmann::json& p) { pont_.evenements().publier("progress", p); });
  std::error_code ec;
  fs::path executable = reglages_.executable.empty() ? fs::read_symlink("/proc/self/exe", ec) : reglages_.executable;
  miseajour::ReglagesMiseAJour maj{configuration_.urlMiseAJour, configuration_.clePubliqueMiseAJour, Identite::version,
                                   executable, reglages_.dossierCache};
  maj.tailleMaxPaquet = std::uint64_t{configuration_.tailleMaxPaquetMo} << 20;
  miseAJour_ = std::make_unique<miseajour::ServiceMiseAJour>(std::move(maj));
  reprendreMiseAJour(executable.parent_path());
  enregistrerRoutes(*this);
}

Application::~Application() { arreter(); }

// An update is kept on trial until the new program answers a first request; an install cut short is
// undone here, before anything else runs.
void Application::reprendreMiseAJour(const fs::path& installation) {
  if (installation.empty()) return;
  installation_ = installation;
  try {
    reprise_ = miseajour::reprendreInstallation(installation_);
  } catch (const Erreur& e) {
    std::cerr << "[merovak] " << e.what() << std::endl;
    return;
  }
  if (reprise_ == miseajour::RepriseInstallation::Restauree)
    std::cerr << "[merovak] Mise à jour interrompue : l'ancienne version a été remise en place." << std::endl;
  if (reprise_ != miseajour::RepriseInstallation::AConfirmer) return;
  pont_.surPremiereReponse([installation = installation_] {
    try {
      miseajour::confirmerInstallation(installation);
    } catch (const std::exception& e) {
      std::cerr << "[merovak] " << e.what() << std::endl;
    }
  });
}

int Application::demarrer() {
  int port = pont_.lier(reglages_.port);
  fileServeur_ = std::thread([this] { pont_.servir(); });
  fileSauvegardes_ = std::thread([this] { boucleSauvegardes(); });
  fileCatalogue_ = std::thread([this] { boucleCatalogue(); });
  pont_.attendreEcoute();
  // The interface is served at once; the chain runs beside it and reports through `boot`.
  {
    std::lock_guard verrou(mutexDemarrage_);
    lancerChaine();
  }

  // It carries the session token: created readable by the user only, never widened then narrowed.
  auto fichierUrl = reglages_.dossierDonnees / "merovak-url.txt";
  std::error_code ec;
  fs::remove(fichierUrl, ec);
  try {
    creerFichierPrive(fichierUrl, true);
    std::ofstream out(fichierUrl, std::ios::trunc);
    out << pont_.urlSession() << "\n";
  } catch (const Erreur& e) {
    std::cerr << "[merovak] " << e.what() << std::endl;
  }
  return port;
}

void Application::demarrerSansPont() {
  fileSauvegardes_ = std::thread([this] { boucleSauvegardes(); });
  fileCatalogue_ = std::thread([this] { boucleCatalogue(); });
  std::lock_guard verrou(mutexDemarrage_);
  lancerChaine();
  fileDemarrage_.join();
  if (demarrage_.phase() == EtatDemarrage::Phase::Echec)
    throw Erreur(demarrage_.json().value("message", std::string(kMessageEchecDemarrage)));
}

// Called with mutexDemarrage_ held.
void Application::lancerChaine() {
  fileDemarrage_ = std::thread([this] {
    demarrage_.executer(etapesDemarrage(), [this](const nlohmann::json& etat) {
      pont_.evenements().publier("boot", etat);
    });
    // Commands run from here on, whether the chain succeeded or not (a failure leaves restore open).
    std::lock_guard verrou(mutexBase_);
    basePrete_ = true;
    baseCv_.notify_all();
  });
}

nlohmann::json Application::relancerDemarrage() {
  std::lock_guard verrou(mutexDemarrage_);
  if (arrete_ || !demarrage_.reprendre()) return demarrage_.json();
  // The failed run has reported its state: its thread is ending.
  if (fileDemarrage_.joinable()) fileDemarrage_.join();
  pont_.evenements().publier("boot", demarrage_.json());
  lancerChaine();
  // Answered once the run is over: a page that has just loaded may not follow the events yet.
  fileDemarrage_.join();
  return demarrage_.json();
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

// Open sessions re-price on the new catalogue here, off the committing thread.
void Application::boucleCatalogue() {
  std::unique_lock verrou(mutexCatalogue_);
  for (;;) {
    catalogueCv_.wait(verrou, [this] { return catalogueChange_ || arrete_; });
    if (arrete_) return;
    catalogueChange_ = false;
    verrou.unlock();
    try {
      sessions_.rafraichir(base());
    } catch (const std::exception& e) {
      std::cerr << "[merovak] mise à jour des devis ouverts : " << e.what() << std::endl;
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
  {
    std::lock_guard verrou(mutexCatalogue_);
    catalogueCv_.notify_all();
  }
  pont_.arreter();
  // Commands waiting on an AI service (a chat, a model pull, the runtime's download or start-up)
  // would hold the server's threads for as long as the service takes: they are cut, then the
  // runtime child is stopped, before anything else is waited for.
  runtime_->interrompre();
  std::atomic<bool> servi{false};
  std::thread coupure([&servi] {
    while (!servi) {
      ai::annulerAppelsIa();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  stop_runtime_child(ollama_);
  if (fileServeur_.joinable()) fileServeur_.join();
  servi = true;
  coupure.join();
  if (reprise_ == miseajour::RepriseInstallation::AConfirmer) {
    try {
      miseajour::suspendreConfirmation(installation_);
    } catch (const Erreur& e) {
      std::cerr << "[merovak] " << e.what() << std::endl;
    }
  }
  if (fileSauvegardes_.joinable()) fileSauvegardes_.join();
  if (fileCatalogue_.joinable()) fileCatalogue_.join();
  {
    std::lock_guard verrou(mutexDemarrage_);
    if (fileDemarrage_.joinable()) fileDemarrage_.join();
  }
  if (fileSortie_.joinable()) fileSortie_.join();
  // A start-up of the runtime that raced the first stop may have placed a new child.
  stop_runtime_child(ollama_);
}

void Application::demanderSortie(bool redemarrer) {
  if (!reglages_.sortie) throw Erreur("Cette commande n'est disponible que dans l'application installée.");
  if (sortieDemandee_.exchange(true)) throw Erreur("Merovak est déjà en train de se fermer.");
  // The answer leaves first; then the same path as closing the window runs.
  fileSortie_ = std::thread([this, redemarrer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    reglages_.sortie(redemarrer);
  });
}

void Application::ouvrirBase() {
  try {
    const fs::path fichier = reglages_.dossierDonnees / std::string(db::kNomFichierBase);
    // SQLite gives its -wal and -shm files the rights of the database file.
    creerFichierPrive(fichier, false);
    auto base = std::make_unique<db::Database>(fichier);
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
  // Commands keep waiting until the chain ends: a save made while the start-up steps still read and
  // rewrite the settings would be overwritten by them.
}

std::vector<EtapeDemarrage> Application::etapesDemarrage() {
  return {
      {"assurerParametres",
       [this] {
         // A new run after a later step failed keeps the store already open (sessions hold it).
         bool ouverte = false;
         {
           std::lock_guard verrou(mutexBase_);
           ouverte = base_ != nullptr;
         }
         if (!ouverte) ouvrirBase();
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
  if (tables.empty()) return;
  pont_.evenements().publier("tables", tables);
  indexRecherche_.tablesModifiees(tables);
  if (catalogue_.tablesModifiees(tables)) {
    std::lock_guard verrou(mutexCatalogue_);
    catalogueChange_ = true;
    catalogueCv_.notify_one();
  }
}

}  // namespace merovak::host
