/*
 * Runs the Ollama back-end, the proxy back-end and the model download against HTTP servers on the
 * loopback address, so requests, replies and failures go over real sockets. FauxOllama plays a
 * runtime that lists models, chats and pulls, while ServeurUnique gives one fixed answer on one
 * POST route. A server must be listening before its url() reaches a client: the fake needs
 * demarrer(), whereas ServeurUnique is ready once constructed. Failures surface as an Erreur whose
 * text messageDe hands back for comparison with the French sentence a user would read.
 */
#include "app/ai/backends.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "app/ai/prompt.hpp"
#include "app/core/erreurs.hpp"
#include "tests/support/enfant_borne.hpp"
#include "tests/support/faux_ollama.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::ai {

using nlohmann::json;
using test::FauxOllama;
using test::OptionsFauxOllama;

namespace {

// A loopback server whose one route answers what the test says.
class ServeurUnique {
 public:
  ServeurUnique(const std::string& chemin, int statut, std::string corps) {
    // The handler runs long after the constructor has returned, so it copies the status and body;
    // it also keeps this, which ties the server to the object's address.
    serveur_.Post(chemin, [this, statut, corps](const httplib::Request& req, httplib::Response& res) {
      // Written on the server's thread; the test reads it once the client call has returned.
      requete_ = req.body;
      res.status = statut;
      res.set_content(corps, "application/json");
    });
    // Binding before the thread starts means port_ is already set when url() is first called, and
    // a port chosen by the system avoids clashes between tests.
    port_ = serveur_.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until stop(), hence the separate thread. The constructor then waits
    // for is_running(), so neither a request nor the destructor can come before the accept loop
    // has started.
    fil_ = std::thread([this] { serveur_.listen_after_bind(); });
    while (!serveur_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ServeurUnique() {
    // stop() makes the listening call return; joining first would wait forever, and destroying a
    // thread that is still joinable would end the process.
    serveur_.stop();
    fil_.join();
  }
  std::string url(const std::string& chemin = "") const {
    return "http://127.0.0.1:" + std::to_string(port_) + chemin;
  }
  const std::string& requete() const { return requete_; }

 private:
  httplib::Server serveur_;
  std::thread fil_;
  int port_ = 0;
  std::string requete_;
};

// Stands for a runtime that is not started: nothing in these tests listens on the port it returns.
std::string urlFermee() { return "http://127.0.0.1:" + std::to_string(test::portLibre()); }

// Turns an expected failure into text. When f throws nothing, the marker returned matches no
// expected sentence, so the missing error shows in the test output; an exception other than Erreur
// passes through and fails the test.
std::string messageDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const Erreur& e) {
    return e.what();
  }
  return "(aucune erreur)";
}

}  // namespace

TEST(BackendOllama, PingListeLesModelesEtNEchoueJamais) {
  FauxOllama faux(test::avecModeles({"qwen2.5:7b", "llama3:8b"}));
  faux.demarrer();
  // The trailing slash must not spoil the route that is appended to the base address.
  auto p = BackendOllama(faux.url() + "/").ping();
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.models, (std::vector<std::string>{"qwen2.5:7b", "llama3:8b"}));

  // ping() reports a closed port, or text that is no address at all, through ok; it does not throw
  // as analyserChantier does.
  auto ferme = BackendOllama(urlFermee()).ping();
  EXPECT_FALSE(ferme.ok);
  EXPECT_TRUE(ferme.models.empty());
  EXPECT_FALSE(BackendOllama("pas une adresse").ping().ok);
}

