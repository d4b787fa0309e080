#pragma once
// One quote being edited: its working copy (the quote record with every line priced), the figures the
// editor shows, and a version that grows by one with each applied batch of operations.
//
// `appliquer` runs a batch in order and answers a patch: what changed since the version before it,
// numbered so that a page which misses one notices (`depuis` ≠ its version) and asks for `copie`.
// A field edit re-prices only the line it touches and the grouping line above it; a shape change
// re-prices every line. Totals, the price chain, branch subtotals, the bill of materials and the row
// layout are recomputed from the priced lines after each batch.
//
// Patch (JSON): {"id", "version", "depuis", "modifie" (unsaved changes), "accuse"? (the caller's
// sequence number, echoed), "entete"? (the quote without its lines, when a quote field changed),
// "lignes"? ([{ligne, figures}] changed or re-figured, in list order), "supprimees"? (ids),
// "rangees"? (the whole row layout, when the tree's shape or colours changed), "derives" (totals and
// every figure of the totals area and dashboard), "besoinsVersion"? (the bill of materials changed: asked for apart),
// "nouvelles"? (ids of lines the batch created), "message"? (a French text for the user)}.
//
// Not thread-safe: the registry serialises calls on one session.
#include <cstdint>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/pricing/totaux.hpp"
#include "app/quotes/affichage.hpp"
#include "app/quotes/structure.hpp"
#include "app/sessions/catalogue.hpp"
#include "app/sessions/operations.hpp"

namespace merovak::sessions {

// Where the catalogue links store work packages: the registry gives the store's (its writes commit at
// once, before the line changes); tests give their own.
class BibliothequeOuvrages {
 public:
  virtual ~BibliothequeOuvrages() = default;
  // Stores the work package (a new one when its id is empty) and answers the record as stored.
  virtual Ouvrage enregistrer(const Ouvrage& ouvrage) = 0;
  // The stored work package, or none when it is gone.
  virtual std::optional<Ouvrage> lire(const std::string& id) = 0;
};

class Session {
 public:
  // Normalises the lots (which makes the copy unsaved when it changed anything) and prices every line.
  Session(Devis devis, std::shared_ptr<const Catalogue> catalogue, quotes::SourceIdentifiants ids);

  const std::string& id() const { return devis_.id; }
  std::int64_t version() const { return version_; }
  bool modifie() const { return version_ != versionEnregistree_; }
  const Devis& devis() const { return devis_; }
  const pricing::TotauxDevis& totaux() const { return totaux_; }

  // Applies the batch in order; `accuse` is echoed in the patch. An operation naming a line that does
  // not exist changes nothing; a value the rules refuse (a malformed value, a field out of its bounds,
  // a line total that overflows, a parent loop, too many lines or levels) raises `Erreur` and leaves
  // nothing of that operation behind, while the operations before it stay applied. Numbers are given
  // once, when the batch ends; a batch of additions costs in proportion to its size.
  // The catalogue links that store a work package raise without `bibliotheque`.
  nlohmann::json appliquer(const std::vector<Operation>& operations, std::optional<std::int64_t> accuse = {},
                           BibliothequeOuvrages* bibliotheque = nullptr);

  // A newer catalogue snapshot: every line priced again; the patch does not make the copy unsaved.
  std::optional<nlohmann::json> rafraichir(std::shared_ptr<const Catalogue> catalogue);
  // The same, folded into the next `appliquer` (a client created just before choosing it).
  void prendreCatalogue(std::shared_ptr<const Catalogue> catalogue);

  // The whole state as a page opens it: {"id", "version", "modifie", "entete", "lignes", "rangees",
  // "derives", "besoinsVersion"}.
  nlohmann::json copie() const;
  // The bill of materials and its version: {"version", "besoins"}.
  nlohmann::json besoins() const;

  // What a save stores: the working copy with the season and the follow-up gaps of the totals shown.
  Devis aEnregistrer() const;
  // The save of version `version` answered `stocke`: the repository's fields (number, dates, gaps) are
  // taken; the copy is saved unless it changed meanwhile. Answers the patch for the other pages.
  nlohmann::json enregistre(const Devis& stocke, std::int64_t version);

 private:
  struct Lot;  // the bookkeeping of one batch
  class Execution;  // applies one operation
  void appliquerUne(const Operation& op, Lot& lot, BibliothequeOuvrages* bibliotheque);
  std::exception_ptr executer(const std::vector<Operation>& operations, Lot& lot, BibliothequeOuvrages* bibliotheque);
  std::unordered_map<std::string, LigneDevis> chiffrerLot(Lot& lot);
  void lignesDuPatch(const Lot& lot, const std::vector<pricing::TotauxBranche>& sommesAvant,
                     const std::unordered_map<std::string, LigneDevis>& parentsAvant, nlohmann::json& patch) const;
  void controler(Lot& lot, std::size_t nouvellesAvant);
  void recalculer(bool rangees, bool besoins);
  void indexer();
  nlohmann::json entreeLigne(std::size_t i) const;
  nlohmann::json entete() const;
  nlohmann::json derives() const;
  nlohmann::json rangeesJson() const;
  void chiffrerTout();
  void chiffrerLigneEtParents(std::size_t i);
  pricing::ContexteChiffrage contexte() const;
  double tauxTva() const;
  std::optional<std::size_t> indice(const std::string& id) const;

  Devis devis_;
  std::shared_ptr<const Catalogue> catalogue_;
  quotes::SourceIdentifiants ids_;
  Parametres effectifs_;
  std::unordered_map<std::string, std::size_t> index_;
  pricing::TotauxDevis totaux_;
  std::vector<pricing::TotauxBranche> sommes_;
  std::vector<pricing::BesoinMateriau> besoins_;
  std::vector<quotes::RangeeArbre> rangees_;
  std::int64_t version_ = 1;
  std::int64_t versionEnregistree_ = 1;
  std::int64_t versionBesoins_ = 1;
  bool forcerTout_ = false;
};

}  // namespace merovak::sessions
