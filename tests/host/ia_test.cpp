// The AI commands and the native runtime commands through the bridge.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "tests/host/hote_test_support.hpp"
#include "tests/support/faux_ollama.hpp"

namespace merovak::test {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The `data` of every `progress` frame queued for a page.
std::vector<json> progres(host::Evenements& evenements,
                          const std::shared_ptr<host::Evenements::Abonne>& page) {
  // Cuts the raw event text into frames by searching for the progress header, so other kinds of
  // events are skipped.
  std::vector<json> r;
  // With a wait of zero it takes what is already queued, so call it once the command has answered.
  // An empty queue gives an empty list.
  auto trames = evenements.attendre(page, std::chrono::milliseconds(0)).value_or("");
  for (size_t pos = 0; (pos = trames.find("event: progress\ndata: ", pos)) != std::string::npos;) {
    // 22 is the length of the marker searched for: 15 for the event line, 1 for the line break, 6
    // for the data prefix. Change both together.
    pos += 22;
    // The JSON runs to the end of its line. The next search starts from the beginning of this data
    // and so finds the following frame.
    r.push_back(json::parse(trames.substr(pos, trames.find('\n', pos) - pos)));
  }
  return r;
}

// Throws when the body has no error text, which fails the test instead of comparing an empty
// message.
std::string message(const json& corps) { return corps["error"]["message"].get<std::string>(); }

}  // namespace

TEST(CommandesNatives, DemarrentLeRuntimeEmbarqueQueLaSortieArrete) {
  // Declared outside the lambda because the path depends on the data directory, known once the
  // settings are built, and is read again after the start.
  fs::path trace;
  HoteTest h(host::Mode::SansFenetre, {}, [&](host::ReglagesApplication& r) {
    // HoteTest fills in the resource folder before it calls this lambda, so the optional can be
    // dereferenced. The host looks for its bundled program in ollama/bin below it.
    fs::path dossier = *r.runtime.dossierRessources / "ollama" / "bin";
    fs::create_directories(dossier);
    fs::create_symlink(FAKE_OLLAMA_BIN, dossier / "ollama");
    trace = r.dossierDonnees / "trace.json";
    // Appended, not assigned, so the restricted PATH set by HoteTest stays in place.
    r.runtime.environnement.push_back("FAKE_OLLAMA_TRACE=" + trace.string());
    r.runtime.delaiDemarrage = std::chrono::seconds(20);
  });
  auto [statut, corps] = h.commande("native/ensure_ollama_running");
  ASSERT_EQ(statut, 200) << corps;
  // The first call starts the bundled program; the same call repeated below finds it answering and
  // reports already_running.
  EXPECT_EQ(corps["result"]["source"], "bundled");
  EXPECT_EQ(corps["result"]["ready"], true);
  EXPECT_EQ(h.commande("native/ollama_runtime_info").second["result"]["message"], "Ollama répond.");
  EXPECT_EQ(h.commande("native/ensure_ollama_running").second["result"]["source"], "already_running");

  // The fake program writes its process id to this file. It is read before the stop so that the
  // right process can be looked for afterwards.
  std::ifstream in(trace);
  pid_t pid = json::parse(in)["pid"];
  h.app->arreter();
  // Signal 0 sends nothing and just tests that the process exists. A child that has ended but was
  // not waited for still counts as existing, so the stop must also collect it.
  EXPECT_NE(::kill(pid, 0), 0);
}

TEST(CommandesNatives, AbsentesEnModeWeb) {
  HoteTest h(host::Mode::Web);
  for (const char* nom :
       {"native/ensure_ollama_running", "native/ollama_runtime_info", "native/install_ollama_runtime"}) {
    auto [statut, corps] = h.commande(nom);
    EXPECT_EQ(statut, 404) << nom;
    EXPECT_EQ(message(corps), "Commande indisponible hors de l'application de bureau.") << nom;
  }
  // The AI commands remain available in web mode, where the settings in effect point to the remote
  // service.
  EXPECT_EQ(h.commande("ai/reglagesIaEffectifs").second["result"]["kind"], "cloud");
}

