#pragma once
// Inside a session: the bookkeeping of one batch and the handlers that apply each operation to the
// working copy. Adding an operation is adding its type (operations.hpp), its reader row
// (operations.cpp) and its handler here; the compiler names a missing handler.
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/quotes/liens_catalogue.hpp"
#include "app/sessions/session.hpp"

namespace merovak::sessions {

// A grouping line: its amounts come from its sub-lines.
inline bool estGroupe(const LigneDevis& l) { return l.est_ligne_regroupement.value_or(false); }

// What one batch changed, gathered while its operations run.
struct Session::Lot {
  std::set<std::string> touchees;  // lines edited in place
  std::optional<std::vector<LigneDevis>> avant;  // the lines before the first shape change
  std::optional<std::unordered_map<std::string, pricing::TotauxBranche>> sommesAvant;
  bool tout = false;  // every line must be priced again
  bool rangees = false;
  bool entete = false;
  bool besoins = false;  // a recipe, quantity or the tree changed: the bill of materials is computed again
  std::vector<std::string> nouvelles;
  std::optional<std::string> message;
  std::vector<std::string> recentes;  // lines the running operation edited, checked when it ends
  bool renumeroter = false;  // numbers are given once, when the batch ends
  bool arbre = false;  // the running operation reshaped the tree: its rules are checked when it ends
  std::optional<std::string> insertion;  // the insertion point, while no reshaping moved it
  std::optional<std::int64_t> ordreMax;  // the largest `ordre`, while only appends ran
  void toucher(const std::string& id) {
    touchees.insert(id);
    recentes.push_back(id);
  }
};

// One operation applied to the session's working copy; `std::visit` picks its handler.
class Session::Execution {
 public:
  Execution(Session& session, Lot& lot, BibliothequeOuvrages* bibliotheque)
      : s_(session), lot(lot), bibliotheque(bibliotheque), lignes(session.devis_.lignes) {}

  // The lines before the first shape change of the batch, to tell what the patch must carry.
  void noterAvant();

  void operator()(const ChampDevis& o);
  void operator()(const ChoisirClient& o);
  void operator()(const PourcentageMarge& o);
  void operator()(const ChampsLigne& o);
  void operator()(const SaisieMontant& o);
  void operator()(const SaisieHeures& o);
  void operator()(const AjouterLot& o);
  void operator()(const AjouterSousLigne& o);
  void operator()(const AjouterLigne& o);
  void operator()(const Deplacer& o);
  void operator()(const Deposer& o);
  void operator()(const Supprimer& o);
  void operator()(const Renumeroter& o);
  void operator()(const Categories& o);
  void operator()(const InsererLignes& o);
  void operator()(const RemplacerLigne& o);
  void operator()(const RemplacerLignes& o);
  void operator()(const AjouterOuvrage& o);
  void operator()(const RattacherOuvrage& o);
  void operator()(const QuantitesPlan& o);
  void operator()(const RecetteLigne& o);
  void operator()(const AjouterComposant& o);
  void operator()(const CreerOuvrageDepuisLigne& o);
  void operator()(const DupliquerOuvrage& o);
  void operator()(const DetacherOuvrage& o);
  void operator()(const MettreAJourOuvrage& o);
  void operator()(const AttacherPoints& o);
  void operator()(const RetirerPoint& o);
  void operator()(const VerdictPoint& o);

 private:
  template <class T>
  void saisir(const T& o);
  template <class T>
  void changerPoints(const T& o);

  void restructurer(quotes::Lignes nouvelles);
  std::int64_t ordreSuivant();
  void ajouterEnFin(LigneDevis l);
  std::optional<std::string> pointInsertion();
  void ligneVide(const std::string& parent);
  void suivrePhases(const LigneDevis& ligne);
  const Ouvrage& ouvrage(const std::string& id) const;
  LigneDevis* lignePrix(const std::string& id);
  BibliothequeOuvrages& stockage() const;
  quotes::Chiffrage chiffrage() const;
  void lierStocke(const std::string& id, const Ouvrage& stocke);

  Session& s_;
  Lot& lot;
  BibliothequeOuvrages* bibliotheque;
  quotes::Lignes& lignes;
};

}  // namespace merovak::sessions
