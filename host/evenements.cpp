/*
 * Copies each published event into the queue of every subscriber but the excluded one, and lets
 * each stream's thread collect its own queue through attendre. One mutex guards the list, the
 * queues and the closed flag.
 */
#include "host/evenements.hpp"

namespace merovak::host {

namespace {
// A page that stops reading must not make the host hold its events forever.
constexpr size_t kFileMax = 1000;
}

std::shared_ptr<Evenements::Abonne> Evenements::abonner(std::string client) {
  auto a = std::make_shared<Abonne>();
  a->client = std::move(client);
  std::lock_guard verrou(mutex_);
  abonnes_.push_back(a);
  return a;
}

void Evenements::desabonner(const std::shared_ptr<Abonne>& abonne) {
  std::lock_guard verrou(mutex_);
  abonnes_.remove(abonne);
}

void Evenements::publier(const std::string& evenement, const nlohmann::json& donnees, const std::string& exclure) {
  // dump escapes line breaks inside strings, so the JSON fits on one data line.
  std::string trame = "event: " + evenement + "\ndata: " + donnees.dump() + "\n\n";
  {
    std::lock_guard verrou(mutex_);
    for (auto& a : abonnes_) {
      if (!exclure.empty() && a->client == exclure) continue;
      // At 1000 waiting frames the oldest is dropped for the new one.
      if (a->file.size() >= kFileMax) a->file.pop_front();
      a->file.push_back(trame);
    }
  }
  // All subscribers share one condition variable, so each wakes and checks its own queue.
  cv_.notify_all();
}

std::optional<std::string> Evenements::attendre(const std::shared_ptr<Abonne>& abonne,
                                                std::chrono::milliseconds delai) {
  std::unique_lock verrou(mutex_);
  cv_.wait_for(verrou, delai, [&] { return ferme_ || !abonne->file.empty(); });
  // Closing wins over frames still queued.
  if (ferme_) return std::nullopt;
  std::string sortie;
  while (!abonne->file.empty()) {
    sortie += abonne->file.front();
    abonne->file.pop_front();
  }
  return sortie;
}

void Evenements::fermer() {
  {
    std::lock_guard verrou(mutex_);
    ferme_ = true;
  }
  cv_.notify_all();
}

}  // namespace merovak::host