TEST(BackendOllama, EnvoieLaRequeteDeChatAttendueEtNormaliseLaReponse) {
  FauxOllama faux(test::avecModeles({"qwen2.5:7b"}));
  faux.demarrer();
  // The spaces and the newline around the description must be gone from the message checked below.
  // No model is given, so the request carries the default one.
  auto a = BackendOllama(faux.url()).analyserChantier("  Repeindre le séjour  \n");
  ASSERT_EQ(a.intentions.size(), 1u);
  EXPECT_EQ(a.intentions[0].quantite, 12.5);  // the runtime wrote "12,5"
  EXPECT_EQ(a.resume, "Rafraîchir le séjour");

  // The request as the fake received it, which shows what was really sent rather than what the
  // client meant to send.
  json r = faux.derniereRequeteChat();
  EXPECT_EQ(r["model"], "qwen2.5:7b");
  EXPECT_EQ(r["stream"], false);
  EXPECT_EQ(r["format"], "json");
  // Comparing the whole object also catches an option added by mistake, which checks key by key
  // would let through.
  EXPECT_EQ(r["options"], json({{"temperature", 0.35}, {"num_predict", 2000}, {"num_ctx", 8192}}));
  ASSERT_EQ(r["messages"].size(), 2u);
  EXPECT_EQ(r["messages"][0], json({{"role", "system"}, {"content", PROMPT_SYSTEME_CHIFFRAGE}}));
  EXPECT_EQ(r["messages"][1]["role"], "user");
  EXPECT_EQ(r["messages"][1]["content"],
            "Description du chantier :\n\nRepeindre le séjour\n\n"
            "Consignes : décompose ce chantier en PLUSIEURS prestations de devis distinctes\n"
            "(pas une seule ligne globale). Chaque poste métier = une intention JSON.\n"
            "Si la description est vague (maison, gros œuvre, rénovation…), liste les postes typiques.");
}

TEST(BackendOllama, ReponsesEnroberOuCasseesDuModele) {
  FauxOllama faux(test::avecModeles({"qwen2.5:7b"}));
  faux.demarrer();
  BackendOllama b(faux.url());
  // Models often wrap their JSON in a sentence and a Markdown fence; the object has to be found
  // inside both.
  faux.definirContenuChat(
      "Voici :\n```json\n{\"intentions\": [{\"description_libre\": \"Dépose\"}], \"resume\": \"ok\"}\n```");
  EXPECT_EQ(b.analyserChantier("x").intentions.at(0).description_libre, "Dépose");
  // Blank text counts as an empty reply and gets its own sentence, not the one for unreadable
  // JSON.
  faux.definirContenuChat("   ");
  EXPECT_EQ(messageDe([&] { b.analyserChantier("x"); }), "Réponse Ollama vide.");
  // Plain prose holds no object to parse, so the message says the reply is not JSON instead of
  // giving a byte position.
  faux.definirContenuChat("Désolé, je ne peux pas.");
  EXPECT_EQ(messageDe([&] { b.analyserChantier("x"); }),
            "Ollama a renvoyé un JSON illisible : Réponse Ollama non JSON.");
  // The JSON reader's own English text, which quotes what it read, never reaches the user.
  faux.definirContenuChat("```json\n{\"a\": " + std::string(100000, 'z') + "}\n```");
  // The position counts from the opening brace, not from the fence: the six bytes of {"a": and its
  // space come first, so the first z is byte 7.
  EXPECT_EQ(messageDe([&] { b.analyserChantier("x"); }),
            "Ollama a renvoyé un JSON illisible : JSON mal formé à l’octet 7.");
}

