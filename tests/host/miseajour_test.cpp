// Updates through the bridge, against an update server on loopback with a key pair made here: the
// manifest check, refused packages that change nothing, an accepted one that replaces the program,
// and a real restart of the executable on the same port and session.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/core/base64.hpp"
#include "app/core/erreurs.hpp"
#include "tests/host/hote_test_support.hpp"
#include "tests/support/minisign.hpp"
#include "tests/support/paquet_tar.hpp"

extern char** environ;

namespace merovak::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The maker's server as the host sees it: the manifest and the package, both replaceable.
class ServeurMisesAJour {
 public:
  ServeurMisesAJour() {
    serveur_.Get("/downloads/latest.json", [this](const httplib::Request&, httplib::Response& r) {
      std::lock_guard v(m_);
      r.set_content(manifeste_, "application/json");
    });
    serveur_.Get("/downloads/merovak.tar.gz", [this](const httplib::Request&, httplib::Response& r) {
      std::lock_guard v(m_);
      if (pendantEnvoi_) pendantEnvoi_();
      if (!sansLongueur_) return r.set_content(paquet_, "application/gzip");
      r.set_chunked_content_provider("application/gzip", [paquet = paquet_](size_t decalage, httplib::DataSink& sink) {
        if (decalage >= paquet.size()) {
          sink.done();
          return true;
        }
        const auto n = std::min<size_t>(64 * 1024, paquet.size() - decalage);
        return sink.write(paquet.data() + decalage, n);
      });
    });
    // A manifest served one byte every 200 ms, for a minute.
    serveur_.Get("/downloads/lent.json", [this](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("application/json", [this](size_t decalage, httplib::DataSink& sink) {
        if (arret_ || decalage >= 300) {
          sink.done();
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return sink.write(" ", 1);
      });
    });
    port_ = serveur_.bind_to_any_port("127.0.0.1");
    fil_ = std::thread([this] { serveur_.listen_after_bind(); });
    while (!serveur_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ServeurMisesAJour() {
    arret_ = true;
    serveur_.stop();
    fil_.join();
  }
  std::string urlManifeste() const { return "http://127.0.0.1:" + std::to_string(port_) + "/downloads/latest.json"; }
  std::string urlLente() const { return "http://127.0.0.1:" + std::to_string(port_) + "/downloads/lent.json"; }
  // The package goes out without its length (chunked), so only what arrives tells its size.
  void sansLongueur() { sansLongueur_ = true; }
  // Runs while the package is being served (to look at the installation meanwhile).
  void pendantEnvoi(std::function<void()> f) {
    std::lock_guard v(m_);
    pendantEnvoi_ = std::move(f);
  }

  // Publishes `paquet` as `version`, signed with `signature` (the minisign text); `servi` replaces
  // the bytes actually served (a package changed on the way).
  void publier(const std::string& version, const std::string& paquet, const std::string& signature,
               std::optional<std::string> servi = std::nullopt) {
    std::lock_guard v(m_);
    paquet_ = servi.value_or(paquet);
    manifeste_ = json{{"version", version},
                      {"notes", "Corrections du PDF.\nPlus rapide."},
                      {"pub_date", "2026-12-01T08:00:00Z"},
                      {"platforms",
                       {{"linux-x86_64",
                         {{"url", "http://127.0.0.1:" + std::to_string(port_) + "/downloads/merovak.tar.gz"},
                          {"signature", encoderBase64(signature)}}}}}}
                     .dump();
  }
  void manifesteBrut(std::string texte) {
    std::lock_guard v(m_);
    manifeste_ = std::move(texte);
  }

 private:
  httplib::Server serveur_;
  std::mutex m_;
  std::string manifeste_ = "{}", paquet_;
  std::function<void()> pendantEnvoi_;
  std::atomic<bool> sansLongueur_{false}, arret_{false};
  int port_ = 0;
  std::thread fil_;
};

std::string lire(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The installation's configuration.json: where the maker's values live.
void ecrireConfiguration(const fs::path& dossier, const json& valeurs) {
  fs::create_directories(dossier);
  std::ofstream(dossier / "configuration.json") << valeurs.dump();
}

// A host whose "installed program" is a small file of the test, so installing never touches the
// test binary; `sorties` records what processus/* asked for. `configuration` is added to the maker's
// file of the installation; `dansDonnees` writes the maker's keys in the user's data folder instead.
struct HoteMiseAJour {
  ServeurMisesAJour serveur;
  PaireMinisign paire = nouvellePaire();
  DossierTemp installation;
  fs::path executable = installation / "merovak";
  std::vector<bool> sorties;
  std::unique_ptr<HoteTest> hote;

  explicit HoteMiseAJour(bool avecCle = true, json configuration = json::object(), bool dansDonnees = false) {
    std::ofstream(executable) << "ancien programme";
    configuration["urlMiseAJour"] = serveur.urlManifeste();
    configuration["clePubliqueMiseAJour"] = avecCle ? encoderBase64(texteClePublique(paire)) : std::string();
    hote = std::make_unique<HoteTest>(host::Mode::SansFenetre, fs::path{}, [&](host::ReglagesApplication& r) {
      ecrireConfiguration(dansDonnees ? r.dossierDonnees : *r.runtime.dossierRessources, configuration);
      r.executable = executable;
      r.sortie = [this](bool redemarrer) { sorties.push_back(redemarrer); };
    });
  }
  // The installation folder's files and contents, to show that nothing changed.
  std::map<std::string, std::string> etat() const {
    std::map<std::string, std::string> r;
    for (const auto& e : fs::recursive_directory_iterator(installation.chemin()))
      r[fs::relative(e.path(), installation.chemin()).string()] = e.is_regular_file() ? lire(e.path()) : "<dossier>";
    return r;
  }
  // Publishes `paquet` as `version`, signed for that version.
  void publier(const std::string& version, const std::string& paquet) {
    serveur.publier(version, paquet, signerMinisign(paquet, paire, true, commentaireVersion(version)));
  }
};

const std::vector<EntreeTar> kPaquetNormal = {{"merovak", "#!/bin/sh\necho nouveau\n", ""},
                                              {"ressources/LISEZMOI.txt", "Merovak 0.3.0", ""}};

TEST(MiseAJour, VerifierAnnonceSeulementUneVersionPlusRecente) {
  HoteMiseAJour h;
  EXPECT_EQ(h.hote->commande("app/info").second["result"]["misesAJour"], true) << "the banner may check";
  const auto paquet = tarGz(kPaquetNormal);
  h.publier("0.3.0", paquet);
  auto [statut, corps] = h.hote->commande("miseajour/verifier");
  ASSERT_EQ(statut, 200) << corps;
  EXPECT_EQ(corps["result"], (json{{"version", "0.3.0"}, {"notes", "Corrections du PDF.\nPlus rapide."}, {"date", "2026-12-01T08:00:00Z"}}));

  for (const char* version : {"0.2.0", "0.1.5"}) {
    h.publier(version, paquet);
    auto [s, c] = h.hote->commande("miseajour/verifier");
    EXPECT_EQ(s, 200);
    EXPECT_TRUE(c["result"].is_null()) << version;
  }
  // The same version answered null: installing now has nothing to install.
  auto [s, c] = h.hote->commande("miseajour/installer");
  EXPECT_EQ(c["error"]["message"], "Aucune mise à jour disponible.");

  h.serveur.manifesteBrut("<html>maintenance</html>");
  auto [s2, c2] = h.hote->commande("miseajour/verifier");
  EXPECT_NE(s2, 200);
  EXPECT_NE(c2["error"]["message"].get<std::string>().find("Manifeste de mise à jour invalide"), std::string::npos);
}

struct CasRefus {
  const char* nom;
  std::function<void(HoteMiseAJour&)> publier;
  const char* message;
};

TEST(MiseAJour, UnPaquetRefuseNeChangeRien) {
  const CasRefus cas[] = {
      {"package changed after signing",
       [](HoteMiseAJour& h) {
         auto paquet = tarGz(kPaquetNormal);
         auto modifie = tarGz({{"merovak", "#!/bin/sh\necho pirate\n", ""}});
         h.serveur.publier("0.3.0", paquet, signerMinisign(paquet, h.paire, true, commentaireVersion("0.3.0")), modifie);
       },
       "Signature de la mise à jour invalide"},
      {"signed with another key",
       [](HoteMiseAJour& h) {
         auto paquet = tarGz(kPaquetNormal);
         h.serveur.publier("0.3.0", paquet, signerMinisign(paquet, nouvellePaire(), true, commentaireVersion("0.3.0")));
       },
       "Signature de la mise à jour refusée"},
      {"trusted comment changed",
       [](HoteMiseAJour& h) {
         auto paquet = tarGz(kPaquetNormal);
         auto sig = signerMinisign(paquet, h.paire, true, "timestamp:1\tversion:0.3.0");
         sig.replace(sig.find("version:0.3.0"), 13, "version:0.9.9");
         h.serveur.publier("0.3.0", paquet, sig);
       },
       "le commentaire signé a été modifié"},
      {"signed entry leaving the folder",
       [](HoteMiseAJour& h) {
         auto paquet = tarGz({{"merovak", "x", ""}, {"../../echappe.txt", "hors du dossier", ""}});
         h.publier("0.3.0", paquet);
       },
       "sort du dossier du paquet"},
      {"signed symbolic link",
       [](HoteMiseAJour& h) {
         auto paquet = tarGz({{"lien", "", "/etc/passwd"}, {"merovak", "x", ""}});
         h.publier("0.3.0", paquet);
       },
       "ni un fichier ni un dossier"},
      {"signed package without the program",
       [](HoteMiseAJour& h) {
         auto paquet = tarGz({{"autre/merovak", "x", ""}});
         h.publier("0.3.0", paquet);
       },
       "il ne contient pas le programme"},
      {"not a tar.gz",
       [](HoteMiseAJour& h) {
         std::string paquet = "ceci n'est pas une archive";
         h.publier("0.3.0", paquet);
       },
       "archive illisible"},
      // An old release keeps its valid signature: relabelled as newer, it must not install.
      {"older signed package relabelled as newer",
       [](HoteMiseAJour& h) {
         auto paquet = tarGz(kPaquetNormal);
         h.serveur.publier("9.9.9", paquet, signerMinisign(paquet, h.paire, true, commentaireVersion("0.1.0")));
       },
       "Mise à jour refusée : la signature porte la version 0.1.0, le manifeste annonce 9.9.9."},
      {"signature naming no version",
       [](HoteMiseAJour& h) {
         auto paquet = tarGz(kPaquetNormal);
         h.serveur.publier("0.3.0", paquet,
                           signerMinisign(paquet, h.paire, true, "timestamp:1767225600\tfile:merovak.tar.gz"));
       },
       "Mise à jour refusée : la signature ne porte pas de version."},
      {"empty version field",
       [](HoteMiseAJour& h) {
         auto paquet = tarGz(kPaquetNormal);
         h.serveur.publier("0.3.0", paquet, signerMinisign(paquet, h.paire, true, "timestamp:1\tversion:"));
       },
       "Mise à jour refusée : la signature ne porte pas de version."},
      // Only the prehashed form can be checked while the package streams to disk.
      {"legacy minisign form",
       [](HoteMiseAJour& h) {
         auto paquet = tarGz(kPaquetNormal);
         h.serveur.publier("0.3.0", paquet, signerMinisign(paquet, h.paire, false, commentaireVersion("0.3.0")));
       },
       "ancienne forme de minisign"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    HoteMiseAJour h;
    const auto avant = h.etat();
    c.publier(h);
    auto [statut, corps] = h.hote->commande("miseajour/installer");
    EXPECT_EQ(statut, 422) << corps;
    EXPECT_NE(corps["error"]["message"].get<std::string>().find(c.message), std::string::npos) << corps;
    EXPECT_EQ(h.etat(), avant) << "the installation and its folder are left as they were";
    EXPECT_FALSE(fs::exists(h.installation.chemin().parent_path() / "echappe.txt"));
  }
}

// A move that fails halfway (here the program's own, the last) puts the files already replaced back.
TEST(MiseAJour, UnDeplacementQuiEchoueRemetLAncienneInstallation) {
  HoteMiseAJour h;
  fs::create_directories(h.installation / "ressources");
  std::ofstream(h.installation / "ressources" / "LISEZMOI.txt") << "Merovak 0.2.0";
  // Where the new program must go stands a folder that is not empty: its rename fails.
  fs::remove(h.executable);
  fs::create_directories(h.executable);
  std::ofstream(h.executable / "occupe") << "x";
  const auto avant = h.etat();
  auto paquet = tarGz({{"merovak", "#!/bin/sh\necho nouveau\n", ""},
                       {"ressources/LISEZMOI.txt", "Merovak 0.3.0", ""},
                       {"ressources/nouveau.txt", "ajouté", ""}});
  h.publier("0.3.0", paquet);
  auto [statut, corps] = h.hote->commande("miseajour/installer");
  EXPECT_EQ(statut, 422) << corps;
  EXPECT_NE(corps["error"]["message"].get<std::string>().find("Installation de la mise à jour impossible"),
            std::string::npos)
      << corps;
  EXPECT_EQ(h.etat(), avant);
}

TEST(MiseAJour, SansClePubliqueRienNeSInstalle) {
  HoteMiseAJour h(false);
  EXPECT_EQ(h.hote->commande("app/info").second["result"]["misesAJour"], false) << "the banner never asks";
  auto paquet = tarGz(kPaquetNormal);
  h.publier("0.3.0", paquet);
  const auto avant = h.etat();
  auto [statut, corps] = h.hote->commande("miseajour/installer");
  EXPECT_EQ(statut, 422);
  EXPECT_NE(corps["error"]["message"].get<std::string>().find("aucune clé publique"), std::string::npos) << corps;
  EXPECT_EQ(h.etat(), avant);
}

TEST(MiseAJour, UnPaquetSigneRemplaceLeProgrammeAvecSaProgression) {
  HoteMiseAJour h;
  Flux flux(*h.hote, "page-maj");
  auto paquet = tarGz(kPaquetNormal);
  h.publier("0.3.0", paquet);
  // The package is downloaded into the cache folder: nothing lands beside the program before it verifies.
  std::map<std::string, std::string> pendantLeTelechargement;
  h.serveur.pendantEnvoi([&] { pendantLeTelechargement = h.etat(); });
  const auto avant = h.etat();
  // No check first: installing checks by itself (a page reloaded since its check).
  auto [statut, corps] = h.hote->commande("miseajour/installer");
  ASSERT_EQ(statut, 200) << corps;
  EXPECT_EQ(pendantLeTelechargement, avant);
  EXPECT_EQ(lire(h.executable), "#!/bin/sh\necho nouveau\n");
  EXPECT_TRUE(fs::status(h.executable).permissions() != fs::perms::none &&
              (fs::status(h.executable).permissions() & fs::perms::owner_exec) != fs::perms::none);
  EXPECT_EQ(lire(h.installation / "ressources" / "LISEZMOI.txt"), "Merovak 0.3.0");
  EXPECT_FALSE(fs::exists(h.installation / ".merovak-mise-a-jour")) << "the staging folder is removed";
  EXPECT_EQ(lire(h.installation / ".merovak-ancienne-version" / "fichiers" / "merovak"), "ancien programme")
      << "the old program is kept until the new one has answered";
  EXPECT_FALSE(fs::exists(h.hote->dossier / "cache" / "mise-a-jour")) << "nor the download";
  const auto recu = flux.attendre("\"etape\":\"fin\"");
  const std::string total = "\"total\":" + std::to_string(paquet.size());
  EXPECT_NE(recu.find("\"tache\":\"miseajour\""), std::string::npos) << recu;
  EXPECT_NE(recu.find("\"downloaded\":" + std::to_string(paquet.size()) + ",\"etape\":\"fin\""), std::string::npos)
      << recu;
  EXPECT_NE(recu.find(total), std::string::npos) << recu;

  auto [s2, c2] = h.hote->commande("miseajour/installer");
  EXPECT_EQ(s2, 422) << "a second install before the restart would lose the only copy of the running version";
}

// The cap is the maker's (here 1 MiB): a package announced bigger is never fetched, one that grows past
// it while arriving is cut; nothing stays in the cache folder.
TEST(MiseAJour, UnPaquetTropGrosEstCoupe) {
  for (bool annonce : {true, false}) {
    SCOPED_TRACE(annonce ? "Content-Length" : "chunked");
    HoteMiseAJour h(true, json{{"tailleMaxPaquetMo", 1}});
    if (!annonce) h.serveur.sansLongueur();
    std::string paquet(3u << 20, 'x');
    h.publier("0.3.0", paquet);
    const auto avant = h.etat();
    auto [statut, corps] = h.hote->commande("miseajour/installer");
    EXPECT_EQ(statut, 422) << corps;
    EXPECT_NE(corps["error"]["message"].get<std::string>().find("trop volumineux (plus de 1 Mio)"), std::string::npos)
        << corps;
    EXPECT_EQ(h.etat(), avant);
    EXPECT_FALSE(fs::exists(h.hote->dossier / "cache" / "mise-a-jour"));
  }
}

// A check that failed leaves nothing to install: the offer found before it is forgotten.
TEST(MiseAJour, UneVerificationEchoueeOublieLOffrePrecedente) {
  HoteMiseAJour h;
  h.publier("0.3.0", tarGz(kPaquetNormal));
  ASSERT_EQ(h.hote->commande("miseajour/verifier").second["result"]["version"], "0.3.0");
  h.serveur.manifesteBrut("<html>maintenance</html>");
  EXPECT_NE(h.hote->commande("miseajour/verifier").first, 200);
  const auto avant = h.etat();
  auto [statut, corps] = h.hote->commande("miseajour/installer");
  EXPECT_EQ(statut, 422) << corps;
  EXPECT_EQ(h.etat(), avant);
}

// A server that trickles its manifest is cut at the deadline, not at each read's timeout.
TEST(MiseAJour, UnManifesteAuCompteGouttesEstCoupeALEcheance) {
  ServeurMisesAJour serveur;
  DossierTemp d;
  host::miseajour::ReglagesMiseAJour r{serveur.urlLente(), encoderBase64(texteClePublique(nouvellePaire())), "0.2.0",
                                 d / "merovak", d / "cache"};
  r.delaiManifeste = std::chrono::milliseconds(1000);
  host::miseajour::ServiceMiseAJour service(r);
  try {
    service.verifier();
    ADD_FAILURE() << "answered";
  } catch (const Erreur& e) {
    EXPECT_STREQ(e.what(), "Impossible de vérifier les mises à jour : le serveur n'a pas répondu dans les 1 s.");
  }
}

// The maker's keys are read beside the program only: the same keys in the user's folder are ignored.
TEST(MiseAJour, LesClesDeLEditeurDuDossierDeDonneesSontIgnorees) {
  HoteMiseAJour h(true, json::object(), true);
  EXPECT_EQ(h.hote->commande("app/info").second["result"]["misesAJour"], false);
  auto [statut, corps] = h.hote->commande("miseajour/verifier");
  EXPECT_EQ(statut, 422) << corps;
  EXPECT_NE(corps["error"]["message"].get<std::string>().find("aucune clé publique"), std::string::npos) << corps;
}

TEST(Processus, QuitterEtRedemarrerPassentParLaSortieDeLHote) {
  HoteMiseAJour h;
  EXPECT_EQ(h.hote->commande("processus/redemarrer").first, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(h.sorties, std::vector<bool>{true});
  auto [statut, corps] = h.hote->commande("processus/quitter");
  EXPECT_EQ(statut, 422) << "a host already leaving does not leave twice";

  HoteTest sansSortie;
  auto [s, c] = sansSortie.commande("processus/quitter");
  EXPECT_EQ(s, 422) << c;
}

TEST(Processus, AbsentsDuModeWeb) {
  HoteTest web(host::Mode::Web);
  for (const char* commande : {"miseajour/verifier", "miseajour/installer", "processus/redemarrer", "processus/quitter"})
    EXPECT_EQ(web.commande(commande).first, 404) << commande;
}

// ---- The executable itself: an accepted update and a restart on the same port and session ----

struct ProcessusHote {
  pid_t pid = -1;
  FILE* sortie = nullptr;
  ~ProcessusHote() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    if (sortie) fclose(sortie);
  }
};

std::string premiereLigne(FILE* f) {
  char tampon[4096];
  if (!fgets(tampon, sizeof tampon, f)) return {};
  std::string s = tampon;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

ino_t inode(const fs::path& p) {
  struct stat s {};
  return ::stat(p.c_str(), &s) == 0 ? s.st_ino : 0;
}

TEST(MiseAJourExecutable, LeNouveauProgrammeRepondSurLeMemePort) {
  ServeurMisesAJour serveur;
  const auto paire = nouvellePaire();
  DossierTemp dossier;
  const fs::path installation = dossier / "installation";
  fs::create_directories(installation);
  const fs::path programme = installation / "merovak";
  fs::copy_file(MEROVAK_BIN, programme);
  const fs::path donnees = dossier / "donnees";
  // Beside the program, as the maker ships it.
  ecrireConfiguration(installation,
                      {{"urlMiseAJour", serveur.urlManifeste()}, {"clePubliqueMiseAJour", encoderBase64(texteClePublique(paire))}});

  // The new release: the same program (it must start) and a file that shows it was installed.
  const std::string paquet = tarGz({{"merovak", lire(MEROVAK_BIN), ""}, {"LISEZMOI-0.3.0.txt", "0.3.0", ""}});
  serveur.publier("0.3.0", paquet, signerMinisign(paquet, paire, true, commentaireVersion("0.3.0")));

  int sortie[2];
  ASSERT_EQ(pipe(sortie), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sortie[1], 1);
  posix_spawn_file_actions_addclose(&actions, sortie[0]);
  std::vector<std::string> args = {programme.string(), "--headless", "--port", "0", "--data-dir", donnees.string(),
                                   "--token", kJeton};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + (dossier / "maison").string(),
                                  "MEROVAK_OLLAMA_HOST=127.0.0.1:" + std::to_string(portLibre())};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  ProcessusHote p;
  ASSERT_EQ(posix_spawn(&p.pid, programme.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(sortie[1]);
  p.sortie = fdopen(sortie[0], "r");

  const std::string url = premiereLigne(p.sortie);
  ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
  const int port = std::stoi(url.substr(17));
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(60);
  const httplib::Headers session = {{"Authorization", std::string("Bearer ") + kJeton}, {"X-Merovak", "1"}};
  auto commande = [&](const char* nom) { return client.Post((std::string("/api/") + nom).c_str(), session, "{}", "application/json"); };

  const ino_t avant = inode(programme);
  auto r = commande("miseajour/installer");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_NE(inode(programme), avant) << "the program file was replaced";
  EXPECT_EQ(lire(installation / "LISEZMOI-0.3.0.txt"), "0.3.0");

  r = commande("processus/redemarrer");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // The same process id runs the new program (exec), prints its address again and answers on it.
  const std::string nouvelleUrl = premiereLigne(p.sortie);
  EXPECT_EQ(nouvelleUrl, url) << "same port and same session token";
  EXPECT_EQ(inode("/proc/" + std::to_string(p.pid) + "/exe"), inode(programme));
  EXPECT_TRUE(fs::exists(installation / ".merovak-ancienne-version")) << "kept until the new program answers";
  auto info = client.Post("/api/app/info", session, "{}", "application/json");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->status, 200) << info->body;
  for (int i = 0; i < 200 && fs::exists(installation / ".merovak-ancienne-version"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(fs::exists(installation / ".merovak-ancienne-version")) << "it answered: the old files go";

  // processus/quitter ends it through the ordinary stop.
  r = commande("processus/quitter");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  int statut = 0;
  ASSERT_EQ(::waitpid(p.pid, &statut, 0), p.pid);
  p.pid = -1;
  EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
}

}  // namespace
}  // namespace merovak::test
