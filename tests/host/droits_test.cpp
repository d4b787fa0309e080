// The data directory is the user's alone: a fresh one is created 0700 with its files 0600, and an
// older one, left readable by others, is narrowed at start.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "tests/host/hote_test_support.hpp"

namespace merovak::test {

namespace fs = std::filesystem;

namespace {

unsigned droits(const fs::path& chemin) {
  struct stat s{};
  if (::lstat(chemin.c_str(), &s) != 0) return 01000;  // absent
  return s.st_mode & 0777;
}

void ecrire(const fs::path& fichier, mode_t mode) {
  fs::create_directories(fichier.parent_path());
  std::ofstream(fichier) << "x";
  ::chmod(fichier.c_str(), mode);
}

}  // namespace

TEST(Droits, DossierNeufPriveEtFichiersCreesPourLeSeulUtilisateur) {
  DossierTemp parent;
  const fs::path donnees = parent / "sous" / "fr.merovak.desktop";
  // The umask of a desktop session: what the host creates must not depend on it.
  const mode_t avant = ::umask(022);
  {
    HoteTest h(host::Mode::SansFenetre, {}, [&](host::ReglagesApplication& r) {
      fs::remove_all(r.dossierDonnees);
      r.dossierDonnees = donnees;
    });
    // A change and its post-change backup go through the WAL file.
    auto [statut, r] = h.commande("repo/clients/upsert", {{"client", {{"id", "c1"}, {"nom", "Dupont"}}}});
    EXPECT_EQ(statut, 200) << r;
    for (int i = 0; i < 300 && !fs::exists(donnees / "merovak_local.sqlite3-wal"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(droits(donnees), 0700u);
    for (const char* fichier : {"merovak_local.sqlite3", "merovak_local.sqlite3-wal", "merovak_local.sqlite3-shm",
                                "merovak-url.txt", "merovak.lock"})
      EXPECT_EQ(droits(donnees / fichier), 0600u) << fichier;
    EXPECT_EQ(droits(donnees.parent_path()) & 0700, 0700u);
    h.commande("native/ollama_runtime_info");
    EXPECT_EQ(droits(donnees / "ollama-models"), 0700u);
  }
  ::umask(avant);
}

TEST(Droits, UnDossierExistantEstRestreintAuDemarrage) {
  DossierTemp d;
  const fs::path donnees = d / "donnees";
  fs::create_directories(donnees / "ollama-runtime" / "bin");
  ::chmod(donnees.c_str(), 0755);
  ::chmod((donnees / "ollama-runtime").c_str(), 0775);
  ecrire(donnees / "merovak_local.sqlite3", 0644);
  ecrire(donnees / "merovak-url.txt", 0666);
  ecrire(donnees / "ollama-runtime" / "bin" / "ollama", 0755);
  fs::create_symlink("/etc/hostname", donnees / "lien");
  fs::remove(donnees / "merovak_local.sqlite3");  // an empty store would be refused; the rights are what matters
  ecrire(donnees / "configuration.json", 0644);
  std::ofstream(donnees / "configuration.json") << "{}";

  HoteTest h(host::Mode::SansFenetre, donnees);
  EXPECT_EQ(droits(donnees), 0700u);
  EXPECT_EQ(droits(donnees / "configuration.json"), 0600u);
  EXPECT_EQ(droits(donnees / "merovak-url.txt"), 0600u);
  EXPECT_EQ(droits(donnees / "ollama-runtime"), 0700u);
  EXPECT_EQ(droits(donnees / "ollama-runtime" / "bin" / "ollama"), 0700u) << "le programme reste exécutable";
  EXPECT_EQ(droits("/etc/hostname") & 0044, 0044u) << "un lien ne mène pas hors du dossier";
}

}  // namespace merovak::test
