/*
 * Checks both halves of saving a download: reading the target folder out of a user-dirs text, then
 * writing files there under names that don't collide.
 */
#include "host/telechargements.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/fichiers_temp.hpp"

namespace merovak::host {
namespace {

TEST(Telechargements, DossierXdg) {
  const std::filesystem::path maison = "/home/ana";
  const struct {
    const char* userDirs;
    const char* attendu;
  } cas[] = {
      {"# commentaire\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n",
       "/home/ana/Téléchargements"},
      {"XDG_DOWNLOAD_DIR=\"/data/dl/\"", "/data/dl/"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"", ""},  // the home folder itself means unset
      {"XDG_DOWNLOAD_DIR=\"relatif\"", ""},
      {"XDG_DOWNLOAD_DIR=\"", ""},
      {"", ""},
  };
  // An entry that can't be used is expected to give an empty path, not an exception; the input is
  // streamed so a failure shows which case broke.
  for (const auto& c : cas) EXPECT_EQ(dossierDepuisUserDirs(c.userDirs, maison).string(), c.attendu) << c.userDirs;
}

TEST(Telechargements, NomsNumerotesEtSurs) {
  test::DossierTemp d;
  const auto dossier = d / "Téléchargements";  // created on first save
  EXPECT_EQ(enregistrerTelechargement(dossier, "devis.pdf", "a"), dossier / "devis.pdf");
  EXPECT_EQ(enregistrerTelechargement(dossier, "devis.pdf", "b"), dossier / "devis (1).pdf");
  // The result stays inside dossier, and because it differs from devis.pdf it takes no number.
  EXPECT_EQ(enregistrerTelechargement(dossier, "../devis.pdf", "c"), dossier / "_devis.pdf");
  EXPECT_EQ(enregistrerTelechargement(dossier, "sans-extension", ""), dossier / "sans-extension");
  // Depends on the saves above: the plain name and (1) are taken, so (2) is next.
  EXPECT_EQ(cheminLibre(dossier, "devis.pdf"), dossier / "devis (2).pdf");
  std::ifstream f(dossier / "devis.pdf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "a");  // never overwritten
}

}  // namespace
}  // namespace merovak::host