TEST(BackendOllama, EchecsDuRuntime) {
  FauxOllama faux(test::avecModeles({"qwen2.5:7b"}));
  faux.demarrer();
  // The fake lists only the 7b tag, so the 14b request fails with the command that would install
  // it.
  EXPECT_EQ(messageDe([&] { BackendOllama(faux.url(), "qwen2.5:14b").analyserChantier("x"); }),
            "Modèle « qwen2.5:14b » introuvable. Lance : ollama pull qwen2.5:14b");

  // The raw string needs the j delimiter because the text contains a parenthesis followed by a
  // quote, which would otherwise end it early.
  ServeurUnique avecErreur("/api/chat", 500, R"j({"error":"model requires more system memory (9.2 GiB)"})j");
  EXPECT_EQ(messageDe([&] { BackendOllama(avecErreur.url()).analyserChantier("x"); }),
            "model requires more system memory (9.2 GiB)");
  // The body is not JSON and so has no error field to quote; the message falls back on the status
  // code.
  ServeurUnique sansCorps("/api/chat", 503, "indisponible");
  EXPECT_EQ(messageDe([&] { BackendOllama(sansCorps.url()).analyserChantier("x"); }),
            "Ollama indisponible (503)");
  // The runtime's own error text is cut for the message; a body past the size cap is not read.
  ServeurUnique bavard("/api/chat", 500, json{{"error", std::string(10000, 'e')}}.dump());
  // 10000 characters come in; 300 and an ellipsis come out.
  EXPECT_EQ(messageDe([&] { BackendOllama(bavard.url()).analyserChantier("x"); }), std::string(300, 'e') + "…");
  // 50u << 20 is 52,428,800 bytes, far past the 4 Mo cap, so the sentence about size replaces the
  // runtime's own error.
  ServeurUnique echo("/api/chat", 500, json{{"error", std::string(50u << 20, 'e')}}.dump());
  EXPECT_EQ(messageDe([&] { BackendOllama(echo.url()).analyserChantier("x"); }),
            "Réponse du moteur IA trop volumineuse (plus de 4 Mo) : elle a été ignorée.");
  // A 200 status does not make a success: an error field in the body is still reported as a
  // failure.
  ServeurUnique erreurEn200("/api/chat", 200, R"({"error":"context canceled"})");
  EXPECT_EQ(messageDe([&] { BackendOllama(erreurEn200.url()).analyserChantier("x"); }), "context canceled");
  EXPECT_NE(messageDe([&] { BackendOllama(urlFermee()).analyserChantier("x"); }).find("Ollama injoignable"),
            std::string::npos);
}

