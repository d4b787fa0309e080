/*
 * Finds the user's download folder and writes files there without replacing existing ones. The
 * folder comes from the XDG user settings when they name a usable one, otherwise from fixed names
 * under the home folder. Saving tries numbered variants of the cleaned name until the system
 * agrees to create one, and a file that could not be written in full is removed before the error
 * is raised.
 */
#include "host/telechargements.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/core/erreurs.hpp"
#include "app/documents/noms.hpp"

namespace merovak::host {

namespace fs = std::filesystem;

fs::path dossierDepuisUserDirs(std::string_view userDirs, const fs::path& maison) {
  std::istringstream lignes{std::string(userDirs)};
  for (std::string ligne; std::getline(lignes, ligne);) {
    constexpr std::string_view cle = "XDG_DOWNLOAD_DIR=\"";
    const auto debut = ligne.find_first_not_of(" \t");
    // Skips blank lines, and comments too, since the key must be the first text on the line.
    if (debut == std::string::npos || ligne.compare(debut, cle.size(), cle) != 0) continue;
    const auto fin = ligne.rfind('"');
    // With no closing quote, `rfind` finds the opening one, the key's last character, and the line
    // is skipped. An empty value `""` passes, then fails the absolute test below.
    if (fin <= debut + cle.size() - 1) continue;
    std::string valeur = ligne.substr(debut + cle.size(), fin - debut - cle.size());
    // With home `/home/u`, `$HOME/Dl` becomes `/home/u/Dl`; 5 is the length of `$HOME`.
    if (valeur.rfind("$HOME", 0) == 0) valeur = maison.string() + valeur.substr(5);
    const fs::path chemin = fs::path(valeur).lexically_normal();
    // Both forms of home are compared because normalising keeps a trailing slash: `$HOME/` gives
    // `/home/u/`, which differs from `/home/u`. A rejected value ends the search; later lines are
    // not tried.
    if (!chemin.is_absolute() || chemin == maison.lexically_normal() ||
        chemin == (maison / "").lexically_normal())
      return {};
    return chemin;
  }
  return {};
}

fs::path dossierTelechargementsUtilisateur() {
  const char* home = std::getenv("HOME");
  const fs::path maison = home && *home ? fs::path(home) : fs::temp_directory_path();
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path userDirs = (config && *config ? fs::path(config) : maison / ".config") / "user-dirs.dirs";
  // A missing file leaves the text empty, which leads to the fallbacks below.
  std::ifstream f(userDirs);
  std::stringstream contenu;
  contenu << f.rdbuf();
  if (auto xdg = dossierDepuisUserDirs(contenu.str(), maison); !xdg.empty()) return xdg;
  std::error_code e;
  if (fs::is_directory(maison / "Téléchargements", e)) return maison / "Téléchargements";
  return maison / "Downloads";
}

namespace {

constexpr int kEssaisMax = 1000;

// `plan.pdf` gives `plan.pdf` for 0 and `plan (2).pdf` for 2; only the last extension stays behind
// the number.
fs::path candidat(const fs::path& dossier, const fs::path& sur, int n) {
  if (n == 0) return dossier / sur;
  return dossier / (sur.stem().string() + " (" + std::to_string(n) + ")" + sur.extension().string());
}

}  // namespace

fs::path cheminLibre(const fs::path& dossier, std::string_view nom) {
  const fs::path sur = documents::nomFichierSur(nom);
  std::error_code e;
  // `symlink_status` does not follow links, so a dangling link counts as taken. The answer
  // reserves nothing: another program may take the name before it is used.
  for (int n = 0; n < kEssaisMax; ++n)
    if (auto chemin = candidat(dossier, sur, n); !fs::exists(fs::symlink_status(chemin, e))) return chemin;
  throw Erreur("Impossible d’enregistrer le fichier : trop de fichiers portent déjà le nom « " + sur.string() + " ».");
}

fs::path enregistrerTelechargement(const fs::path& dossier, std::string_view nom, std::string_view octets) {
  std::error_code e;
  // The error is not read here: if the folder is still missing, `open` fails and raises.
  fs::create_directories(dossier, e);
  const fs::path sur = documents::nomFichierSur(nom);
  for (int n = 0; n < kEssaisMax; ++n) {
    const fs::path chemin = candidat(dossier, sur, n);
    // O_EXCL: a file created meanwhile by someone else is never overwritten.
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      // Only a taken name moves on to the next number; other errors would recur for each
      // candidate.
      if (errno == EEXIST) continue;
      throw Erreur("Impossible d’enregistrer le fichier dans " + dossier.string() + ".");
    }
    std::size_t ecrit = 0;
    // `write` may accept only part: if 60 of 100 bytes go through, the next turn sends the
    // remaining 40. Empty content skips the loop and leaves an empty file.
    while (ecrit < octets.size()) {
      const ssize_t r = ::write(fd, octets.data() + ecrit, octets.size() - ecrit);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      ecrit += static_cast<std::size_t>(r);
    }
    const bool complet = ecrit == octets.size();
    // `close` comes first in the test so the descriptor is released even after a short write; its
    // own failure can reveal a late write error. Removing the file is right because O_EXCL proves
    // this call created it.
    if (::close(fd) != 0 || !complet) {
      fs::remove(chemin, e);
      throw Erreur("Impossible d’enregistrer le fichier " + chemin.string() + ".");
    }
    return chemin;
  }
  throw Erreur("Impossible d’enregistrer le fichier : trop de fichiers portent déjà le nom « " + sur.string() + " ».");
}

}  // namespace merovak::host
