/*
 * Turns the arguments and the environment into checked settings, and takes the lock that keeps two
 * hosts off one data directory. lireOptions fills an Options, which verifierBase and
 * dossierDonnees then read, while dossierCache and configurationRuntime look at the environment
 * alone. A variable that is set but empty counts as unset, and refused input raises Erreur.
 * VerrouInstance creates its lock file but not the folder, which must already exist.
 */
#include "host/options.hpp"

#include <arpa/inet.h>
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
    // Returns the next argument and moves i onto it, so the loop does not read a value as an
    // option. Whatever follows is taken, even text that starts with dashes.
    auto valeur = [&](const char* option) -> std::string {
      if (i + 1 >= arguments.size()) throw Erreur(std::string("L'option ") + option + " attend une valeur.");
      return arguments[++i];
    };
    // Web wins in either order: serve overwrites an earlier --headless, and a later --headless
    // leaves Web in place.
    if (a == "serve")
      o.mode = Mode::Web;
    else if (a == "--headless")
      o.mode = o.mode == Mode::Web ? Mode::Web : Mode::SansFenetre;
    else if (a == "--help" || a == "-h")
      o.aide = true;
    else if (a == "--version")
      o.version = true;
    else if (a == "--base")
      o.base = valeur("--base");
    else if (a == "--port") {
      std::string v = valeur("--port");
      char* fin = nullptr;
      long p = std::strtol(v.c_str(), &fin, 10);
      // strtol turns empty text into 0 with fin on the terminator, which would pass as port 0,
      // hence the empty test. "80a" stops on the a, and a number too large for long comes back
      // clamped, still above 65535.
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
         "  --base locale   la base SQLite du dossier de données (la seule disponible dans cette version)\n"
         "  --version       affiche la version\n"
         "  --help          affiche cette aide\n";
}

void verifierBase(const Options& options) {
  if (!options.base || *options.base == "locale") return;
  throw Erreur("Base « " + *options.base +
               " » refusée : cette version de Merovak ne travaille que sur sa base locale (--base locale, ou "
               "sans --base).");
}

namespace {
// The XDG variable replaces the whole base folder, so relatifMaison applies only under HOME: with
// HOME=/home/u, ".cache" gives /home/u/.cache/ plus the identifier.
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

ollama::ConfigurationRuntime configurationRuntime() {
  ollama::ConfigurationRuntime c;
  if (const char* hote = std::getenv("MEROVAK_OLLAMA_HOST"); hote && *hote) {
    std::string h = hote;
    auto dp = h.rfind(':');
    std::string adresse = h.substr(0, dp == std::string::npos ? h.size() : dp);
    char* fin = nullptr;
    long port = dp == std::string::npos ? 0 : std::strtol(h.c_str() + dp + 1, &fin, 10);
    in_addr v4{};
    bool bouclage = inet_pton(AF_INET, adresse.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
    if (!bouclage || port < 1 || port > 65535 || (fin && *fin))
      throw Erreur("MEROVAK_OLLAMA_HOST invalide : « " + h + " » (attendu : 127.0.0.1:PORT).");
    c.adresse = adresse;
    c.port = static_cast<int>(port);
  }
  if (const char* r = std::getenv("MEROVAK_RESOURCE_DIR"); r && *r) {
    c.dossierRessources = fs::path(r);
  } else {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) c.dossierRessources = exe.parent_path();
  }
  return c;
}

VerrouInstance::VerrouInstance(const fs::path& dossier) {
  auto fichier = dossier / "merovak.lock";
  fd_ = ::open(fichier.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) throw Erreur("Impossible de créer le verrou " + fichier.string() + ".");
  // LOCK_NB fails at once instead of waiting for the other host. The descriptor is closed by hand
  // because a constructor that throws never gets its destructor run.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    fd_ = -1;
    throw Erreur("Merovak est déjà ouvert sur le dossier de données " + dossier.string() +
                 ". Fermez l'autre instance ou choisissez un autre dossier avec --data-dir.");
  }
}

// Closing the descriptor releases the lock; the file itself stays on disk and its presence alone
// blocks nobody.
VerrouInstance::~VerrouInstance() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace merovak::host
