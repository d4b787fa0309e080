// The command line as a user types it: the executable as a child process, its exit status, stdout
// and stderr; through the bridge of a host already open on the folder, then on the store alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <sstream>

#include "tests/host/hote_test_support.hpp"

extern char** environ;

namespace merovak::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;

// The code is the exit status, or 128 plus the signal number when a signal ended the child.
struct Sortie {
  int code = -1;
  std::string out, err;
};

// Takes over the descriptor: reads to end of file or error, then closes it. End of file comes only
// when no process holds the write end any more.
std::string toutLire(int fd) {
  std::string s;
  char tampon[4096];
  ssize_t n;
  while ((n = ::read(fd, tampon, sizeof tampon)) > 0) s.append(tampon, static_cast<size_t>(n));
  ::close(fd);
  return s;
}

// `merovak ARGS…` with a home, a cache and an AI runtime address of the test's own.
Sortie merovak(std::vector<std::string> args, const fs::path& maison) {
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child runs these in the order added: its stdout and stderr become the write ends, then it
  // drops the read ends, which belong to the parent.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  // args is taken by value, so the program name can go in front as argv[0] without changing the
  // caller's list. It must go in before the pointers are taken, since an insertion moves the
  // strings.
  args.insert(args.begin(), MEROVAK_BIN);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // This is the child's whole environment: nothing is inherited from the shell that runs the
  // tests.
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + maison.string(),
                                  "XDG_DATA_HOME=" + (maison / "share").string(),
                                  "MEROVAK_CACHE_DIR=" + (maison / "cache").string(),
                                  "MEROVAK_OLLAMA_HOST=127.0.0.1:" + std::to_string(portLibre())};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, MEROVAK_BIN, &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must close its own write ends, or toutLire would wait forever for an end of file
  // after the child has exited.
  close(out[1]);
  close(err[1]);
  // Both pipes are drained at once. Read one after the other, a child that filled the stderr pipe
  // would block while the parent still waited for stdout to end.
  auto erreurs = std::async(std::launch::async, toutLire, err[0]);
  Sortie s;
  s.out = toutLire(out[0]);
  s.err = erreurs.get();
  int statut = 0;
  // Waiting comes after the reading: a child blocked on a full pipe would never exit.
  waitpid(pid, &statut, 0);
  // Same convention as shells: SIGKILL (9) gives 137, so a crash cannot pass for the statuses 0, 1
  // and 2 expected here.
  s.code = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
  return s;
}

