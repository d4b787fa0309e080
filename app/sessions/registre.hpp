#pragma once
// The open editing sessions of the host, one per quote, shared by every page showing that quote.
//
// A page opens (or joins) the session of a quote, sends batches of operations and asks for saves; the
// registry answers the caller's patch and hands the same patch to `Publier` for the other pages (the
// event stream), so a read-only page follows the owner's edits. Calls on one session run one at a
// time; different quotes do not wait for each other. The session ends when its last page closes it.
//
// Host commands that change a quote the user may have open (assistant, catalogue picker, workbook
// import, plan measurements) call `appliquerSiOuverte`: with a session open the operation goes through
// it and every page gets the patch; without one they write the stored quote as before.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/graph/commit.hpp"
#include "app/sessions/catalogue.hpp"
#include "app/sessions/session.hpp"

namespace merovak::sessions {

// The answer for a quote whose editing session has ended (every page closed it).
inline constexpr const char* kTexteSansSession = "Ce devis n'est plus ouvert : rechargez la page.";
// The answer for a quote whose editing session a restore or a reset of the data ended.
inline constexpr const char* kTexteSessionRemplacee =
    "Ce devis a été remplacé (restauration ou réinitialisation) : rechargez-le.";

class RegistreSessions {
 public:
  // `publier(patch, pageExclue)`: sends a patch to every page but `pageExclue` (empty: to all).
  using Publier = std::function<void(const nlohmann::json& patch, const std::string& pageExclue)>;

  RegistreSessions(CatalogueHote& catalogue, Publier publier);

  // A new quote stored as the editor creates it (one empty lot, the settings' VAT rate; the settings
  // row created when missing); answers its id.
  std::string creer(graph::ServiceGraphe& graphe);

  // Opens or joins the session of quote `id` for `page`; answers its copy. Raises `Erreur` with the
  // missing-quote text when the quote is not stored.
  nlohmann::json ouvrir(graph::ServiceGraphe& graphe, const std::string& id, const std::string& page);
  // The copy of an open session (a page that missed a patch). Raises when none is open.
  nlohmann::json copie(const std::string& id);
  // The bill of materials of an open session, {"version", "besoins"}. Raises when none is open.
  nlohmann::json besoins(const std::string& id);
  // Applies a batch for `page`; answers the patch and publishes it to the other pages.
  // The session first takes the current catalogue snapshot (a client or work package stored just before).
  // The catalogue links store their work packages through the work-package repository at once.
  nlohmann::json appliquer(graph::ServiceGraphe& graphe, const std::string& id, const std::string& page,
                           const std::vector<Operation>& operations, std::optional<std::int64_t> accuse);
  // Stores the working copy through the quote repository. Raises "PROJET_SUPPRIME" (and ends the
  // session) for a deleted quote. Answers {"patch", "statut"}; the patch also goes to the other pages.
  nlohmann::json enregistrer(graph::ServiceGraphe& graphe, const std::string& id, const std::string& page);
  // `page` leaves the session; the last one ends it. Closing twice is harmless.
  void fermer(const std::string& id, const std::string& page);

  // For host commands: applies the batch when the quote has an open session and publishes the patch
  // to every page; answers it, or nothing when no session is open.
  std::optional<nlohmann::json> appliquerSiOuverte(db::Database& db, const std::string& id,
                                                   const std::vector<Operation>& operations);
  bool estOuverte(const std::string& id) const;
  // The working copy of quote `id` as it would be stored, when a session is open: documents print
  // what the user sees, saved or not.
  std::optional<Devis> devisOuvert(const std::string& id) const;

  // After catalogue tables changed: re-prices every open session on the new snapshot and publishes.
  void rafraichir(db::Database& db);

  // The stored data were replaced (restore, reset): every open session ends without saving, each page
  // hears {"id", "fin": kTexteSessionRemplacee} on the `session` stream, and until the quote is opened
  // again every call naming it (a save above all, which would bring the old copy back) answers that
  // text. Waits for a call under way on a session to finish.
  void terminerToutes();

 private:
  struct Entree {
    std::mutex mutex;
    std::unique_ptr<Session> session;
    std::set<std::string> pages;
    std::set<std::string> clesStockees;  // the stored record's keys, to clear what the copy dropped
  };
  std::shared_ptr<Entree> trouver(const std::string& id) const;
  // The refusal for a quote with no open session.
  [[noreturn]] void refuserSansSession(const std::string& id) const;
  // `lire(session)` under the session's lock when quote `id` has one open; nothing otherwise.
  template <class F>
  auto lireOuverte(const std::string& id, F lire) const -> std::optional<decltype(lire(std::declval<const Session&>()))>;

  CatalogueHote& catalogue_;
  Publier publier_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Entree>> entrees_;
  std::set<std::string> remplacees_;  // sessions a restore or reset ended, until opened again
};

}  // namespace merovak::sessions
