// The executable as a user starts it, and the exit path that stops the runtime child.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "app/core/erreurs.hpp"
#include "tests/host/hote_test_support.hpp"

extern char** environ;

namespace merovak::test {

namespace {

// A started child with the read ends of its stdout and stderr. It has no destructor: whoever calls
// lancer waits for the pid and closes the streams.
struct Processus {
  pid_t pid = -1;
  FILE* sortie = nullptr;
  FILE* erreurs = nullptr;
};

// Starts the executable with both outputs sent into pipes. args is taken by value because the
// program name is inserted at its front and argv then points into its strings, which must live
// until posix_spawn returns.
Processus lancer(std::vector<std::string> args, const std::vector<std::string>& envEnPlus = {}) {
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
  // Pointers are taken after the insertion, which may move the strings. The environment below
  // follows the same order.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Without a display the default mode must fall back to the headless host.
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/tmp"};
  // The child receives this list alone and inherits nothing from the test's environment, so a
  // display variable set there does not reach it.
  env.insert(env.end(), envEnPlus.begin(), envEnPlus.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  Processus p;
  EXPECT_EQ(posix_spawn(&p.pid, MEROVAK_BIN, &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copies of the write ends. While they stay open, reading the pipe
  // never reaches its end, even after the child has exited.
  close(out[1]);
  close(err[1]);
  p.sortie = fdopen(out[0], "r");
  p.erreurs = fdopen(err[0], "r");
  return p;
}

// Waits until a full line arrives or the pipe closes; an empty string means that nothing more
// came. A line over 4095 characters would come back in pieces.
std::string ligne(FILE* f) {
  char tampon[4096];
  if (!fgets(tampon, sizeof tampon, f)) return {};
  std::string s = tampon;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Returns once the child has closed its end, so it suits processes that exit by themselves, not a
// running host.
std::string tout(FILE* f) {
  std::string s;
  char tampon[4096];
  size_t n;
  while ((n = fread(tampon, 1, sizeof tampon, f)) > 0) s.append(tampon, n);
  return s;
}

// Follows the shell's convention for signals: a child killed by SIGKILL (9) gives 137. It also
// reaps the child, so it is called once per pid.
int attendreFin(pid_t pid) {
  int statut = 0;
  waitpid(pid, &statut, 0);
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
}

// waitpid returns 0 only while a child of this process is still running. A false answer may have
// reaped the child just then, and its exit status is gone.
bool vivant(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

}  // namespace

TEST(Executable, AdresseSurLaPremiereLignePuisRefusDUnSecondHote) {
  DossierTemp d;
  auto premier = lancer({"--port", "0", "--data-dir", d.chemin().string(), "--token", kJeton});
  // Port 0 lets the system choose, so the real port is known only from this line. Reading it also
  // waits until the first host is up, before the second one tries the same directory.
  std::string url = ligne(premier.sortie);
  EXPECT_TRUE(url.rfind("http://127.0.0.1:", 0) == 0) << url;
  EXPECT_NE(url.find(std::string("/auth?token=") + kJeton), std::string::npos) << url;
  EXPECT_NE(ligne(premier.erreurs).find("continue sans fenêtre"), std::string::npos);

  auto second = lancer({"--headless", "--port", "0", "--data-dir", d.chemin().string()});
  EXPECT_EQ(attendreFin(second.pid), 1);
  EXPECT_NE(tout(second.erreurs).find("déjà ouvert"), std::string::npos);

  kill(premier.pid, SIGTERM);
  // Exit code 0 and not 143 (128 + 15) shows that the host handled SIGTERM and left by its normal
  // path.
  EXPECT_EQ(attendreFin(premier.pid), 0);
  fclose(premier.sortie);
  fclose(premier.erreurs);
  fclose(second.sortie);
  fclose(second.erreurs);
}

TEST(Executable, AideEtOptionsInconnues) {
  auto aide = lancer({"--help"});
  // Reads before waiting: a child whose help text filled the pipe could not exit until someone
  // emptied it.
  std::string texte = tout(aide.sortie);
  EXPECT_EQ(attendreFin(aide.pid), 0);
  for (const char* attendu : {"--headless", "serve", "--port", "--data-dir", "--token"})
    EXPECT_NE(texte.find(attendu), std::string::npos) << attendu;
  auto mauvais = lancer({"--pas-une-option"});
  // Code 2 marks a bad command line, as opposed to the 1 of a host that could not open its
  // directory.
  EXPECT_EQ(attendreFin(mauvais.pid), 2);
  EXPECT_NE(tout(mauvais.erreurs).find("Option inconnue : --pas-une-option"), std::string::npos);
}

// A host process on a data directory, and commands to it.
class HoteProcessus {
 public:
  explicit HoteProcessus(const std::filesystem::path& donnees, const std::vector<std::string>& env = {})
      : p_(lancer({"--headless", "--port", "0", "--data-dir", donnees.string(), "--token", kJeton}, env)) {
    std::string url = ligne(p_.sortie);
    // stoi stops at the first character that is not a digit, so "41234/auth?token=..." gives
    // 41234.
    port_ = std::stoi(url.substr(std::string("http://127.0.0.1:").size()));
  }
  ~HoteProcessus() {
    // The test may have ended and reaped the process already. Its pid could then belong to another
    // process and must not be signalled.
    if (vivant(p_.pid)) {
      kill(p_.pid, SIGTERM);
      attendreFin(p_.pid);
    }
    fclose(p_.sortie);
    fclose(p_.erreurs);
  }
  // Gives no value when the connection fails or the status is not 200, which is what callers test
  // with ASSERT_TRUE. A client is created per call, so a second thread can use the method too.
  std::optional<nlohmann::json> commande(const std::string& nom, const nlohmann::json& args = nlohmann::json::object()) {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(120);
    auto r = c.Post(("/api/" + nom).c_str(), {{"Authorization", std::string("Bearer ") + kJeton}, {"X-Merovak", "1"}},
                    args.dump(), "application/json");
    if (!r || r->status != 200) return std::nullopt;
    return nlohmann::json::parse(r->body)["result"];
  }
  // Returns the body as text, because the backup is a file and not a JSON result.
  std::string telecharger(const std::string& nom) {
    httplib::Client c("127.0.0.1", port_);
    auto r = c.Post(("/api/" + nom).c_str(), {{"Authorization", std::string("Bearer ") + kJeton}, {"X-Merovak", "1"}},
                    "{}", "application/json");
    return r ? r->body : std::string();
  }
  // A failed call counts as 0 materials. The restore test accepts 1 or 4001, so such a failure
  // cannot pass for a good state.
  std::size_t materiaux() { return commande("repo/materiaux/list").value_or(nlohmann::json::array()).size(); }
  // SIGKILL leaves the host no chance to tidy up, like a power cut for the process. Waiting for it
  // ensures it is gone before another host opens the directory.
  void tuer() {
    kill(p_.pid, SIGKILL);
    attendreFin(p_.pid);
  }
  pid_t pid() const { return p_.pid; }

 private:
  Processus p_;
  int port_ = 0;
};

TEST(Executable, UneRestaurationInterrompueLaisseLAncienneOuLaNouvelleBase) {
  DossierTemp d;
  std::string petite, grande;
  std::chrono::milliseconds duree{};
  {
    HoteProcessus h(d.chemin());
    ASSERT_TRUE(h.commande("repo/materiaux/upsert", {{"materiau", {{"nom", "Seul"}}}}));
    // petite holds one material and grande, taken after the bulk insert, 4001. The count alone
    // then tells which base is in place.
    petite = h.telecharger("backup/telechargerBackupLocal");
    nlohmann::json lot = nlohmann::json::array();
    for (int i = 0; i < 4000; ++i)
      lot.push_back({{"nom", "Matériau " + std::to_string(i)}, {"unite", "u"}, {"prix_achat_ht", i * 0.5}});
    ASSERT_TRUE(h.commande("repo/materiaux/bulkUpsert", {{"materiaux", lot}}));
    grande = h.telecharger("backup/telechargerBackupLocal");
    // Times one complete restore on this machine, so that the kill points below fit its speed.
    const auto debut = std::chrono::steady_clock::now();
    ASSERT_TRUE(h.commande("backup/restaurerDepuisTurtle", {{"texte", grande}}));
    duree = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - debut);
    ASSERT_TRUE(h.commande("backup/restaurerDepuisTurtle", {{"texte", petite}}));
    ASSERT_EQ(h.materiaux(), 1u);
  }
  std::mt19937 alea(20261215);
  // Round i kills at (i + u) × duree / 20, with u between 0 and 1. For a restore of 400 ms, round
  // 5 with u = 0.5 kills at 110 ms. The fixed seed repeats the same jitter on each run.
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE("restauration " + std::to_string(i));
    // Kill points spread over the whole restore, jittered.
    const auto pause = std::chrono::milliseconds(
        static_cast<long>((i + std::uniform_real_distribution<double>(0, 1)(alea)) * duree.count() / 20));
    {
      HoteProcessus h(d.chemin());
      // The restore runs on its own thread so that this one can kill the host midway. Its result
      // is ignored, as the cut connection may give none, and the thread is joined before h goes
      // away.
      std::thread envoi([&] { h.commande("backup/restaurerDepuisTurtle", {{"texte", grande}}); });
      std::this_thread::sleep_for(pause);
      h.tuer();
      envoi.join();
    }
    HoteProcessus h(d.chemin());
    const auto n = h.materiaux();
    // Any other count would mean that a partly written restore had been kept.
    EXPECT_TRUE(n == 1u || n == 4001u) << n << " matériaux après un arrêt à " << pause.count() << " ms";
    // Goes back to the small base, or the next round would start from 4001 and could not tell the
    // old base from the new.
    if (n == 4001u) {
      ASSERT_TRUE(h.commande("backup/restaurerDepuisTurtle", {{"texte", petite}}));
    }
  }
}

TEST(Sortie, ArreteLEnfantLanceParLHoteSeulement) {
  pid_t enfant = fork();
  if (enfant == 0) {
    execl("/bin/sleep", "sleep", "60", nullptr);
    // _exit, and not exit, so that a child whose execl failed does not run the test program's own
    // exit handlers.
    _exit(127);
  }
  pid_t etranger = fork();
  if (etranger == 0) {
    execl("/bin/sleep", "sleep", "60", nullptr);
    _exit(127);
  }
  {
    HoteTest h;
    // Hands over the pid as if the host had started it. etranger is never handed over, which is
    // the difference the test relies on.
    h.app->ollama().placer(enfant);
    // Must reap as well as stop: kill with signal 0 still succeeds on a zombie, so the -1 expected
    // below needs both.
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
  // Once the object is marked this way, stop_runtime_child has to leave the process alone even
  // though it was placed there.
  casse.marquerCasse();
  host::stop_runtime_child(casse);
  EXPECT_TRUE(vivant(garde));
  kill(garde, SIGKILL);
  attendreFin(garde);
}

// A chat the runtime holds for 40 s and the runtime child itself must not hold the exit: both end
// within 5 s of the stop signal.
TEST(Sortie, UnSignalDArretCoupeLesAppelsIaEtArreteLeRuntime) {
  namespace fs = std::filesystem;
  DossierTemp d;
  fs::create_directories(d.chemin() / "ressources" / "ollama" / "bin");
  fs::create_symlink(FAKE_OLLAMA_BIN, d.chemin() / "ressources" / "ollama" / "bin" / "ollama");
  const fs::path marque = d.chemin() / "chat-recu", trace = d.chemin() / "trace.json";
  const int portIa = portLibre();
  HoteProcessus hote(d.chemin() / "donnees",
                     {"MEROVAK_OLLAMA_HOST=127.0.0.1:" + std::to_string(portIa),
                      "MEROVAK_RESOURCE_DIR=" + (d.chemin() / "ressources").string(), "FAKE_OLLAMA_MODELS=qwen2.5:7b",
                      "FAKE_OLLAMA_HOLD_CHAT=40", "FAKE_OLLAMA_CHAT_MARK=" + marque.string(),
                      "FAKE_OLLAMA_TRACE=" + trace.string()});
  auto statut = hote.commande("native/ensure_ollama_running");
  ASSERT_TRUE(statut);
  EXPECT_EQ((*statut)["source"], "bundled");
  std::ifstream in(trace);
  // The runtime is the host's child, not the test's, so waitpid cannot follow it. Its pid comes
  // from the trace file it writes.
  const pid_t runtime = nlohmann::json::parse(in)["pid"].get<pid_t>();

  std::thread analyse([&hote] { hote.commande("ai/analyserChantier", {{"description", "Peindre le séjour"}}); });
  // Waits up to 10 s (1000 × 10 ms) for the runtime to note that the chat arrived. A signal sent
  // earlier would only test the exit of an idle host.
  for (int i = 0; i < 1000 && !fs::exists(marque); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(marque)) << "la demande n'est pas arrivée au moteur";

  const auto debut = std::chrono::steady_clock::now();
  kill(hote.pid(), SIGTERM);
  EXPECT_EQ(attendreFin(hote.pid()), 0);
  const auto duree = std::chrono::steady_clock::now() - debut;
  EXPECT_LT(duree, std::chrono::seconds(5)) << std::chrono::duration_cast<std::chrono::milliseconds>(duree).count()
                                            << " ms";
  EXPECT_EQ(kill(runtime, 0), -1) << "le runtime lancé par l'hôte tourne encore";
  // The thread uses hote by reference, so it must finish before hote is destroyed.
  analyse.join();
}

TEST(Demarrage, UnSecondHoteSurLeMemeDossierEstRefuse) {
  HoteTest h;
  // The copied settings name the same data directory, so the refusal must also work between two
  // hosts inside one process.
  host::ReglagesApplication r = h.app->reglages();
  try {
    host::Application autre(r);
    FAIL() << "un second hôte a démarré";
  } catch (const merovak::Erreur& e) {
    EXPECT_NE(std::string(e.what()).find("déjà ouvert"), std::string::npos);
  }
}

}  // namespace merovak::test
