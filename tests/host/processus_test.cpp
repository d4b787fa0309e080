// The executable as a user starts it, and the exit path that stops the runtime child.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/core/erreurs.hpp"
#include "tests/host/hote_test_support.hpp"

extern char** environ;

namespace merovak::test {

namespace {

struct Processus {
  pid_t pid = -1;
  FILE* sortie = nullptr;
  FILE* erreurs = nullptr;
};

Processus lancer(std::vector<std::string> args) {
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  args.insert(args.begin(), MEROVAK_BIN);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Without a display the default mode must fall back to the headless host.
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/tmp"};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  Processus p;
  EXPECT_EQ(posix_spawn(&p.pid, MEROVAK_BIN, &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  p.sortie = fdopen(out[0], "r");
  p.erreurs = fdopen(err[0], "r");
  return p;
}

std::string ligne(FILE* f) {
  char tampon[4096];
  if (!fgets(tampon, sizeof tampon, f)) return {};
  std::string s = tampon;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

std::string tout(FILE* f) {
  std::string s;
  char tampon[4096];
  size_t n;
  while ((n = fread(tampon, 1, sizeof tampon, f)) > 0) s.append(tampon, n);
  return s;
}

int attendreFin(pid_t pid) {
  int statut = 0;
  waitpid(pid, &statut, 0);
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
}

bool vivant(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

}  // namespace

TEST(Executable, AdresseSurLaPremiereLignePuisRefusDUnSecondHote) {
  DossierTemp d;
  auto premier = lancer({"--port", "0", "--data-dir", d.chemin().string(), "--token", kJeton});
  std::string url = ligne(premier.sortie);
  EXPECT_TRUE(url.rfind("http://127.0.0.1:", 0) == 0) << url;
  EXPECT_NE(url.find(std::string("/auth?token=") + kJeton), std::string::npos) << url;
  EXPECT_NE(ligne(premier.erreurs).find("Aucun affichage disponible"), std::string::npos);

  auto second = lancer({"--headless", "--port", "0", "--data-dir", d.chemin().string()});
  EXPECT_EQ(attendreFin(second.pid), 1);
  EXPECT_NE(tout(second.erreurs).find("déjà ouvert"), std::string::npos);

  kill(premier.pid, SIGTERM);
  EXPECT_EQ(attendreFin(premier.pid), 0);
  fclose(premier.sortie);
  fclose(premier.erreurs);
  fclose(second.sortie);
  fclose(second.erreurs);
}

TEST(Executable, AideEtOptionsInconnues) {
  auto aide = lancer({"--help"});
  std::string texte = tout(aide.sortie);
  EXPECT_EQ(attendreFin(aide.pid), 0);
  for (const char* attendu : {"--headless", "serve", "--port", "--data-dir", "--token"})
    EXPECT_NE(texte.find(attendu), std::string::npos) << attendu;
  auto mauvais = lancer({"--pas-une-option"});
  EXPECT_EQ(attendreFin(mauvais.pid), 2);
  EXPECT_NE(tout(mauvais.erreurs).find("Option inconnue : --pas-une-option"), std::string::npos);
}

TEST(Sortie, ArreteLEnfantLanceParLHoteSeulement) {
  pid_t enfant = fork();
  if (enfant == 0) {
    execl("/bin/sleep", "sleep", "60", nullptr);
    _exit(127);
  }
  pid_t etranger = fork();
  if (etranger == 0) {
    execl("/bin/sleep", "sleep", "60", nullptr);
    _exit(127);
  }
  {
    HoteTest h;
    h.app->ollama().placer(enfant);
    h.app->arreter();
    EXPECT_FALSE(h.app->ollama().occupe());
  }
  // The host's child was reaped by the exit path; the one it did not start keeps running.
  EXPECT_EQ(kill(enfant, 0), -1);
  EXPECT_TRUE(vivant(etranger));
  kill(etranger, SIGKILL);
  attendreFin(etranger);

  host::OllamaProcess casse;
  pid_t garde = fork();
  if (garde == 0) {
    execl("/bin/sleep", "sleep", "60", nullptr);
    _exit(127);
  }
  casse.placer(garde);
  casse.marquerCasse();
  host::stop_runtime_child(casse);
  EXPECT_TRUE(vivant(garde));
  kill(garde, SIGKILL);
  attendreFin(garde);
}

TEST(Demarrage, UnSecondHoteSurLeMemeDossierEstRefuse) {
  HoteTest h;
  host::ReglagesApplication r = h.app->reglages();
  try {
    host::Application autre(r);
    FAIL() << "un second hôte a démarré";
  } catch (const merovak::Erreur& e) {
    EXPECT_NE(std::string(e.what()).find("déjà ouvert"), std::string::npos);
  }
}

}  // namespace merovak::test