// A runtime gone wrong on every route: each call ends by its deadline or its size cap, with a French
// sentence, and the client's memory stays bounded (measured in a child process).
TEST(BackendOllama, RuntimeQuiDeraille) {
  using Derive = OptionsFauxOllama::Derive;
  // Short deadlines keep the slow cases quick. The expected sentences below quote "2 s", so both
  // must change together.
  const DelaisIa courts{std::chrono::seconds(2), std::chrono::seconds(2), std::chrono::seconds(2)};
  const std::string tropGros = "Réponse du moteur IA trop volumineuse (plus de 4 Mo) : elle a été ignorée.";
  const std::string pasDeSuivi =
      "Téléchargement modèle échoué : la réponse d’Ollama n’est pas un suivi de progression.";
  // Each of the three lambdas returns a word on success, so a call that wrongly succeeds shows up
  // as a plain text mismatch.
  auto analyse = [&](const std::string& url) {
    BackendOllama(url, "qwen2.5:7b", courts).analyserChantier("x");
    return std::string("analysé");
  };
  // ping() does not throw, so its verdict is put into words to fit the same table as the other
  // calls.
  auto ping = [&](const std::string& url) {
    return std::string(BackendOllama(url, "qwen2.5:7b", courts).ping().ok ? "répond" : "ne répond pas");
  };
  auto pull = [&](const std::string& url) {
    telechargerModele("qwen2.5:7b", url, nullptr, courts);
    return std::string("téléchargé");
  };
  struct Cas {
    const char* nom;
    Derive derive;
    std::function<std::string(const std::string&)> appel;
    std::string attendu;
  };
  // Each kind of misbehaviour is tried on each call. A pull reads its reply as lines of progress,
  // so an endless or huge line is reported as not being progress, where an analysis reports the
  // size.
  const std::vector<Cas> cas = {
      {"analyse, corps sans fin", Derive::sansFin, analyse, tropGros},
      {"analyse, réponse de 200 Mo", Derive::enorme, analyse, tropGros},
      {"analyse, un octet toutes les 300 ms", Derive::goutteAGoutte, analyse,
       "Le moteur IA n’a pas répondu dans le délai de 2 s : réessayez, ou choisissez un modèle plus léger."},
      {"ping, corps sans fin", Derive::sansFin, ping, "ne répond pas"},
      {"ping, réponse de 200 Mo", Derive::enorme, ping, "ne répond pas"},
      {"ping, un octet toutes les 300 ms", Derive::goutteAGoutte, ping, "ne répond pas"},
      {"téléchargement, ligne sans fin", Derive::sansFin, pull, pasDeSuivi},
      {"téléchargement, ligne de 200 Mo", Derive::enorme, pull, pasDeSuivi},
      {"téléchargement, un octet toutes les 300 ms", Derive::goutteAGoutte, pull,
       "Téléchargement modèle interrompu : Ollama n’a donné aucune nouvelle depuis 2 s."},
  };
  for (const auto& c : cas) {
    OptionsFauxOllama options = test::avecModeles({"qwen2.5:7b"});
    options.derive = c.derive;
    // A byte every 300 ms comes well within 2 s, so a timeout on each read would never fire. These
    // cases pass only if the deadline covers the whole analysis or, for a pull, if stray bytes do
    // not count as news.
    options.intervalleGoutte = std::chrono::milliseconds(300);
    FauxOllama faux(options);
    faux.demarrer();
    // The 30 s limit is far above the 2 s deadlines, so reaching it means that the call hung.
    const auto issue = test::executerDansEnfant([&] { return c.appel(faux.url()); }, std::chrono::seconds(30));
    ASSERT_TRUE(issue.termine) << c.nom;
    // Holds the returned word or the text of the error, whichever way the call ended.
    EXPECT_EQ(issue.message, c.attendu) << c.nom;
    EXPECT_LT(issue.creteMio, 512u) << c.nom;
  }
}

TEST(Modeles, PresenceSansEgardALaCasse) {
  FauxOllama faux(test::avecModeles({"qwen2.5:7b"}));
  faux.demarrer();
  // Letter case is ignored, but the tag after the colon counts: 14b is absent although 7b is
  // there.
  EXPECT_TRUE(modeleInstalle("Qwen2.5:7B", faux.url()));
  EXPECT_FALSE(modeleInstalle("qwen2.5:14b", faux.url()));
  // An unreachable runtime reads as "not installed" rather than as an error.
  EXPECT_FALSE(modeleInstalle("qwen2.5:7b", urlFermee()));
}

TEST(Modeles, LeTelechargementRapporteSaProgressionJusquAuBout) {
  OptionsFauxOllama options;
  // Puts a line that is not JSON among the progress lines; the download must get past it and still
  // finish.
  options.ligneNonJson = true;
  FauxOllama faux(options);
  faux.demarrer();
  std::vector<ProgressionModele> rapports;
  telechargerModele("qwen2.5:14b", faux.url() + "/",
                    [&](const ProgressionModele& p) { rapports.push_back(p); });
  // Stops here if reports are missing, since front() and back() need a non-empty list.
  ASSERT_GE(rapports.size(), 3u);
  EXPECT_EQ(rapports.front().status, "pulling manifest");
  EXPECT_EQ(rapports.front().percent, 0);
  // The first report at 100 percent must also carry the full byte count, so the percentage and the
  // size agree.
  auto cent = std::find_if(rapports.begin(), rapports.end(), [](const auto& p) { return p.percent == 100; });
  ASSERT_NE(cent, rapports.end());
  EXPECT_EQ(cent->completed, FauxOllama::kTaillePull);
  EXPECT_EQ(rapports.back().status, "success");
  EXPECT_TRUE(modeleInstalle("qwen2.5:14b", faux.url()));
}

