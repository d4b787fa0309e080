/*
 * Starts child programs through posix_spawn and probes TCP ports. `lancer` resolves the program,
 * prepares descriptors, directory and signals for the child, and returns a process id that its
 * caller must wait for; `executer` is `lancer` followed by that wait. Environments are plain
 * vectors of text, so callers edit a copy with the helpers here and pass it in `Lancement`.
 * Nothing is kept between calls.
 */
#include "host/ollama/processus.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

extern char** environ;

namespace merovak::host::ollama {

namespace fs = std::filesystem;

namespace {

// execvpe's rule, but with the child's PATH rather than the host's.
std::string resoudre(const std::string& programme, const std::vector<std::string>& env) {
  // A name holding a slash is not searched, so a missing file shows up only when the spawn fails.
  if (programme.find('/') != std::string::npos) return programme;
  std::stringstream path(valeurEnvironnement(env, "PATH").value_or("/usr/bin:/bin"));
  for (std::string dossier; std::getline(path, dossier, ':');) {
    // An empty element, as in "/bin::/usr/bin", stands for the current directory.
    fs::path candidat = fs::path(dossier.empty() ? "." : dossier) / programme;
    // Directories pass the X_OK test too, hence the second check.
    if (::access(candidat.c_str(), X_OK) == 0 && fs::is_regular_file(candidat)) return candidat.string();
  }
  throw std::system_error(ENOENT, std::generic_category());
}

// The pointers borrow the strings: `textes` must outlive the result and stay unchanged while it is
// used. The closing null marks the end of the array for exec.
std::vector<char*> pointeurs(std::vector<std::string>& textes) {
  std::vector<char*> r;
  for (auto& t : textes) r.push_back(t.data());
  r.push_back(nullptr);
  return r;
}

}  // namespace

std::vector<std::string> environnementCourant() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

std::optional<std::string> valeurEnvironnement(const std::vector<std::string>& env, const std::string& nom) {
  for (const auto& e : env)
    if (e.size() > nom.size() && e.compare(0, nom.size(), nom) == 0 && e[nom.size()] == '=')
      return e.substr(nom.size() + 1);
  return std::nullopt;
}

void definirEnvironnement(std::vector<std::string>& env, const std::string& nom, const std::string& valeur) {
  // The "=" is part of the comparison, so setting PATH leaves an entry such as PATHEXT=x in place.
  std::erase_if(env, [&](const std::string& e) { return e.compare(0, nom.size() + 1, nom + "=") == 0; });
  env.push_back(nom + "=" + valeur);
}

pid_t lancer(const Lancement& l) {
  std::string chemin = resoudre(l.programme, l.environnement);
  std::vector<std::string> argv = {l.programme};
  argv.insert(argv.end(), l.arguments.begin(), l.arguments.end());
  // A copy, because `pointeurs` needs writable strings and `l` is const.
  std::vector<std::string> envp = l.environnement;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd)
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  // The bridge's sockets and the data-directory lock must not live on in the runtime.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (l.dossierTravail) posix_spawn_file_actions_addchdir_np(&actions, l.dossierTravail->c_str());

  // The host blocks SIGINT/SIGTERM in its threads and ignores SIGPIPE; the child must not inherit that.
  posix_spawnattr_t attributs;
  posix_spawnattr_init(&attributs);
  sigset_t vide, defaut;
  sigemptyset(&vide);
  sigemptyset(&defaut);
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaut, s);
  posix_spawnattr_setsigmask(&attributs, &vide);
  posix_spawnattr_setsigdefault(&attributs, &defaut);
  posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  auto a = pointeurs(argv);
  auto e = pointeurs(envp);
  int erreur = posix_spawn(&pid, chemin.c_str(), &actions, &attributs, a.data(), e.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributs);
  // posix_spawn returns its error number instead of setting errno.
  if (erreur != 0) throw std::system_error(erreur, std::generic_category());
  return pid;
}

int executer(const Lancement& l) {
  pid_t pid = lancer(l);
  int statut = 0;
  while (::waitpid(pid, &statut, 0) < 0)
    if (errno != EINTR) throw std::system_error(errno, std::generic_category());
  // Exit status 3 gives 3; a child killed by SIGKILL (9) gives 137.
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
}

bool portOuvert(const std::string& adresse, int port, std::chrono::milliseconds delai) {
  sockaddr_in cible{};
  cible.sin_family = AF_INET;
  cible.sin_port = htons(static_cast<uint16_t>(port));
  // Only a numeric IPv4 address is accepted; a host name gives false without a lookup.
  if (inet_pton(AF_INET, adresse.c_str(), &cible.sin_addr) != 1) return false;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ouvert = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&cible), sizeof cible) == 0) {
    ouvert = true;
  } else if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    // A refused connection also ends the poll, so SO_ERROR tells success from failure. No event
    // within the delay gives false.
    if (::poll(&p, 1, static_cast<int>(delai.count())) == 1) {
      int erreur = 0;
      socklen_t taille = sizeof erreur;
      ouvert = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erreur, &taille) == 0 && erreur == 0;
    }
  }
  ::close(fd);
  return ouvert;
}

}  // namespace merovak::host::ollama
