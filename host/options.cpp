#include "host/options.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "app/core/erreurs.hpp"

namespace merovak::host {

namespace fs = std::filesystem;

Options lireOptions(const std::vector<std::string>& arguments) {
  Options o;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    auto valeur = [&](const char* option) -> std::string {
      if (i + 1 >= arguments.size()) throw Erreur(std::string("L'option ") + option + " attend une valeur.");
      return arguments[++i];
    };
    if (a == "serve")
      o.mode = Mode::Web;
    else if (a == "--headless")
      o.mode = o.mode == Mode::Web ? Mode::Web : Mode::SansFenetre;
    else if (a == "--help" || a == "-h")
      o.aide = true;
    else if (a == "--port") {
      std::string v = valeur("--port");
      char* fin = nullptr;
      long p = std::strtol(v.c_str(), &fin, 10);
      if (v.empty() || *fin != '\0' || p < 0 || p > 65535) throw Erreur("Port invalide : " + v + ".");
      o.port = static_cast<int>(p);
    } else if (a == "--data-dir")
      o.dossierDonnees = fs::path(valeur("--data-dir"));
    else if (a == "--token") {
      o.jeton = valeur("--token");
      if (o.jeton->size() < 16) throw Erreur("Le jeton de session doit compter au moins 16 caractères.");
    } else
      throw Erreur("Option inconnue : " + a + ". Voir merovak --help.");
  }
  return o;
}

std::string texteAide() {
  return "Merovak " + std::string(Identite::version) +
         " — chiffrage local-first\n\n"
         "Utilisation :\n"
         "  merovak [options]            ouvre la fenêtre de l'application\n"
         "  merovak --headless [options] mode hôte sans fenêtre (ouvrez l'adresse affichée dans un navigateur)\n"
         "  merovak serve [options]      mode web : l'interface comme application web installable\n\n"
         "Options :\n"
         "  --port N        port d'écoute sur 127.0.0.1 (0 = un port libre, par défaut)\n"
         "  --data-dir DIR  dossier des données (sinon MEROVAK_DATA_DIR, sinon ~/.local/share/fr.merovak.desktop)\n"
         "  --token T       jeton de session (sinon MEROVAK_TOKEN, sinon un jeton aléatoire)\n"
         "  --help          affiche cette aide\n";
}

namespace {
fs::path dossierUtilisateur(const char* variableXdg, const char* relatifMaison) {
  const char* xdg = std::getenv(variableXdg);
  if (xdg && *xdg) return fs::path(xdg) / Identite::identifiant;
  const char* maison = std::getenv("HOME");
  return fs::path(maison && *maison ? maison : "/tmp") / relatifMaison / Identite::identifiant;
}
}  // namespace

fs::path dossierDonnees(const Options& options) {
  if (options.dossierDonnees) return *options.dossierDonnees;
  const char* env = std::getenv("MEROVAK_DATA_DIR");
  if (env && *env) return env;
  return dossierUtilisateur("XDG_DATA_HOME", ".local/share");
}

fs::path dossierCache() {
  const char* env = std::getenv("MEROVAK_CACHE_DIR");
  if (env && *env) return env;
  return dossierUtilisateur("XDG_CACHE_HOME", ".cache");
}

VerrouInstance::VerrouInstance(const fs::path& dossier) {
  auto fichier = dossier / "merovak.lock";
  fd_ = ::open(fichier.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) throw Erreur("Impossible de créer le verrou " + fichier.string() + ".");
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    fd_ = -1;
    throw Erreur("Merovak est déjà ouvert sur le dossier de données " + dossier.string() +
                 ". Fermez l'autre instance ou choisissez un autre dossier avec --data-dir.");
  }
}

VerrouInstance::~VerrouInstance() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace merovak::host