TEST(Modeles, UneLigneDErreurArreteLeTelechargement) {
  OptionsFauxOllama options;
  options.erreurPull = "pull model manifest: file does not exist";
  FauxOllama faux(options);
  faux.demarrer();
  int rapports = 0;
  EXPECT_EQ(messageDe([&] { telechargerModele("qwen9:1b", faux.url(), [&](const auto&) { ++rapports; }); }),
            "pull model manifest: file does not exist");
  // Progress was reported before the error line came, so a caller may already have shown some when
  // the exception arrives.
  EXPECT_GT(rapports, 0);
  EXPECT_FALSE(modeleInstalle("qwen9:1b", faux.url()));

  // Here the refusal is an HTTP status with a JSON error, not a line inside a progress stream; its
  // text is still passed on.
  ServeurUnique refus("/api/pull", 400, R"({"error":"invalid model name"})");
  EXPECT_EQ(messageDe([&] { telechargerModele("??", refus.url(), nullptr); }), "invalid model name");
  ServeurUnique panne("/api/pull", 502, "Bad Gateway");
  EXPECT_EQ(messageDe([&] { telechargerModele("qwen2.5:7b", panne.url(), nullptr); }),
            "Téléchargement modèle échoué (502)");
  EXPECT_NE(messageDe([&] { telechargerModele("qwen2.5:7b", urlFermee(), nullptr); }).find("injoignable"),
            std::string::npos);
}

TEST(BackendProxy, PosteLaDescriptionEtNormaliseOuRapporteLErreur) {
  // The reply leaves out resume and writes the quantity with a decimal comma: they must come back
  // as an empty string and 3.5.
  ServeurUnique ok("/app/api/mistral.php", 200, R"({"intentions":[{"quantite":"3,5","unite":"ml"}]})");
  // The proxy takes the complete address of its script, unlike the Ollama back-end, which takes a
  // base and adds the routes.
  auto a = BackendProxy(ok.url("/app/api/mistral.php")).analyserChantier("Plinthes couloir");
  EXPECT_EQ(json::parse(ok.requete()), json({{"description", "Plinthes couloir"}}));
  EXPECT_EQ(a.intentions.at(0).quantite, 3.5);
  EXPECT_EQ(a.resume, "");

  ServeurUnique quota("/app/api/mistral.php", 429, R"({"error":"Quota mensuel atteint."})");
  EXPECT_EQ(messageDe([&] { BackendProxy(quota.url("/app/api/mistral.php")).analyserChantier("x"); }),
            "Quota mensuel atteint.");
  // An HTML error page has no error field, so only the status reaches the user.
  ServeurUnique panne("/app/api/mistral.php", 500, "<html>erreur</html>");
  EXPECT_EQ(messageDe([&] { BackendProxy(panne.url("/app/api/mistral.php")).analyserChantier("x"); }),
            "Erreur service IA (500)");
}

TEST(CreerBackendIa, LocalOuProxySelonLeReglage) {
  // Nothing is contacted in this test; the address serves only to check that its final slash is
  // dropped.
  ReglagesIa local{"ollama", "http://127.0.0.1:9/", "qwen2.5:14b"};
  auto b = creerBackendIa(local, "");
  auto* ollama = dynamic_cast<BackendOllama*>(b.get());
  ASSERT_NE(ollama, nullptr);
  EXPECT_EQ(ollama->baseUrl(), "http://127.0.0.1:9");
  EXPECT_EQ(ollama->modele(), "qwen2.5:14b");
  EXPECT_NE(dynamic_cast<BackendProxy*>(
                creerBackendIa(ReglagesIa{}, "https://exemple.fr/app/api/mistral.php").get()),
            nullptr);
  // Default settings choose the proxy, which cannot be built without an address, so creation fails
  // at once.
  EXPECT_THROW(creerBackendIa(ReglagesIa{}, ""), Erreur);
}

}  // namespace merovak::ai