// A file that is missing gives an empty string, so an output never written fails on its content
// check.
std::string lire(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of its statement, so the content is on disk before the
// path is returned and passed to a child.
fs::path ecrire(const fs::path& p, const std::string& contenu) {
  std::ofstream(p, std::ios::binary) << contenu;
  return p;
}

const std::string kMateriauxCsv = "nom;prix_ht;ref\nCiment;6,5;CIM\nSans prix;;\n";
const std::string kOuvragesCsv =
    "ouvrage;type;composant;quantite\nChape;MO;Pose;0,3\nChape;;Mortier;0.05\n;MO;x;1\n";

// The steps build on one another: the quote and material written through the host are read again
// from the store, then counted after the restore.
TEST(LigneDeCommande, ParUnHoteOuvertPuisSurLaBaseSeule) {
  DossierTemp d;
  const fs::path donnees = d / "donnees";
  const auto csv = ecrire(d / "materiaux.csv", kMateriauxCsv);
  std::string numero;
  {
    // The inner block sets the host's lifetime: its end releases the folder, which the direct
    // commands further down need.
    HoteTest h(host::Mode::SansFenetre, donnees);
    auto [statut, devis] = h.commande(
        "repo/projets/upsert", {{"devis", {{"nom_chantier", "Cuisine Martin"}, {"statut", "brouillon"}}}});
    ASSERT_EQ(statut, 200) << devis;
    numero = devis["result"]["numero"];

    // The host holds the folder: opening the store would be refused, so success means its bridge answered.
    auto r = merovak({"importer-materiaux", csv.string(), "--data-dir", donnees.string()}, d.chemin());
    // A rejected row is reported but does not make the import fail.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(
        r.out,
        HasSubstr("1 matériaux importés, 1 rejetés\n  ligne 3 : [CSV] Prix manquant pour \"Sans prix\""));
    // Asked of the running host, which must see the material the child process imported.
    EXPECT_EQ(h.commande("repo/materiaux/list").second["result"].size(), 1u);

    // Here --data-dir comes before the command; the other calls put it after.
    r = merovak({"--data-dir", donnees.string(), "devis-pdf", numero, "-o", (d / "devis.pdf").string()},
                d.chemin());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(lire(d / "devis.pdf").substr(0, 5), "%PDF-");
    r = merovak({"lister-devis", "--data-dir", donnees.string()}, d.chemin());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr(numero));
    EXPECT_THAT(r.out, HasSubstr("Cuisine Martin"));
  }

  // No host any more: the command opens the store itself.
  auto r = merovak({"lister-materiaux", "--json", "--data-dir", donnees.string()}, d.chemin());
  ASSERT_EQ(r.code, 0) << r.err;
  // Parsing the whole of stdout also proves that nothing but the JSON was printed there.
  const auto materiaux = json::parse(r.out);
  ASSERT_EQ(materiaux.size(), 1u);
  EXPECT_EQ(materiaux[0]["nom"], "Ciment");
  r = merovak({"lister-materiaux", "--data-dir", donnees.string()}, d.chemin());
  EXPECT_THAT(r.out, HasSubstr("Ciment"));
  // The sheet's 6,5 is shown with two decimals.
  EXPECT_THAT(r.out, HasSubstr("6,50"));

  r = merovak({"importer-ouvrages", ecrire(d / "ouvrages.csv", kOuvragesCsv).string(), "--data-dir",
               donnees.string()},
              d.chemin());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.out,
              HasSubstr("1 ouvrages importés, 1 rejetés\n  ligne 4 : [CSV] L4 : Ouvrage parent manquant"));

  r = merovak({"devis-xlsx", numero, "-o", (d / "devis.xlsx").string(), "--data-dir", donnees.string()},
              d.chemin());
  EXPECT_EQ(r.code, 0) << r.err;
  // An xlsx file is a ZIP archive, which starts with "PK".
  EXPECT_EQ(lire(d / "devis.xlsx").substr(0, 2), "PK");

  r = merovak({"sauvegarder", "-o", (d / "sauvegarde.ttl").string(), "--data-dir", donnees.string()},
              d.chemin());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(lire(d / "sauvegarde.ttl"), HasSubstr("Ciment"));

  // The backup brings everything into another folder.
  const fs::path autre = d / "autre";
  r = merovak({"restaurer", (d / "sauvegarde.ttl").string(), "--data-dir", autre.string()}, d.chemin());
  EXPECT_EQ(r.code, 0) << r.err;
  // The counts follow from the steps above: the quote for Cuisine Martin, no client, Ciment, and
  // Chape.
  EXPECT_THAT(r.out, HasSubstr("Sauvegarde restaurée : 1 devis, 0 clients, 1 matériaux, 1 ouvrages"));
  r = merovak({"lister-devis", "--data-dir", autre.string()}, d.chemin());
  EXPECT_THAT(r.out, HasSubstr(numero));
}

