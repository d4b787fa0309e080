#pragma once
// Runs a piece of code in a forked child and reports how it ended and its peak resident memory
// (`VmHWM`), so that a test can bound what a hostile input costs without risking its own process.
// The child's address space may grow by a limit, so code that would grow without bound fails there
// instead of taking the machine's memory.
//
// Under AddressSanitizer resident memory also holds the shadow and the quarantine of freed blocks,
// and code runs several times slower: peaks read 0 there (not measurable) and deadlines are longer.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <string>

namespace merovak::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSousAsan = true;
#else
inline constexpr bool kSousAsan = false;
#endif

struct IssueEnfant {
  bool termine = false;    // ended before the deadline (else it was killed)
  std::string message;     // what the code answered, or the text of the exception it raised
  std::size_t creteMio = 0;  // VmHWM of the child when it ended (0 under AddressSanitizer)
};

inline std::size_t lireStatutKio(const char* champ) {
  std::ifstream statut("/proc/self/status");
  const std::string prefixe = std::string(champ) + ":";
  for (std::string ligne; std::getline(statut, ligne);)
    if (ligne.rfind(prefixe, 0) == 0) return std::strtoull(ligne.c_str() + prefixe.size(), nullptr, 10);
  return 0;
}

inline std::size_t creteMemoireMio() { return kSousAsan ? 0 : lireStatutKio("VmHWM") / 1024; }

// `limiteMio`: how far the child's address space may grow beyond the parent's.
inline IssueEnfant executerDansEnfant(const std::function<std::string()>& code, std::chrono::seconds delai,
                                      std::size_t limiteMio = 2048) {
  if (kSousAsan) delai *= 6;
  int tube[2];
  if (pipe(tube) != 0) return {};
  const std::size_t plafond = (lireStatutKio("VmSize") << 10) + (limiteMio << 20);
  const pid_t pid = fork();
  if (pid == 0) {
    close(tube[0]);
    const rlimit limite{plafond, plafond};
    setrlimit(RLIMIT_AS, &limite);
    // The peak is the child's own, from the memory it shares with the parent at the fork.
    std::ofstream("/proc/self/clear_refs") << "5";
    std::string message;
    try {
      message = code();
    } catch (const std::exception& e) {
      message = e.what();
    }
    const std::string rapport = std::to_string(creteMemoireMio()) + "\n" + message;
    for (std::size_t ecrit = 0; ecrit < rapport.size();) {
      const auto n = write(tube[1], rapport.data() + ecrit, rapport.size() - ecrit);
      if (n <= 0) break;
      ecrit += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(tube[1]);
  IssueEnfant issue;
  std::string rapport;
  const auto fin = std::chrono::steady_clock::now() + delai;
  for (;;) {
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
    pollfd p{tube[0], POLLIN, 0};
    if (reste.count() <= 0 || poll(&p, 1, static_cast<int>(reste.count())) <= 0) break;
    char tampon[4096];
    const auto n = read(tube[0], tampon, sizeof tampon);
    if (n <= 0) {
      issue.termine = true;
      break;
    }
    rapport.append(tampon, static_cast<std::size_t>(n));
  }
  close(tube[0]);
  if (!issue.termine) kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  const auto saut = rapport.find('\n');
  if (saut == std::string::npos) {
    issue.termine = false;
    return issue;
  }
  issue.creteMio = std::strtoull(rapport.c_str(), nullptr, 10);
  issue.message = rapport.substr(saut + 1);
  return issue;
}

}  // namespace merovak::test
