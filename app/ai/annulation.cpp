#include "app/ai/annulation.hpp"

#include <mutex>
#include <set>

namespace merovak::ai {

namespace {

struct Registre {
  std::mutex mutex;
  std::set<AppelIaEnCours*> appels;
};

Registre& registre() {
  static Registre r;
  return r;
}

}  // namespace

AppelIaEnCours::AppelIaEnCours(httplib::Client& client) : client_(client) {
  auto& r = registre();
  std::lock_guard verrou(r.mutex);
  r.appels.insert(this);
}

AppelIaEnCours::~AppelIaEnCours() {
  auto& r = registre();
  std::lock_guard verrou(r.mutex);
  r.appels.erase(this);
}

std::size_t annulerAppelsIa() {
  auto& r = registre();
  // Held during the cut: a call cannot end (and free its client) while its socket is being shut.
  std::lock_guard verrou(r.mutex);
  for (AppelIaEnCours* appel : r.appels) {
    appel->annule_ = true;
    appel->client_.stop();
  }
  return r.appels.size();
}

}  // namespace merovak::ai
