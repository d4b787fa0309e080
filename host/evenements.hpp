#pragma once
// Server-Sent Events fan-out: every page holds one stream; `publier` queues an event for each
// page except, for the bus relay, the sender.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace merovak::host {

class Evenements {
 public:
  struct Abonne {
    std::string client;
    std::deque<std::string> file;
  };

  std::shared_ptr<Abonne> abonner(std::string client);
  void desabonner(const std::shared_ptr<Abonne>& abonne);

  // `exclure`: a client id that must not receive the event (the sender of a bus message).
  void publier(const std::string& evenement, const nlohmann::json& donnees, const std::string& exclure = {});

  // Next frame for this subscriber, waiting at most `delai`; empty when nothing came (send a ping),
  // nullopt once the hub is closed.
  std::optional<std::string> attendre(const std::shared_ptr<Abonne>& abonne, std::chrono::milliseconds delai);

  // Ends every stream (host shutdown).
  void fermer();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::list<std::shared_ptr<Abonne>> abonnes_;
  bool ferme_ = false;
};

}  // namespace merovak::host
