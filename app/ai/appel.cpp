/*
 * Runs one blocking HTTP request under two guards, a deadline thread and an entry in the register
 * of calls in flight. Both guards end the call by stopping the client, so `send` alone cannot tell
 * why it failed. `appelBorne` therefore reads the flags left by the guards and the receivers to
 * name the outcome.
 */
#include "app/ai/appel.hpp"

#include "app/ai/annulation.hpp"

namespace merovak::ai {

Echeance::Echeance(httplib::Client& client, std::chrono::milliseconds delai)
    : client_(client), delai_(delai), limite_(std::chrono::steady_clock::now() + delai) {
  fil_ = std::thread([this] { surveiller(); });
}

Echeance::~Echeance() {
  {
    // Set under the mutex, so the watcher cannot test `fini_`, miss the notification and sleep on
    // until the deadline.
    std::lock_guard verrou(mutex_);
    fini_ = true;
  }
  cv_.notify_all();
  fil_.join();
}

// No wake-up is needed: with a 60 s delay moved at 50 s, the watcher wakes at 60 s, reads a limit
// of 110 s and waits again.
void Echeance::repousser() {
  std::lock_guard verrou(mutex_);
  limite_ = std::chrono::steady_clock::now() + delai_;
}

void Echeance::surveiller() {
  std::unique_lock verrou(mutex_);
  while (!fini_) {
    if (std::chrono::steady_clock::now() < limite_) {
      cv_.wait_until(verrou, limite_);
      continue;
    }
    depassee_ = true;
    client_.stop();
    cv_.wait_for(verrou, std::chrono::milliseconds(100));
  }
}

namespace {

bool succes(int statut) { return statut >= 200 && statut < 300; }

}  // namespace

ReponseIa appelBorne(httplib::Client& client, httplib::Request requete, const BornesAppel& bornes,
                     const std::function<bool(std::string_view, Echeance&)>& recevoir) {
  ReponseIa r;
  bool tropGrande = false, interrompu = false;
  AppelIaEnCours appel(client);
  Echeance echeance(client, bornes.delai);
  requete.response_handler = [&](const httplib::Response& res) {
    r.statut = res.status;
    return true;
  };
  requete.content_receiver = [&](const char* donnees, size_t n, uint64_t, uint64_t) {
    if (recevoir && succes(r.statut)) {
      interrompu = !recevoir(std::string_view(donnees, n), echeance);
      return !interrompu;
    }
    if (r.corps.size() + n > bornes.tailleMax) {
      tropGrande = true;
      return false;
    }
    r.corps.append(donnees, n);
    return true;
  };
  const auto res = client.send(requete);
  // The causes come before `res`, which a stopped call also leaves empty.
  if (appel.annule())
    r.issue = IssueAppel::annule;
  else if (echeance.depassee())
    r.issue = IssueAppel::delaiDepasse;
  else if (tropGrande)
    r.issue = IssueAppel::tropVolumineuse;
  else if (interrompu)
    r.issue = IssueAppel::interrompu;
  else
    r.issue = res ? IssueAppel::reponse : IssueAppel::injoignable;
  return r;
}

std::string extraitPourMessage(std::string_view texte, std::size_t longueurMax) {
  std::string sortie;
  std::size_t caracteres = 0;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const auto c = static_cast<unsigned char>(texte[i]);
    // UTF-8 continuation bytes are not counted, so the cut falls between characters: with a limit
    // of 3, "été" stays whole and "étés" becomes "été…".
    if ((c & 0xC0) != 0x80 && caracteres++ == longueurMax) {
      sortie += "…";
      break;
    }
    sortie += c == '\n' || c == '\r' || c == '\t' ? ' ' : texte[i];
  }
  return sortie;
}

}  // namespace merovak::ai
