// The runtime manager against the fake `ollama` program: where it looks, what it starts and how,
// when it gives up, and how it installs a release archive.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <thread>

#include "app/core/erreurs.hpp"
#include "host/ollama/archive.hpp"
#include "host/ollama/processus.hpp"
#include "host/ollama/runtime.hpp"
#include "tests/support/faux_ollama.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::host::ollama {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs f and returns the message of the Erreur it throws, or a fixed text when it throws nothing,
// so a missing error shows up as a plain string mismatch. Exceptions of other types are not caught
// and fail the test.
std::string messageDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const Erreur& e) {
    return e.what();
  }
  return "(aucune erreur)";
}

// Creates the missing parent directories first. Binary mode keeps the bytes as given, and the
// temporary stream is closed when the statement ends, so the file can be read or hashed at once.
void ecrire(const fs::path& fichier, const std::string& contenu) {
  fs::create_directories(fichier.parent_path());
  std::ofstream(fichier, std::ios::binary) << contenu;
}

// A runtime directory holding the fake program as bin/ollama.
void placerRuntime(const fs::path& dossier, const std::optional<std::string>& version = std::nullopt) {
  fs::create_directories(dossier / "bin");
  // create_symlink throws if the link is already there, so a directory can be filled once per
  // test.
  fs::create_symlink(FAKE_OLLAMA_BIN, dossier / "bin" / "ollama");
  // Without a version the VERSION file is not created at all, which differs from a file holding
  // blanks.
  if (version) ecrire(dossier / "VERSION", *version);
}

// Signal 0 delivers nothing and just tests whether the process exists. A child that has died but
// was not waited for still exists, so a false result means it was also reaped.
bool vivant(pid_t pid) { return ::kill(pid, 0) == 0; }

// Serves a release archive behind a redirect, as release endpoints do, and counts the requests.
class ServeurPublication {
 public:
  // The routes are set before the thread starts listening. The first one accepts the release
  // v0.32.1 alone, so another path under /releases gets a 404.
  explicit ServeurPublication(std::string octets) : octets_(std::move(octets)) {
    serveur_.Get(R"(/releases/v0\.32\.1/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      // Counted on the first hop only: a download that follows the redirect adds one, not two.
      ++requetes;
      res.set_redirect("/objets/" + req.matches[1].str());
    });
    serveur_.Get(R"(/objets/ollama-linux-amd64\.tgz)",
                 [this](const httplib::Request&, httplib::Response& res) {
                   res.set_content(octets_, "application/octet-stream");
                 });
    // Binding before the thread starts makes the port known to url() as soon as the constructor
    // returns. The loop below then holds the constructor until the server is running.
    port_ = serveur_.bind_to_any_port("127.0.0.1");
    fil_ = std::thread([this] { serveur_.listen_after_bind(); });
    while (!serveur_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ServeurPublication() {
    // stop() makes listen_after_bind return; without it the join would wait forever.
    serveur_.stop();
    fil_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/releases"; }
  // Incremented on the server's threads and read by the test, hence atomic.
  std::atomic<int> requetes{0};

 private:
  std::string octets_;
  httplib::Server serveur_;
  std::thread fil_;
  int port_ = 0;
};

}  // namespace

// Gives each test its own directory, port and environment. Tests change config between calls, and
// runtime() builds a new manager each time, while etat carries the started child from one manager
// to the next.
class RuntimeTest : public ::testing::Test {
 protected:
  RuntimeTest() {
    config.port = test::portLibre();
    config.dossierDonnees = d / "donnees";
    config.dossierCache = d / "cache";
    config.dossierRessources = d / "ressources";
    // This empty directory comes first in PATH. A test that wants an ollama on the search path
    // puts a link in it; /usr/bin and /bin stay for tools such as tar.
    fs::create_directories(d / "bin-vide");
    config.environnement = {"PATH=" + (d / "bin-vide").string() + ":/usr/bin:/bin",
                            "FAKE_OLLAMA_TRACE=" + trace().string(), "FAKE_OLLAMA_MODELS=qwen2.5:7b"};
    // Long enough for the fake to start on a loaded machine; success never waits for it.
    config.delaiDemarrage = std::chrono::seconds(20);
  }
  // Stops a child left by a test that ended early. A destructor's body runs before the members are
  // destroyed, so the child is gone before d is.
  ~RuntimeTest() override { stop_runtime_child(etat); }