TEST(LigneDeCommande, EntreesRefuseesEtErreursDUtilisation) {
  DossierTemp d;
  const std::string donnees = (d / "donnees").string();
  // Puts one material in the store, so the end of the test can tell whether a refused command
  // changed anything. The same sheet serves below as the wrong kind of import.
  ASSERT_EQ(
      merovak({"importer-materiaux", ecrire(d / "m.csv", kMateriauxCsv).string(), "--data-dir", donnees},
              d.chemin())
          .code,
      0);
  ecrire(d / "forme.json", "{\"x\": 1}");
  ecrire(d / "casse.ttl", "ceci n'est pas une sauvegarde\n");
  const std::string sortie = (d / "sortie.pdf").string();

  // Status 1 is a command that was understood but could not be carried out; status 2 is a command
  // line that is itself wrong.
  const struct {
    const char* nom;
    std::vector<std::string> args;
    int code;
    const char* message;
  } cas[] = {
      {"file missing",
       {"importer-materiaux", (d / "absent.csv").string()},
       1,
       "Impossible de lire le fichier"},
      {"JSON of the wrong shape", {"importer-materiaux", (d / "forme.json").string()}, 1, "JSON invalide"},
      {"a materials sheet given as work packages",
       {"importer-ouvrages", (d / "m.csv").string()},
       1,
       "Aucun ouvrage importé"},
      {"a broken backup", {"restaurer", (d / "casse.ttl").string()}, 1, "Aucun triplet RDF reconnu"},
      {"unknown quote number",
       {"devis-pdf", "DEV-9999", "-o", sortie},
       1,
       "Aucun devis ne porte le numéro « DEV-9999 »"},
      {"a shared base is not built yet", {"--base", "postgresql://u@h/db", "lister-devis"}, 1, "base locale"},
      {"argument missing", {"restaurer"}, 2, "Argument manquant pour restaurer"},
      {"output missing", {"devis-xlsx", "DEV-1"}, 2, "Fichier de sortie manquant"},
      {"an output where none is written", {"lister-devis", "-o", sortie}, 2, "n'écrit pas de fichier"},
      {"--json where there is none", {"sauvegarder", "-o", sortie, "--json"}, 2, "n'a pas de sortie --json"},
      {"argument too many", {"lister-materiaux", "en-trop"}, 2, "Argument en trop : « en-trop »"},
      {"unknown flag", {"lister-devis", "--csv"}, 2, "Option inconnue : --csv"},
      {"flag without its value", {"lister-devis", "--data-dir"}, 2, "L'option --data-dir attend une valeur"},
  };
  for (const auto& c : cas) {
    auto args = c.args;
    // The case that ends on a bare --data-dir must stay as it is: with the folder added, the flag
    // would no longer lack a value.
    if (std::find(args.begin(), args.end(), "--data-dir") == args.end()) {
      args.push_back("--data-dir");
      args.push_back(donnees);
    }
    const auto r = merovak(args, d.chemin());
    EXPECT_EQ(r.code, c.code) << c.nom << "\n" << r.err;
    EXPECT_FALSE(r.err.empty()) << c.nom;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.nom;
    // All cases share this path, so a file left by one would show in the next ones too.
    EXPECT_FALSE(fs::exists(sortie)) << c.nom;
  }

  // Nothing refused changed the store.
  const auto r = merovak({"lister-materiaux", "--json", "--data-dir", donnees}, d.chemin());
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(json::parse(r.out).size(), 1u);
  EXPECT_EQ(json::parse(r.out)[0]["nom"], "Ciment");
}

TEST(LigneDeCommande, VersionEtAide) {
  DossierTemp d;
  auto r = merovak({"--version"}, d.chemin());
  EXPECT_EQ(r.code, 0);
  // Exact equality: a version call prints this one line and nothing more.
  EXPECT_EQ(r.out, std::string("merovak ") + host::Identite::version + "\n");
  r = merovak({"--help"}, d.chemin());
  EXPECT_EQ(r.code, 0);
  for (const char* attendu :
       {"--headless", "serve", "--data-dir", "--base", "sauvegarder -o FICHIER.ttl", "restaurer FICHIER.ttl",
        "importer-materiaux FICHIER", "importer-ouvrages FICHIER", "lister-devis [--json]",
        "lister-materiaux [--json]", "devis-pdf NUMERO -o F.pdf", "devis-xlsx NUMERO -o F.xlsx"})
    EXPECT_THAT(r.out, HasSubstr(attendu));
  // Without --help the missing file would be a usage error with status 2; asking for help takes
  // precedence.
  r = merovak({"restaurer", "--help"}, d.chemin());
  EXPECT_EQ(r.code, 0);
  EXPECT_THAT(r.out, HasSubstr("merovak [--data-dir DIR] restaurer FICHIER.ttl"));
  // These calls pass no --data-dir, and merovak() points XDG_DATA_HOME at this folder, so its
  // absence shows that no data was written there.
  EXPECT_FALSE(fs::exists(d / "share")) << "help opens no store";
}

}  // namespace
}  // namespace merovak::test
