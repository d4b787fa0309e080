/*
 * Keeps one entry per open quote and routes page and host calls to its session. Each call copies
 * the entry's shared pointer under the registry lock, lets that lock go, then works under the
 * entry's own lock, so work on one quote does not hold up another. Where both locks are held, the
 * entry's is taken first and the registry's second; the reverse order could deadlock. The session
 * pointer is checked again once the entry is locked, because the session may have ended in
 * between. Patches leave through the publishing callback, which names the page to skip.
 */
#include "app/sessions/registre.hpp"

#include <utility>

#include "app/core/erreurs.hpp"
#include "app/core/identifiants.hpp"
#include "app/quotes/structure.hpp"
#include "app/repo/depots.hpp"
#include "app/repo/parametres.hpp"

namespace merovak::sessions {

using nlohmann::json;

namespace {

const char* const kTexteIntrouvable =
    "Ce devis est introuvable. Il a peut-être été supprimé ou la sauvegarde locale a été effacée.";

// Keys are read from the JSON form because the save works on that form too, so both sides compare
// the same names.
std::set<std::string> cles(const Devis& d) {
  std::set<std::string> s;
  const json j = d;
  for (auto it = j.begin(); it != j.end(); ++it) s.insert(it.key());
  return s;
}

// Work packages as the repository stores them.
class BibliothequeStockee final : public BibliothequeOuvrages {
 public:
  explicit BibliothequeStockee(graph::ServiceGraphe& graphe) : graphe_(graphe) {}
  Ouvrage enregistrer(const Ouvrage& ouvrage) override { return repo::enregistrer(graphe_, ouvrage); }
  std::optional<Ouvrage> lire(const std::string& id) override { return repo::obtenir<Ouvrage>(graphe_.base(), id); }

