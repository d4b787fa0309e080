// merovak: the desktop window, the host without a window (--headless) or the web mode (serve).
#include <signal.h>

#include <cstdlib>
#include <iostream>

#include "app/core/erreurs.hpp"
#include "host/application.hpp"
#include "host/options.hpp"
#ifdef MEROVAK_AVEC_FENETRE
#include "host/fenetre.hpp"
#endif

using namespace merovak;
using namespace merovak::host;

int main(int argc, char** argv) {
  Options options;
  try {
    options = lireOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const Erreur& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  if (options.aide) {
    std::cout << texteAide();
    return 0;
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

  ReglagesApplication reglages;
  reglages.mode = options.mode;
  reglages.port = options.port;
  reglages.dossierDonnees = dossierDonnees(options);
  reglages.dossierCache = dossierCache();
  const char* jetonEnv = std::getenv("MEROVAK_TOKEN");
  reglages.jeton = options.jeton ? *options.jeton : (jetonEnv && *jetonEnv) ? jetonEnv : nouveauJeton();

  try {
    Application app(reglages);
    app.demarrer();
    std::cout << app.pont().urlSession() << std::endl;
#ifdef MEROVAK_AVEC_FENETRE
    if (options.mode == Mode::Bureau) {
      pthread_sigmask(SIG_UNBLOCK, &signaux, nullptr);
      executerFenetre(app, app.pont().urlSession());
      app.arreter();
      return 0;
    }
#endif
    int signal = 0;
    sigwait(&signaux, &signal);
    app.arreter();
  } catch (const std::exception& e) {
    std::cerr << "[merovak] " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