TEST(CommandesIa, LeTelechargementDUnModeleArriveAuxPagesCommeProgression) {
  // Declared before the host so that it is destroyed after it: the host never outlives the server
  // it talks to.
  FauxOllama faux;
  int port = faux.demarrer();
  // Puts the fake server's port in place of the free one chosen by HoteTest, so the host takes it
  // for the local runtime.
  HoteTest h(host::Mode::SansFenetre, {}, [&](host::ReglagesApplication& r) { r.runtime.port = port; });
  auto& evenements = h.app->pont().evenements();
  // Subscribes inside the process, without an event stream over HTTP. It must come before the
  // download, or the progress frames would have no queue to land in.
  auto page = evenements.abonner("page");

  // Asked in mixed case here and again after the download, which names the model in lower case:
  // the comparison must ignore case.
  EXPECT_EQ(h.commande("ai/modeleInstalle", {{"modele", "Qwen2.5:14B"}}).second["result"], false);
  auto [statut, corps] = h.commande("ai/telechargerModele", {{"modele", "qwen2.5:14b"}});
  ASSERT_EQ(statut, 200) << corps;
  auto rapports = progres(evenements, page);
  ASSERT_FALSE(rapports.empty());
  EXPECT_EQ(rapports.front()["tache"], "modele");
  EXPECT_EQ(rapports.front()["modele"], "qwen2.5:14b");
  // Some report must show 100 % with the full size; its place in the list is not fixed.
  EXPECT_TRUE(std::any_of(rapports.begin(), rapports.end(), [](const json& p) {
    return p["percent"] == 100 && p["total"] == FauxOllama::kTaillePull;
  }));
  EXPECT_EQ(h.commande("ai/modeleInstalle", {{"modele", "Qwen2.5:14B"}}).second["result"], true);

  auto vide = h.commande("ai/telechargerModele", {{"modele", "  "}});
  EXPECT_EQ(vide.first, 422);
}

TEST(CommandesIa, UneErreurDuTelechargementEstRenvoyeeTelleQuelle) {
  OptionsFauxOllama options;
  // The fake server fails the download with this text, which must come back word for word under a
  // 422.
  options.erreurPull = "pull model manifest: file does not exist";
  FauxOllama faux(options);
  int port = faux.demarrer();
  HoteTest h(host::Mode::SansFenetre, {}, [&](host::ReglagesApplication& r) { r.runtime.port = port; });
  auto [statut, corps] = h.commande("ai/telechargerModele", {{"modele", "qwen2.5:7b"}});
  EXPECT_EQ(statut, 422);
  EXPECT_EQ(message(corps), "pull model manifest: file does not exist");
}

