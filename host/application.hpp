#pragma once
// The running host: data directory, store, command bridge, start-up chain and the AI runtime slot.
// main() builds one; the host tests build one per test on a free port.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/graph/commit.hpp"
#include "app/db/database.hpp"
#include "app/search/index_hote.hpp"
#include "app/sessions/catalogue.hpp"
#include "app/sessions/registre.hpp"
#include "host/config.hpp"
#include "host/demarrage.hpp"
#include "host/miseajour/paquet.hpp"
#include "host/miseajour/service.hpp"
#include "host/ollama/runtime.hpp"
#include "host/options.hpp"
#include "host/pont.hpp"
#include "host/ollama/processus_ollama.hpp"

namespace merovak::host {

// Where the host tells every page that a quote was deleted.
inline constexpr const char* kCanalProjetsSupprimes = "merovak:projet-tombstones";

struct ReglagesApplication {
  Mode mode = Mode::SansFenetre;
  int port = 0;
  std::filesystem::path dossierDonnees;
  std::filesystem::path dossierCache;
  std::string jeton;
  // Where the AI runtime listens, the resource folder, timings and the children's environment;
  // the directories and the release values are filled in by the application.
  ollama::ConfigurationRuntime runtime;
  // Where the native window saves downloads; empty: the user's Downloads folder.
  std::filesystem::path dossierTelechargements;
  // The installed program an update replaces; empty: the running executable.
  std::filesystem::path executable;
  // Called once `processus/quitter` (false) or `processus/redemarrer` (true) has answered; main()
  // stops the host the way closing the window does. Empty: both commands are refused.
  std::function<void(bool redemarrer)> sortie;
};

class Application {
 public:
  // Takes the data-directory lock and registers every command. Throws `Erreur` (second host, bad
  // configuration).
  explicit Application(ReglagesApplication reglages);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Binds the port, serves on a thread, starts the store chain on another; returns the port.
  int demarrer();
  // The command line's way in: runs the start-up chain on the calling thread, without a port or
  // merovak-url.txt; commands then run through pont().executer(). Throws `Erreur` with the chain's
  // message when it failed.
  void demarrerSansPont();
  // Stops serving and the chain, then stops the runtime child the host started.
  void arreter();

  // The store, once the schema step has run; throws `Erreur` when it could not be opened.
  db::Database& base();
  // The graph write service over the same store; waits like base().
  graph::ServiceGraphe& graphe();

  Pont& pont() { return pont_; }
  OllamaProcess& ollama() { return ollama_; }
  ollama::RuntimeOllama& runtime() { return *runtime_; }
  EtatDemarrage& demarrage() { return demarrage_; }
  const ReglagesApplication& reglages() const { return reglages_; }
  const ConfigurationEditeur& configuration() const { return configuration_; }

  // Applies the web view's zoom factor (set by the window; without one the factor is only kept).
  void definirZoom(std::function<void(double)> appliquer);
  void appliquerZoom(double facteur);
  double zoom() const { return zoom_; }

  // Tells every page which record tables changed (and the editing sessions, when a catalogue did).
  void signalerTables(const std::vector<std::string>& tables);

  // The editing sessions of open quotes, and the catalogue snapshot they price with.
  sessions::RegistreSessions& sessions() { return sessions_; }
  sessions::CatalogueHote& catalogue() { return catalogue_; }
  // The search index of the `recherche/*` commands, as of the last commit.
  std::shared_ptr<const search::IndexCatalogue> indexRecherche() { return indexRecherche_.lire(base()); }
  miseajour::ServiceMiseAJour& miseAJour() { return *miseAJour_; }
  // Runs the start-up chain again when it failed (a page reload, "Réessayer") and answers its new
  // outcome; otherwise answers the unchanged state.
  nlohmann::json relancerDemarrage();

  // True when this start found an update cut short (or a new program that never answered) and put
  // the old files back: the installed program is no longer this one, main() starts it instead.
  bool installationRestauree() const { return reprise_ == miseajour::RepriseInstallation::Restauree; }

  // Hands the exit or restart to main() shortly after the current answer is sent. Throws `Erreur`
  // when this host cannot leave by itself (no `sortie`) or is already leaving.
  void demanderSortie(bool redemarrer);

 private:
  std::vector<EtapeDemarrage> etapesDemarrage();
  void lancerChaine();
  void demanderSauvegardeApresMutation();
  void boucleSauvegardes();
  void ouvrirBase();
  void boucleCatalogue();
  void reprendreMiseAJour(const std::filesystem::path& installation);

  ReglagesApplication reglages_;
  VerrouInstance verrou_;
  ConfigurationEditeur configuration_;
  Pont pont_;
  OllamaProcess ollama_;
  std::unique_ptr<ollama::RuntimeOllama> runtime_;
  std::unique_ptr<miseajour::ServiceMiseAJour> miseAJour_;
  std::filesystem::path installation_;  // the executable's folder, which updates replace
  miseajour::RepriseInstallation reprise_ = miseajour::RepriseInstallation::Aucune;
  EtatDemarrage demarrage_;

  std::mutex mutexBase_;
  std::condition_variable baseCv_;
  bool basePrete_ = false;
  std::unique_ptr<db::Database> base_;
  std::unique_ptr<graph::ServiceGraphe> graphe_;
  std::string erreurBase_;

  std::mutex mutexZoom_;
  std::function<void(double)> appliquerZoom_;
  std::atomic<double> zoom_{0.7};

  sessions::CatalogueHote catalogue_;
  search::IndexCatalogueHote indexRecherche_;
  sessions::RegistreSessions sessions_;
  std::mutex mutexCatalogue_;
  std::condition_variable catalogueCv_;
  bool catalogueChange_ = false;
  std::thread fileCatalogue_;

  std::mutex mutexSauvegarde_;
  std::condition_variable sauvegardeCv_;
  bool sauvegardeDemandee_ = false;
  std::thread fileSauvegardes_;
  std::thread fileServeur_;
  std::thread fileDemarrage_;
  std::mutex mutexDemarrage_;  // guards fileDemarrage_ between a new run and the exit
  std::thread fileSortie_;
  std::atomic<bool> sortieDemandee_{false};
  std::atomic<bool> arrete_{false};
};

// Random 256-bit session token, hexadecimal.
std::string nouveauJeton();

// Takes every right of group and others from the folder and everything under it (symbolic links
// untouched); errors are ignored, a file that cannot be narrowed stays as it was.
void restreindreAuProprietaire(const std::filesystem::path& dossier);

}  // namespace merovak::host
