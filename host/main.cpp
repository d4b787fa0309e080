// merovak: the desktop window, the host without a window (--headless), the web mode (serve), or one
// command of the command line (`merovak sauvegarder …`) run without a window.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>
#include <iostream>

#include "app/core/erreurs.hpp"
#include "host/application.hpp"
#include "host/cli/ligne.hpp"
#include "host/options.hpp"
#ifdef MEROVAK_AVEC_FENETRE
#include "host/fenetre.hpp"
#endif

using namespace merovak;
using namespace merovak::host;

namespace {

std::atomic<bool> redemarrage{false};

// The same command line, with the port actually bound (a restart after `--port 0` keeps the
// address the pages and scripts know) and the session token carried in the environment.
[[noreturn]] void relancer(const std::filesystem::path& executable, std::vector<std::string> arguments, int port,
                           const std::string& jeton) {
  bool portDonne = false;
  for (size_t i = 0; i + 1 < arguments.size(); ++i)
    if (arguments[i] == "--port") {
      arguments[i + 1] = std::to_string(port);
      portDonne = true;
    }
  if (!portDonne) {
    arguments.push_back("--port");
    arguments.push_back(std::to_string(port));
  }
  ::setenv("MEROVAK_TOKEN", jeton.c_str(), 1);
  std::vector<char*> argv;
  std::string nom = executable.string();
  argv.push_back(nom.data());
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Nothing of this process (sockets, files) may reach the new one.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  sigset_t aucun;
  sigemptyset(&aucun);
  pthread_sigmask(SIG_SETMASK, &aucun, nullptr);
  ::execv(nom.c_str(), argv.data());
  std::cerr << "[merovak] Redémarrage impossible : " << std::strerror(errno) << std::endl;
  std::_Exit(1);
}

// Serves until the window closes or a stop signal comes; answers the port bound.
int servirJusquALaFin(Application& app, [[maybe_unused]] Mode mode, sigset_t& signaux) {
  const int port = app.demarrer();
  std::cout << app.pont().urlSession() << std::endl;
#ifdef MEROVAK_AVEC_FENETRE
  if (mode == Mode::Bureau) {
    pthread_sigmask(SIG_UNBLOCK, &signaux, nullptr);
    executerFenetre(app, app.pont().urlSession());
    app.arreter();
    return port;
  }
#endif
  int signal = 0;
  sigwait(&signaux, &signal);
  app.arreter();
  return port;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (cli::estSousCommande(arguments)) {
    ::signal(SIGPIPE, SIG_IGN);
    return cli::executer(arguments, std::cout, std::cerr);
  }
  Options options;
  try {
    options = lireOptions(arguments);
  } catch (const Erreur& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  if (options.aide) {
    std::cout << texteAide() << cli::aideSousCommandes();
    return 0;
  }
  if (options.version) {
    std::cout << Identite::paquet << " " << Identite::version << "\n";
    return 0;
  }
  try {
    verifierBase(options);
  } catch (const Erreur& e) {
    std::cerr << "[merovak] " << e.what() << std::endl;
    return 1;
  }

  ::signal(SIGPIPE, SIG_IGN);
  if (options.mode == Mode::Bureau) {
#ifdef MEROVAK_AVEC_FENETRE
    if (!affichageDisponible(argc, argv)) {
      std::cerr << "[merovak] Aucun affichage disponible : Merovak continue sans fenêtre (--headless)." << std::endl;
      options.mode = Mode::SansFenetre;
    }
#else
    std::cerr << "[merovak] Cet exécutable est construit sans fenêtre : Merovak continue sans fenêtre (--headless)."
              << std::endl;
    options.mode = Mode::SansFenetre;
#endif
  }

  // Threads started from here on inherit a mask without SIGINT/SIGTERM; the main thread waits for them.
  sigset_t signaux;
  sigemptyset(&signaux);
  sigaddset(&signaux, SIGINT);
  sigaddset(&signaux, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signaux, nullptr);

  std::error_code ec;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  ReglagesApplication reglages;
  reglages.executable = executable;
  // Leaving and restarting take the path of a closed window or a stop signal: the host stops cleanly.
  reglages.sortie = [](bool redemarrer) {
    redemarrage = redemarrer;
    ::kill(::getpid(), SIGTERM);
  };
  reglages.mode = options.mode;
  reglages.port = options.port;
  reglages.dossierDonnees = dossierDonnees(options);
  reglages.dossierCache = dossierCache();
  const char* jetonEnv = std::getenv("MEROVAK_TOKEN");
  reglages.jeton = options.jeton ? *options.jeton : (jetonEnv && *jetonEnv) ? jetonEnv : nouveauJeton();

  int port = 0;
  try {
    reglages.runtime = configurationRuntime();
    Application app(reglages);
    // This program was an update that failed: the old one, back in place, starts instead (once this
    // host has let go of its data folder).
    if (app.installationRestauree()) {
      redemarrage = true;
      port = options.port;
    } else {
      port = servirJusquALaFin(app, options.mode, signaux);
    }
  } catch (const std::exception& e) {
    std::cerr << "[merovak] " << e.what() << std::endl;
    return 1;
  }
  if (redemarrage) relancer(executable, std::vector<std::string>(argv + 1, argv + argc), port, reglages.jeton);
  return 0;
}
