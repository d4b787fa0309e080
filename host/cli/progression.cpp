/*
 * Redraws one line of stderr in place, under a mutex since drawing and destruction may come from
 * different threads.
 */
#include "host/cli/progression.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace merovak::host::cli {

BarreProgression::BarreProgression(std::string libelle)
    : libelle_(std::move(libelle)), active_(::isatty(2) == 1) {}

BarreProgression::~BarreProgression() {
  std::lock_guard verrou(mutex_);
  if (dessinee_) std::fputs("\n", stderr);
}

void BarreProgression::afficher(int pourcent) {
  if (!active_) return;
  pourcent = std::clamp(pourcent, 0, 100);
  constexpr int largeur = 30;
  // Integer division rounds down: 99 gives 29 cells of 30, so the bar is full only at 100.
  const int pleins = pourcent * largeur / 100;
  std::lock_guard verrou(mutex_);
  std::fprintf(stderr, "\r%s [%s%s] %3d %%", libelle_.c_str(), std::string(pleins, '#').c_str(),
               std::string(largeur - pleins, '.').c_str(), pourcent);
  std::fflush(stderr);
  dessinee_ = true;
}

}  // namespace merovak::host::cli