 private:
  // Borrowed, not owned: the adapter lives on the stack of one `appliquer` call and must not
  // outlive the graph service.
  graph::ServiceGraphe& graphe_;
};

}  // namespace

RegistreSessions::RegistreSessions(CatalogueHote& catalogue, Publier publier)
    : catalogue_(catalogue), publier_(std::move(publier)) {}

// The returned pointer shares ownership, so an entry removed from the map meanwhile stays valid
// for the caller. The registry lock is released on return, which lets the caller lock the entry.
std::shared_ptr<RegistreSessions::Entree> RegistreSessions::trouver(const std::string& id) const {
  std::lock_guard verrou(mutex_);
  const auto it = entrees_.find(id);
  return it == entrees_.end() ? nullptr : it->second;
}

// Takes the registry lock itself, so call it without holding that lock; holding an entry's lock is
// fine.
void RegistreSessions::refuserSansSession(const std::string& id) const {
  std::lock_guard verrou(mutex_);
  throw Erreur(remplacees_.contains(id) ? kTexteSessionRemplacee : kTexteSansSession);
}

std::string RegistreSessions::creer(graph::ServiceGraphe& graphe) {
  const Parametres p = repo::creerParametresSiAbsents(graphe);
  Devis d;
  d.nom_chantier = "Nouveau chantier";
  d.statut = StatutDevis::brouillon;
  d.lignes.push_back(quotes::nouveauLot(nouvelIdentifiant(), "1", p.taux_tva_defaut, 1));
  json champs = d;
  // The repository gives the id, number and dates.
  for (const char* cle : {"id", "numero", "cree_le", "modifie_le"}) champs.erase(cle);
  return repo::enregistrerDevis(graphe, champs).id;
}

json RegistreSessions::ouvrir(graph::ServiceGraphe& graphe, const std::string& id, const std::string& page) {
  std::shared_ptr<Entree> e;
  {
    std::lock_guard verrou(mutex_);
    // Opening lifts the mark left by `terminerToutes`; later refusals for this quote go back to
    // the ordinary text.
    remplacees_.erase(id);
    // The entry goes into the map before the quote is read, so two pages opening it together share
    // one entry and the second waits on its lock instead of loading a second copy.
    auto& place = entrees_[id];
    if (!place) place = std::make_shared<Entree>();
    e = place;
  }
  std::lock_guard verrou(e->mutex);
  if (!e->session) {
    const auto stocke = repo::obtenir<Devis>(graphe.base(), id);
    if (!stocke) {
      std::lock_guard v(mutex_);
      if (entrees_[id] == e && e->pages.empty()) entrees_.erase(id);
      throw Erreur(kTexteIntrouvable);
    }
    // Remembered for the save, which must send null for each stored key the working copy has
    // dropped.
    e->clesStockees = cles(*stocke);
    e->session = std::make_unique<Session>(*stocke, catalogue_.lire(graphe.base()), [] { return nouvelIdentifiant(); });
  } else if (auto patch = e->session->rafraichir(catalogue_.lire(graphe.base()))) {
    // Pages already on the session get the price changes as a patch; the joining page is skipped
    // because it receives the whole copy below.
    publier_(*patch, page);
  }
  // A set, so a page that opens twice counts once and a single close releases it.
  e->pages.insert(page);
  return e->session->copie();
}

template <class F>
auto RegistreSessions::lireOuverte(const std::string& id, F lire) const
    -> std::optional<decltype(lire(std::declval<const Session&>()))> {
  // An unknown quote and an ended session both give an empty result; the caller decides whether
  // that is an error. The reader runs under the lock, so it should return a value and not a
  // reference into the session.
  auto e = trouver(id);
  if (!e) return std::nullopt;
  std::lock_guard verrou(e->mutex);
  if (!e->session) return std::nullopt;
  return lire(std::as_const(*e->session));
}

json RegistreSessions::copie(const std::string& id) {
  auto copie = lireOuverte(id, [](const Session& s) { return s.copie(); });
  // Does not return, so the optional holds a value on the next line.
  if (!copie) refuserSansSession(id);
  return std::move(*copie);
}

json RegistreSessions::besoins(const std::string& id) {
  auto besoins = lireOuverte(id, [](const Session& s) { return s.besoins(); });
  if (!besoins) refuserSansSession(id);
  return std::move(*besoins);
}

json RegistreSessions::appliquer(graph::ServiceGraphe& graphe, const std::string& id, const std::string& page,
                                 const std::vector<Operation>& operations, std::optional<std::int64_t> accuse) {
  auto e = trouver(id);
  if (!e) refuserSansSession(id);
  // Read before the entry is locked, so the session is not held during the catalogue read.
  const auto catalogue = catalogue_.lire(graphe.base());
  BibliothequeStockee bibliotheque(graphe);
  std::lock_guard verrou(e->mutex);
  if (!e->session) refuserSansSession(id);
  e->session->prendreCatalogue(catalogue);
  // A failed operation still answers its patch to the others: the ones before it are applied.
  try {
    json patch = e->session->appliquer(operations, accuse, &bibliotheque);
    publier_(patch, page);
    return patch;
  } catch (...) {
    // The exception carries no patch, yet the version has moved on. The full copy therefore goes
    // to every page, the caller included, hence the empty page name.
    publier_(e->session->copie(), "");
    throw;
  }
}

json RegistreSessions::enregistrer(graph::ServiceGraphe& graphe, const std::string& id, const std::string& page) {
  auto e = trouver(id);
  if (!e) refuserSansSession(id);
  std::lock_guard verrou(e->mutex);
  if (!e->session) refuserSansSession(id);
  Session& s = *e->session;
  const std::int64_t version = s.version();
  json champs = s.aEnregistrer();
  // The repository merges field by field: what the copy no longer has is cleared.
  for (const auto& cle : e->clesStockees)
    if (!champs.contains(cle)) champs[cle] = nullptr;
  // Removed after the loop above, which would otherwise put it back as null when the stored record
  // has that key.
  champs.erase("modifie_le");
  Devis stocke;
  try {
    stocke = repo::enregistrerDevis(graphe, champs);
  } catch (const Erreur& err) {
    // Compares the text, not the pointer. The session is also reset because other threads may
    // still hold this entry after it leaves the map.
    if (std::string_view(err.what()) == repo::kMessageProjetSupprime) {
      std::lock_guard v(mutex_);
      entrees_.erase(id);
      e->session.reset();
    }
    throw;
  }
  // The next save must clear against what is stored now, not against what was first loaded.
  e->clesStockees = cles(stocke);
  json patch = s.enregistre(stocke, version);
  publier_(patch, page);
  return {{"patch", std::move(patch)}, {"statut", code(stocke.statut)}};
}

void RegistreSessions::fermer(const std::string& id, const std::string& page) {
  auto e = trouver(id);
  if (!e) return;
  std::lock_guard verrou(e->mutex);
  e->pages.erase(page);
  if (!e->pages.empty()) return;
  std::lock_guard v(mutex_);
  const auto it = entrees_.find(id);
  // The pointer comparison protects a newer entry opened under the same id: only the entry this
  // page left is removed.
  if (it != entrees_.end() && it->second == e) entrees_.erase(it);
}

std::optional<json> RegistreSessions::appliquerSiOuverte(db::Database& db, const std::string& id,
                                                       const std::vector<Operation>& operations) {
  auto e = trouver(id);
  if (!e) return std::nullopt;
  const auto catalogue = catalogue_.lire(db);
  std::lock_guard verrou(e->mutex);
  if (!e->session) return std::nullopt;
  e->session->prendreCatalogue(catalogue);
  // No acknowledgement number and no work-package library are passed on this path, unlike a page's
  // batch.
  json patch = e->session->appliquer(operations);
  publier_(patch, "");
  return patch;
}

// Looks only for an entry in the map and does not wait for its lock, so the answer can be out of
// date as soon as it is returned.
bool RegistreSessions::estOuverte(const std::string& id) const { return trouver(id) != nullptr; }

std::optional<Devis> RegistreSessions::devisOuvert(const std::string& id) const {
  return lireOuverte(id, [](const Session& s) { return s.aEnregistrer(); });
}

void RegistreSessions::terminerToutes() {
  std::map<std::string, std::shared_ptr<Entree>> fermees;
  {
    std::lock_guard verrou(mutex_);
    // Emptying the map and marking the ids under one lock means no caller can find the quote gone
    // without also finding the replacement mark.
    fermees.swap(entrees_);
    for (const auto& [id, _] : fermees) remplacees_.insert(id);
  }
  for (const auto& [id, e] : fermees) {
    {
      std::lock_guard verrou(e->mutex);
      // A call that fetched the entry before the swap finds a null session once it gets the lock,
      // and so cannot save the old copy.
      e->session.reset();
      e->pages.clear();
    }
    publier_(json{{"id", id}, {"fin", kTexteSessionRemplacee}}, "");
  }
}

void RegistreSessions::rafraichir(db::Database& db) {
  std::vector<std::shared_ptr<Entree>> toutes;
  {
    std::lock_guard verrou(mutex_);
    // Copies the pointers so that the registry lock is not held while waiting for busy sessions.
    for (const auto& [_, e] : entrees_) toutes.push_back(e);
  }
  if (toutes.empty()) return;
  const auto catalogue = catalogue_.lire(db);
  for (const auto& e : toutes) {
    std::lock_guard verrou(e->mutex);
    if (!e->session) continue;
    if (auto patch = e->session->rafraichir(catalogue)) publier_(*patch, "");
  }
}

}  // namespace merovak::sessions