  fs::path trace() const { return d / "trace.json"; }
  pid_t lireTraceQuandPresente() const {
    // For a child whose start ended in an error, the trace may not be written yet when the test
    // gets here; this waits about ten seconds at most.
    for (int i = 0; i < 1000 && !fs::exists(trace()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return lireTrace()["pid"].get<pid_t>();
  }
  json lireTrace() const {
    std::ifstream in(trace());
    // With false as third argument, unreadable JSON gives a discarded value instead of an
    // exception.
    return json::parse(in, nullptr, false);
  }
  fs::path installe() const { return config.dossierDonnees / "ollama-runtime"; }
  // dossierRessources is optional; the constructor sets it, so it can be dereferenced here.
  fs::path embarque() const { return *config.dossierRessources / "ollama"; }
  // The callback appends each progress message to progres, where the installation tests read the
  // last one.
  RuntimeOllama runtime() {
    return RuntimeOllama(config, etat, [this](const json& p) { progres.push_back(p); });
  }

  test::DossierTemp d;
  ConfigurationRuntime config;
  OllamaProcess etat;
  std::vector<json> progres;
};

TEST_F(RuntimeTest, UnRuntimeQuiRepondDejaEstUtiliseSansRienDemarrerNiArreter) {
  test::FauxOllama autre;
  autre.demarrer(config.port);
  // The bundled runtime is present but must not be started. Its VERSION file still supplies the
  // reported version, with the surrounding blanks and newline trimmed.
  placerRuntime(embarque(), " v0.32.1\n");
  auto s = runtime().ensure_ollama_running();
  // The whole object is compared, so an added or missing field fails too.
  EXPECT_EQ(json(s), json({{"ready", true},
                           {"source", "already_running"},
                           {"version", "v0.32.1"},
                           {"modelsDir", (config.dossierDonnees / "ollama-models").string()},
                           {"host", "http://127.0.0.1:" + std::to_string(config.port)},
                           {"message", "Ollama déjà disponible sur ce poste."}}));
  // The fake writes this trace when it runs, so its absence shows that the bundled program was not
  // launched.
  EXPECT_FALSE(fs::exists(trace()));
  EXPECT_FALSE(etat.occupe());
  // Exit leaves a runtime the host did not start running.
  stop_runtime_child(etat);
  EXPECT_TRUE(portOuvert("127.0.0.1", config.port, std::chrono::milliseconds(400)));
}

TEST_F(RuntimeTest, LeRuntimeInstalleDemarreAvecSonDossierEnTeteDuPath) {
  placerRuntime(installe(), "v0.32.1");
  auto s = runtime().ensure_ollama_running();
  EXPECT_TRUE(s.ready);
  EXPECT_EQ(s.source, "installed");
  EXPECT_EQ(s.version, "v0.32.1");
  EXPECT_EQ(s.message, "Runtime Ollama démarré.");
  EXPECT_TRUE(etat.occupe());

  json t = lireTrace();
  EXPECT_EQ(t["argv"][1], "serve");
  // The child runs in the runtime's own directory.
  EXPECT_EQ(fs::path(t["cwd"].get<std::string>()), installe());
  // The runtime directory itself is put in front, not its bin subdirectory, and the configured
  // PATH follows unchanged.
  EXPECT_EQ(t["PATH"], installe().string() + ":" + (d / "bin-vide").string() + ":/usr/bin:/bin");
  EXPECT_EQ(t["OLLAMA_HOST"], "127.0.0.1:" + std::to_string(config.port));
  EXPECT_EQ(t["OLLAMA_MODELS"], (config.dossierDonnees / "ollama-models").string());

  // Exit stops the child the host started.
  pid_t pid = t["pid"];
  // The pid is read beforehand; after the stop, the process must be gone and reaped, and the port
  // closed.
  stop_runtime_child(etat);
  EXPECT_FALSE(vivant(pid));
  EXPECT_FALSE(portOuvert("127.0.0.1", config.port, std::chrono::milliseconds(400)));
}

TEST_F(RuntimeTest, LeRuntimeEmbarquePasseAvantLInstalle) {
  // The two VERSION texts differ, so the reported version shows which directory was chosen.
  placerRuntime(installe(), "v-installe");
  placerRuntime(embarque(), "v-embarque");
  auto s = runtime().ensure_ollama_running();
  EXPECT_EQ(s.source, "bundled");
  EXPECT_EQ(s.version, "v-embarque");
  EXPECT_EQ(fs::path(lireTrace()["cwd"].get<std::string>()), embarque());
}

TEST_F(RuntimeTest, UnRuntimeMuetEstArreteApresLeDelai) {
  // Here the delay is really waited out, so it is cut from 20 seconds to one. The added variable
  // makes the fake start without answering.
  config.delaiDemarrage = std::chrono::seconds(1);
  config.environnement.push_back("FAKE_OLLAMA_SILENT=1");
  placerRuntime(installe());
  EXPECT_EQ(messageDe([&] { runtime().ensure_ollama_running(); }),
            "Le runtime Ollama n’a pas répondu à temps.");
  EXPECT_FALSE(etat.occupe());
  // The trace proves that the child did start; it was then killed and reaped, not merely
  // forgotten.
  EXPECT_FALSE(vivant(lireTrace()["pid"].get<pid_t>()));
}

TEST_F(RuntimeTest, RuntimeDuPathSystemeOuIntrouvable) {
  // Nothing anywhere and no checked download: plain guidance, without the configuration's words.
  const std::string sansRien = messageDe([&] { runtime().ensure_ollama_running(); });
  // The first of three stages. Next a link appears on the search path and the program starts, and
  // finally the same program stays silent.
  EXPECT_EQ(sansRien, kMessageSansRuntime);
  for (const char* technique : {"empreinte", "configuration", ".json", "SHA"})
    EXPECT_EQ(sansRien.find(technique), std::string::npos) << technique;
  EXPECT_NE(sansRien.find("https://ollama.com/download"), std::string::npos);
  EXPECT_FALSE(etat.occupe());

  fs::create_symlink(FAKE_OLLAMA_BIN, d / "bin-vide" / "ollama");
  auto s = runtime().ensure_ollama_running();
  EXPECT_EQ(json(s)["source"], "path");
  // A program found through PATH has no VERSION file beside it to read, so the version is null.
  EXPECT_EQ(json(s)["version"], nullptr);
  EXPECT_EQ(s.message, "Ollama démarré depuis le PATH système.");
  // Without this stop, the next call would find a runtime answering on the port and report it
  // instead of starting the silent one.
  stop_runtime_child(etat);

  config.delaiDemarrage = std::chrono::milliseconds(600);
  config.environnement.push_back("FAKE_OLLAMA_SILENT=1");
  // rfind from position 0 can match only at the start of the text, so this is a prefix test. The
  // message differs from the one given for a silent installed runtime.
  EXPECT_EQ(messageDe([&] { runtime().ensure_ollama_running(); }).rfind("Ollama est installé sur ce poste mais", 0), 0u);
  EXPECT_FALSE(etat.occupe());
}

TEST_F(RuntimeTest, UnEmplacementCasseNEstPlusUtilise) {
  placerRuntime(installe());
  // The failure comes after the launch: the process exists but cannot be stored in etat, which is
  // why its pid has to be read from the trace.
  etat.marquerCasse();
  EXPECT_EQ(messageDe([&] { runtime().ensure_ollama_running(); }), "verrou Ollama");
  // The started child was not recorded: stop it here.
  pid_t pid = lireTraceQuandPresente();
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

TEST_F(RuntimeTest, InfoCreeLeDossierDesModelesEtNeDemarreRien) {
  // A VERSION file holding only blanks counts as no version, so the field is null.
  placerRuntime(installe(), "  \n");
  auto s = runtime().ollama_runtime_info();
  EXPECT_TRUE(fs::is_directory(config.dossierDonnees / "ollama-models"));
  EXPECT_EQ(json(s)["version"], nullptr);
  // An installed runtime that nobody has started is reported as stopped, and asking for the
  // information does not launch it.
  EXPECT_EQ(s.source, "stopped");
  EXPECT_EQ(s.message, "Ollama non démarré.");
  EXPECT_FALSE(fs::exists(trace()));

  test::FauxOllama autre;
  autre.demarrer(config.port);
  auto r = runtime().ollama_runtime_info();
  EXPECT_TRUE(r.ready);
  // The information call sees that something answers but does not know who started it;
  // ensure_ollama_running reports already_running in the same situation.
  EXPECT_EQ(r.source, "unknown");
  EXPECT_EQ(r.message, "Ollama répond.");
}

TEST_F(RuntimeTest, InstallationDejaFaiteOuEmbarquee) {
  // With a bundled runtime nothing is downloaded. ready is false because no program answers on the
  // port yet.
  placerRuntime(embarque(), "v-embarque");
  auto b = runtime().install_ollama_runtime();
  EXPECT_EQ(json(b), json({{"ready", false},
                           {"source", "bundled"},
                           {"version", "v-embarque"},
                           {"modelsDir", (config.dossierDonnees / "ollama-models").string()},
                           {"host", config.url()},
                           {"message", "Runtime embarqué disponible (pas de téléchargement)."}}));

  // An installed runtime is never upgraded, and its readiness comes from the probe.
  placerRuntime(installe(), "v0.1.0");
  test::FauxOllama autre;
  autre.demarrer(config.port);
  auto i = runtime().install_ollama_runtime();
  EXPECT_TRUE(i.ready);
  // Both runtimes are present here and the installed one is reported, the reverse of the order
  // used when starting.
  EXPECT_EQ(i.source, "installed");
  EXPECT_EQ(i.version, "v0.1.0");
  EXPECT_EQ(i.message, "Runtime Ollama déjà installé.");
}

// Adds archives made with the real tar and a way to plant one in the cache, so the installation
// runs its true checks and extraction.
class InstallationTest : public RuntimeTest {
 protected:
  // A release archive laid out as the Linux one: bin/ollama and lib/ollama/.
  std::string archive(bool avecExecutable = true) {
    fs::path racine = d / "contenu";
    // Clears what an earlier call left, so that archive(false) cannot pick up an old executable.
    fs::remove_all(racine);
    if (avecExecutable) ecrire(racine / "bin" / "ollama", "#!/bin/sh\n");
    ecrire(racine / "lib" / "ollama" / "libggml.so", "x");
    fs::path tgz = d / "fabrication.tgz";
    EXPECT_EQ(
        executer(
            {"tar", {"-czf", tgz.string(), "-C", racine.string(), "."}, config.environnement, std::nullopt}),
        0);
    std::ifstream in(tgz, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The manager looks for the archive here under its release name before downloading. A file
  // planted at this path stands for an earlier download.
  fs::path enCache() const { return config.dossierCache / "ollama-linux-amd64.tgz"; }
};

TEST_F(InstallationTest, TelechargeVerifieDecompresseEtMarqueLaVersion) {
  std::string octets = archive();
  // empreinteSha256 works on a file, so the served bytes are also written out to obtain the
  // expected digest.
  ecrire(d / "reference", octets);
  ServeurPublication publication(octets);
  config.urlPublication = publication.url();
  config.empreinteArchive = empreinteSha256(d / "reference");
  auto s = runtime().install_ollama_runtime();
  // ready stays false: installing does not start the runtime.
  EXPECT_EQ(json(s), json({{"ready", false},
                           {"source", "installed"},
                           {"version", "v0.32.1"},
                           {"modelsDir", (config.dossierDonnees / "ollama-models").string()},
                           {"host", config.url()},
                           {"message", "Runtime Ollama installé."}}));
  EXPECT_TRUE(fs::exists(installe() / "bin" / "ollama"));
  EXPECT_TRUE(fs::exists(installe() / "lib" / "ollama" / "libggml.so"));
  std::ifstream version(installe() / "VERSION");
  // The file holds exactly the release name, without a final newline.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(version), {}), "v0.32.1");
  EXPECT_TRUE(fs::exists(enCache()));  // kept for later installations
  // back() on an empty vector is undefined, hence the ASSERT.
  ASSERT_FALSE(progres.empty());
  EXPECT_EQ(progres.back()["tache"], "runtime-ollama");
  EXPECT_EQ(progres.back()["percent"], 100);
  EXPECT_EQ(progres.back()["completed"], octets.size());
  // The second call stops at the installed runtime, so the request count stays at one.
  EXPECT_EQ(runtime().install_ollama_runtime().message, "Runtime Ollama déjà installé.");
  EXPECT_EQ(publication.requetes, 1);
}

// The order of a first run: what already answers, then what is installed, then the search path's,
// and the checked download last, started at once.
TEST_F(InstallationTest, LeDemarrageNInstalleQuEnDernierRecours) {
  // The release archive's program is the stand-in itself.
  fs::path racine = d / "contenu";
  fs::create_directories(racine / "bin");
  // A real copy is needed: tar would store a symbolic link as a link, not the program it points
  // to.
  fs::copy_file(FAKE_OLLAMA_BIN, racine / "bin" / "ollama");
  ASSERT_EQ(executer({"tar", {"-czf", (d / "r.tgz").string(), "-C", racine.string(), "."}, config.environnement,
                      std::nullopt}),
            0);
  std::ifstream in(d / "r.tgz", std::ios::binary);
  ServeurPublication publication(std::string(std::istreambuf_iterator<char>(in), {}));
  config.urlPublication = publication.url();
  config.empreinteArchive = empreinteSha256(d / "r.tgz");

  {
    // The inner block ends this runtime's life, so that the port is free again for the next stage.
    test::FauxOllama autre;
    autre.demarrer(config.port);
    EXPECT_EQ(runtime().ensure_ollama_running().source, "already_running");
  }
  fs::create_symlink(FAKE_OLLAMA_BIN, d / "bin-vide" / "ollama");
  EXPECT_EQ(runtime().ensure_ollama_running().source, "path");
  stop_runtime_child(etat);
  // Neither a runtime that answers nor one on the search path causes a download.
  EXPECT_EQ(publication.requetes, 0);

  // With the link removed and nothing installed or bundled, the download is the one source left.
  fs::remove(d / "bin-vide" / "ollama");
  auto s = runtime().ensure_ollama_running();
  EXPECT_TRUE(s.ready);
  EXPECT_EQ(s.source, "installed");
  EXPECT_EQ(s.version, "v0.32.1");
  EXPECT_EQ(publication.requetes, 1);
  EXPECT_TRUE(etat.occupe());
}

TEST_F(InstallationTest, UneArchiveEnCacheAvecUneMauvaiseEmpreinteEstSupprimeeEtRefusee) {
  std::string octets = archive();
  ecrire(d / "reference", octets);
  ServeurPublication publication(octets);
  config.urlPublication = publication.url();
  config.empreinteArchive = empreinteSha256(d / "reference");
  // Half of the archive cannot have the digest of the whole, so the check fails on the cached
  // file.
  ecrire(enCache(), octets.substr(0, octets.size() / 2));  // left by an interrupted download

  std::string message = messageDe([&] { runtime().install_ollama_runtime(); });
  EXPECT_EQ(message.rfind("Téléchargement Ollama échoué : ", 0), 0u) << message;
  // The bad file has to go, otherwise the next attempt would meet it again and fail in the same
  // way.
  EXPECT_FALSE(fs::exists(enCache()));
  EXPECT_FALSE(fs::exists(installe()));
  // The refusal ends this call; it does not fall back to a download by itself.
  EXPECT_EQ(publication.requetes, 0);

  // The next installation downloads it again.
  EXPECT_EQ(runtime().install_ollama_runtime().message, "Runtime Ollama installé.");
  EXPECT_EQ(publication.requetes, 1);
}

TEST_F(InstallationTest, RefusSansEmpreinteEtEchecsDeTelechargement) {
  ServeurPublication publication(archive());
  config.urlPublication = publication.url();
  // Without a configured digest the archive could not be checked, so the refusal comes before any
  // request is sent.
  EXPECT_EQ(messageDe([&] { runtime().install_ollama_runtime(); }), kMessageSansRuntime);
  EXPECT_EQ(publication.requetes, 0);

  // 64 characters is the length of a SHA-256 digest in hexadecimal. Its value plays no part, as
  // the downloads below fail before there is an archive to compare.
  config.empreinteArchive = std::string(64, 'a');
  config.urlPublication = publication.url() + "/absent";
  std::string introuvable = messageDe([&] { runtime().install_ollama_runtime(); });
  EXPECT_EQ(introuvable.rfind("Téléchargement Ollama échoué : ", 0), 0u) << introuvable;
  EXPECT_NE(introuvable.find("404"), std::string::npos) << introuvable;
  // The body of the 404 answer must not remain in the cache as if it were an archive.
  EXPECT_FALSE(fs::exists(enCache()));

  // Nothing listens on this port, so the connection itself fails, under the same message prefix as
  // the 404.
  config.urlPublication = "http://127.0.0.1:" + std::to_string(test::portLibre());
  EXPECT_EQ(
      messageDe([&] { runtime().install_ollama_runtime(); }).rfind("Téléchargement Ollama échoué : ", 0), 0u);

  // A regular file stands where a parent directory is needed, so creating the cache directory
  // fails whatever the user's rights.
  ecrire(d / "fichier", "");
  config.dossierCache = d / "fichier" / "cache";
  EXPECT_EQ(messageDe([&] { runtime().install_ollama_runtime(); }).rfind("mkdir cache : ", 0), 0u);
}

TEST_F(InstallationTest, ArchiveSansExecutable) {
  std::string octets = archive(false);
  // The archive is already in the cache with its own digest configured, so the test needs no
  // server and reaches the extraction directly.
  ecrire(enCache(), octets);
  config.empreinteArchive = empreinteSha256(enCache());
  EXPECT_EQ(messageDe([&] { runtime().install_ollama_runtime(); }),
            "Binaire ollama introuvable après extraction.");
}

TEST_F(InstallationTest, UneExtractionInterrompueNeLaissePasDeRuntimeInstalle) {
  // bin/ollama comes first in the archive, then incompressible bytes cut short: tar writes the
  // executable, then fails.
  fs::path racine = d / "contenu";
  ecrire(racine / "bin" / "ollama", "#!/bin/sh\n");
  std::string hasard(256 * 1024, '\0');
  std::uint32_t x = 12345;
  // A generator with a fixed seed: the bytes are the same on each run. Unsigned arithmetic wraps
  // modulo 2^32, and the shift keeps the top eight bits of each state.
  for (char& c : hasard) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
  ecrire(racine / "lib" / "ollama" / "libggml.so", hasard);
  fs::path tgz = d / "fabrication.tgz";
  // Naming bin and then lib, instead of ".", is what fixes their order in the archive.
  ASSERT_EQ(executer({"tar", {"-czf", tgz.string(), "-C", racine.string(), "bin", "lib"}, config.environnement,
                      std::nullopt}),
            0);
  std::ifstream in(tgz, std::ios::binary);
  std::string octets(std::istreambuf_iterator<char>(in), {});
  // The library's 256 KiB hardly shrink, so removing the last 64 KiB cuts inside it, well after
  // bin/ollama.
  ecrire(enCache(), octets.substr(0, octets.size() - 64 * 1024));
  // The digest is taken from the shortened file, so the check passes and the failure comes from
  // tar.
  config.empreinteArchive = empreinteSha256(enCache());

  EXPECT_EQ(messageDe([&] { runtime().install_ollama_runtime(); }), "Extraction archive Ollama échouée.");
  // The executable was written before tar failed, yet neither the final directory nor the partial
  // one may remain: a leftover would pass for an installed runtime.
  EXPECT_FALSE(fs::exists(installe()));
  EXPECT_FALSE(runtime().locate_runtime_dir());
  EXPECT_FALSE(fs::exists(config.dossierDonnees / "ollama-runtime.partiel"));
  // A second attempt must fail as well, not report the runtime as already installed.
  EXPECT_NE(messageDe([&] { runtime().install_ollama_runtime(); }), "(aucune erreur)");
}

TEST(Archive, CommandeDExtractionSelonLaFinDuNom) {
  const fs::path dest = "/d/ollama-runtime";
  using V = std::vector<std::string>;
  // The command is only built, so these paths need not exist. Upper-case endings are recognised
  // too, and the quote in l'archive is doubled because that is how a single-quoted PowerShell
  // string holds one.
  const std::vector<std::pair<std::string, V>> cas = {
      {"/c/ollama-linux-amd64.tgz", {"tar", "-xzf", "/c/ollama-linux-amd64.tgz", "-C", "/d/ollama-runtime"}},
      {"/c/RUNTIME.TAR.GZ", {"tar", "-xzf", "/c/RUNTIME.TAR.GZ", "-C", "/d/ollama-runtime"}},
      {"/c/ollama.tar.zst", {"tar", "--zstd", "-xf", "/c/ollama.tar.zst", "-C", "/d/ollama-runtime"}},
      {"/c/ollama.tar", {"tar", "-xf", "/c/ollama.tar", "-C", "/d/ollama-runtime"}},
      {"/c/l'archive.ZIP",
       {"powershell", "-NoProfile", "-Command",
        "Expand-Archive -LiteralPath '/c/l''archive.ZIP' -DestinationPath '/d/ollama-runtime' -Force"}},
  };
  for (const auto& [archive, attendu] : cas) EXPECT_EQ(commandeExtraction(archive, dest), attendu) << archive;
}

TEST(Archive, ExtractionEtSesEchecs) {
  test::DossierTemp d;
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  ecrire(d / "src" / "bin" / "ollama", "x");
  ASSERT_EQ(
      executer(
          {"tar", {"-czf", (d / "R.TAR.GZ").string(), "-C", (d / "src").string(), "."}, env, std::nullopt}),
      0);
  // Neither sortie nor runtime exists yet; the extraction creates both.
  extract_archive(d / "R.TAR.GZ", d / "sortie" / "runtime", env);
  EXPECT_TRUE(fs::exists(d / "sortie" / "runtime" / "bin" / "ollama"));

  ecrire(d / "casse.tgz", "pas une archive");
  EXPECT_EQ(messageDe([&] { extract_archive(d / "casse.tgz", d / "x", env); }),
            "Extraction archive Ollama échouée.");
  fs::create_directories(d / "vide");
  // The program is looked up in the PATH passed in, which holds just an empty directory, so the
  // failure is the launch of tar and not its exit status.
  EXPECT_EQ(messageDe([&] { extract_archive(d / "R.TAR.GZ", d / "y", {"PATH=" + (d / "vide").string()}); }),
            "tar : No such file or directory");
  // The destination lies beneath a regular file, so the directory cannot be created and the
  // archive's bad content is not reached.
  EXPECT_EQ(messageDe([&] {
              extract_archive(d / "casse.tgz", d / "casse.tgz" / "sous", env);
            }).rfind("mkdir runtime : ", 0),
            0u);
}

TEST(Archive, EmpreinteSha256) {
  test::DossierTemp d;
  ecrire(d / "abc", "abc");
  // The well-known SHA-256 test value for the three bytes abc, in lower-case hexadecimal.
  EXPECT_EQ(empreinteSha256(d / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace merovak::host::ollama