TEST(CommandesIa, AnalyseEtReglages) {
  FauxOllama faux(avecModeles({"qwen2.5:7b"}));
  int port = faux.demarrer();
  HoteTest h(host::Mode::SansFenetre, {}, [&](host::ReglagesApplication& r) { r.runtime.port = port; });

  // Inside the host with nothing stored the local back-end answers, and nothing gets stored.
  auto effectifs = h.commande("ai/reglagesIaEffectifs").second["result"];
  // The whole object is compared, so a field added to these settings must be added here too.
  EXPECT_EQ(effectifs, json({{"kind", "ollama"}, {"ollamaBaseUrl", faux.url()}, {"ollamaModel", "qwen2.5:7b"},
                             {"sansIaLocale", false}}));
  auto [statut, corps] = h.commande("ai/analyserChantier", {{"description", "Repeindre le séjour"}});
  ASSERT_EQ(statut, 200) << corps;
  // The description sent holds no quantity, so 12.5 cannot be an echo of the request.
  EXPECT_EQ(corps["result"]["intentions"][0]["quantite"], 12.5);
  // What the panel reads inside the host is the back-end that works there.
  EXPECT_EQ(h.commande("ai/lireReglagesIa").second["result"]["kind"], "ollama");
  EXPECT_EQ(h.commande("ai/ping").second["result"], json({{"ok", true}, {"models", {"qwen2.5:7b"}}}));

  struct Refus {
    json args;
    std::string debut;
  };
  // In order: an address that is not local, the remote service, a blank description, and a model
  // the fake server does not have. The settings are passed with the call, not stored.
  const std::vector<Refus> refus = {
      {{{"description", "x"},
        {"reglages", {{"kind", "ollama"}, {"ollamaBaseUrl", "http://ollama.example.com"}}}},
       "Adresse Ollama refusée"},
      {{{"description", "x"}, {"reglages", {{"kind", "cloud"}}}},
       "Le service IA distant (Mistral) n’est pas disponible"},
      {{{"description", "  "}}, "Décrivez le chantier"},
      {{{"description", "x"}, {"reglages", {{"ollamaModel", "qwen2.5:14b"}, {"kind", "ollama"}}}},
       "Modèle « qwen2.5:14b » introuvable"},
  };
  for (const auto& r : refus) {
    auto [s, c] = h.commande("ai/analyserChantier", r.args);
    EXPECT_EQ(s, 422) << r.args;
    // Finding the text at position 0 means the message starts with it; the rest of the wording
    // stays free.
    EXPECT_EQ(message(c).rfind(r.debut, 0), 0u) << message(c);
  }

  auto refuse = h.commande("ai/enregistrerReglagesIa",
                           {{"partiel", {{"kind", "ollama"}, {"ollamaBaseUrl", "http://10.1.2.3:11434"}}}});
  EXPECT_EQ(refuse.first, 422);
  // The refused save changed nothing: the address is still the fake server's.
  EXPECT_EQ(h.commande("ai/lireReglagesIa").second["result"]["ollamaBaseUrl"], faux.url());
  // The remote service cannot work inside the host: choosing it is refused there.
  auto distant = h.commande("ai/enregistrerReglagesIa", {{"partiel", {{"kind", "cloud"}}}});
  EXPECT_EQ(distant.first, 422);
  EXPECT_EQ(message(distant.second).rfind("Le service IA distant (Mistral) n’est pas disponible", 0), 0u);
  // Going on without the local AI is remembered host-side.
  auto sans = h.commande("ai/enregistrerReglagesIa", {{"partiel", {{"sansIaLocale", true}}}});
  EXPECT_EQ(sans.second["result"]["sansIaLocale"], true);
  EXPECT_EQ(h.commande("ai/lireReglagesIa").second["result"]["sansIaLocale"], true);
  // A model that is not installed can be saved as the choice, although analysing with it was
  // refused above.
  auto ok = h.commande("ai/enregistrerReglagesIa",
                       {{"partiel", {{"kind", "ollama"}, {"ollamaModel", "qwen2.5:14b"}}}});
  EXPECT_EQ(ok.second["result"]["ollamaModel"], "qwen2.5:14b");
  // The fake server has just the 7b model, yet 14b is listed second: this list is not limited to
  // installed models.
  EXPECT_EQ(h.commande("ai/modelesLocaux").second["result"][1]["id"], "qwen2.5:14b");
}

TEST(CommandesIa, UnMagasinIlliblePasseAuxReglagesParDefaut) {
  DossierTemp d;
  fs::create_directories(d / "donnees");
  // 4096 letters x do not form an SQLite database, so the store exists but cannot be opened.
  std::ofstream(d / "donnees" / "merovak_local.sqlite3") << std::string(4096, 'x');
  // The host must start all the same, and the two reads below answer with the default back-end and
  // model.
  HoteTest h(host::Mode::SansFenetre, d / "donnees");
  EXPECT_EQ(h.commande("ai/reglagesIaEffectifs").second["result"]["kind"], "ollama");
  EXPECT_EQ(h.commande("ai/lireReglagesIa").second["result"]["ollamaModel"], "qwen2.5:7b");
  // Storing cannot be faked: the failure reaches the page.
  EXPECT_EQ(h.commande("ai/enregistrerReglagesIa", {{"partiel", {{"kind", "ollama"}}}}).first, 422);
}

}  // namespace merovak::test
