/*
 * Applies the operations of a batch to a session's quote, one `operator()` per kind of operation.
 * Each finds its line through the session's index, checks the change, edits `lignes` or the quote
 * header, and notes in `lot` which lines were touched or created and which wider work is due.
 * Changes of structure go through `restructurer`, additions at the end through `ajouterEnFin`;
 * both keep the index and the cached order in step with the list. Most operations on an unknown
 * line id do nothing, while invalid values throw an `Erreur`.
 */
#include "app/sessions/execution.hpp"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "app/core/controle_parametres.hpp"
#include "app/core/erreurs.hpp"
#include "app/core/formats.hpp"
#include "app/core/limites.hpp"
#include "app/plans/lignes.hpp"
#include "app/pricing/arrondi.hpp"
#include "app/pricing/chaine.hpp"
#include "app/pricing/composants.hpp"
#include "app/pricing/lignes.hpp"
#include "app/quotes/controle.hpp"
#include "app/quotes/deplacement.hpp"
#include "app/quotes/liens_catalogue.hpp"
#include "app/quotes/phases.hpp"
#include "app/quotes/points_conformite.hpp"

namespace merovak::sessions {

using nlohmann::json;
using pricing::arrondirCentimes;

namespace {

const char* const kTexteLotCree = "Un lot a été créé automatiquement pour accueillir la ligne.";

// The fields of the quote a page may not set: the repository owns them.
const std::set<std::string, std::less<>> kChampsReserves{"id", "numero", "lignes", "cree_le", "modifie_le"};
// The cost names `saisir` accepts. A name added here also needs its own assignment there, or the
// typed amount would be dropped without an error.
const std::set<std::string, std::less<>> kPostes{"cout_matieres_ht", "cout_main_oeuvre_ht", "cout_materiel_ht",
                                                 "cout_sous_traitance_ht"};
// These names are used as JSON keys of `ParametresMarge`, so they must match its serialised
// fields.
const std::set<std::string, std::less<>> kPourcentages{"frais_chantier_pct", "frais_operation_pct", "frais_generaux_pct",
                                                       "benefice_aleas_pct"};

// Direct entry starts from the line's typed amounts, else from its decomposition.
DebourseSecManuel baseSaisie(const LigneDevis& l) {
  if (l.manuel_ds) {
    DebourseSecManuel m = *l.manuel_ds;
    // Subcontracting may be absent from the typed amounts; it counts as 0 from here on.
    m.cout_sous_traitance_ht = m.cout_sous_traitance_ht.value_or(0);
    return m;
  }
  return pricing::postesLigne(l);
}

// `suite` follows the full stop directly, so a caller passes either an empty text or one that
// starts with a blank.
std::string messageOuvrage(const LigneDevis& l, const char* verbe, const char* suite) {
  return "« " + l.designation + " » " + verbe + " — coût direct " + formaterMontant(l.prix_unitaire_ht) + "/" + l.unite +
         "." + suite;
}

}  // namespace

// Records the lines' sums once per batch, before the first change of structure; later calls return
// at once. It pairs lines and sums by position, so it must run while `lignes` still has the order
// `s_.sommes_` was computed for.
void Session::Execution::noterAvant() {
  if (lot.sommesAvant) return;
  if (!lot.avant) lot.avant = lignes;
  lot.sommesAvant.emplace();
  for (std::size_t i = 0; i < lignes.size() && i < s_.sommes_.size(); ++i)
    lot.sommesAvant->emplace(lignes[i].id, s_.sommes_[i]);
}

// Swaps in a whole new list. Positions may all have changed, so the index is rebuilt, and the
// cached insertion point and highest order are dropped because they may describe lines that are
// gone.
void Session::Execution::restructurer(quotes::Lignes nouvelles) {
  noterAvant();
  lignes = std::move(nouvelles);
  lot.tout = lot.rangees = lot.renumeroter = lot.arbre = true;
  lot.insertion.reset();
  lot.ordreMax.reset();
  s_.indexer();
}

// Caches the highest order rather than the next one. If the scan answers 8, 7 is stored and 8
// returned; once `ajouterEnFin` has added a line with order 8, the next call answers 9 without a
// scan.
std::int64_t Session::Execution::ordreSuivant() {
  if (!lot.ordreMax) lot.ordreMax = quotes::ordreSuivant(lignes) - 1;
  return *lot.ordreMax + 1;
}

// A line added at the end of the list: indexed on its own and numbered with the batch, so that a
// batch of additions costs in proportion to its size.
void Session::Execution::ajouterEnFin(LigneDevis l) {
  // Both refusals, size and depth, come before anything changes, so a refused line leaves the list
  // and index as they were.
  quotes::refuserTropDeLignes(lignes.size() + 1);
  if (l.ligne_parent_id)
    if (const auto p = s_.indice(*l.ligne_parent_id))
      if (quotes::profondeur(lignes, *p, [&](const std::string& id) { return s_.indice(id); }) >= kProfondeurMaxLignes)
        quotes::refuserTropProfond();
  noterAvant();
  lot.tout = lot.rangees = lot.renumeroter = true;
  // A line may carry an order above the next free one; the maximum keeps later lines after it.
  lot.ordreMax = std::max(ordreSuivant() - 1, l.ordre);
  // Indexed before the push: the position is the current size, and `l.id` is read before the line
  // is moved away.
  s_.index_.try_emplace(l.id, lignes.size());
  lignes.push_back(std::move(l));
}

// Where a new price line goes when none is named; creates a lot when there is none.
std::optional<std::string> Session::Execution::pointInsertion() {
  // Found once, then reused for the rest of the batch until a change of structure resets it.
  if (lot.insertion) return lot.insertion;
  auto r = quotes::assurerLot(lignes, s_.tauxTva(), s_.ids_);
  lignes = std::move(r.lignes);
  // `assurerLot` hands back a whole list, so positions and the highest order are worked out
  // afresh.
  s_.indexer();
  lot.ordreMax.reset();
  if (r.lotCree) {
    lot.message = kTexteLotCree;
    lot.nouvelles.push_back(*r.lotCree);
  }
  lot.insertion = r.parentInsertion;
  return r.parentInsertion;
}

void Session::Execution::ligneVide(const std::string& parent) {
  LigneDevis l;
  l.id = s_.ids_();
  l.type_ligne = TypeLigne::prestation;
  l.manuel_ds = DebourseSecManuel{};
  l.tva = s_.catalogue_->parametres.taux_tva_defaut;
  l.ordre = ordreSuivant();
  l.ligne_parent_id = parent;
  // The id is noted first, as `l` is moved into the list on the next line.
  lot.nouvelles.push_back(l.id);
  ajouterEnFin(std::move(l));
}

// Phases follow their line's quantity.
void Session::Execution::suivrePhases(const LigneDevis& ligne) {
  for (const auto& id : quotes::suivrePhases(lignes, ligne)) lot.toucher(id);
}

// The reference points into the session's catalogue snapshot and is valid as long as that snapshot
// is held.
const Ouvrage& Session::Execution::ouvrage(const std::string& id) const {
  const auto it = s_.catalogue_->ouvrages.find(id);
  if (it == s_.catalogue_->ouvrages.end()) throw Erreur("Ouvrage introuvable dans la bibliothèque.");
  return it->second;
}

// The price line a recipe or catalogue link acts on; none when the id is unknown.
LigneDevis* Session::Execution::lignePrix(const std::string& id) {
  const auto i = s_.indice(id);
  if (!i) return nullptr;
  LigneDevis& l = lignes[*i];
  if (!quotes::estLignePrix(l) || estGroupe(l))
    throw Erreur("Cette ligne n'a pas de recette : ses montants viennent de ses sous-lignes.");
  // The pointer goes stale as soon as `lignes` grows or is replaced, so callers finish with it
  // before either.
  return &l;
}

BibliothequeOuvrages& Session::Execution::stockage() const {
  if (!bibliotheque) throw Erreur("Le catalogue des ouvrages n'est pas disponible ici.");
  return *bibliotheque;
}

// The links price with the pure rules of app/quotes, which take their own copy of the indexes.
quotes::Chiffrage Session::Execution::chiffrage() const {
  quotes::Chiffrage c;
  c.materiaux = s_.catalogue_->materiaux;
  c.engins = s_.catalogue_->engins;
  c.materielsReutilisables = s_.catalogue_->outils;
  c.parametres = s_.effectifs_;
  return c;
}

// The rules take the lines by value: a copy goes in, so a refusal leaves the working copy whole.
void Session::Execution::lierStocke(const std::string& id, const Ouvrage& stocke) {
  lignes = quotes::lierLigneAOuvrageStocke(lignes, id, stocke, chiffrage());
  lot.toucher(id);
  lot.besoins = true;
}

// Sets one header field by name through a JSON round trip. The lines are moved out first, so that
// they are not converted along with the header, and moved back once the new quote has passed its
// checks. A null value removes the key.
void Session::Execution::operator()(const ChampDevis& o) {
  if (kChampsReserves.contains(o.champ)) throw Erreur("Le champ « " + o.champ + " » ne se modifie pas.");
  auto gardees = std::move(s_.devis_.lignes);
  try {
    json j = s_.devis_;
    if (o.valeur.is_null())
      j.erase(o.champ);
    else
      j[o.champ] = o.valeur;
    Devis d;
    try {
      d = j.get<Devis>();
    } catch (const nlohmann::json::exception&) {
      throw Erreur("Valeur invalide pour le champ « " + o.champ + " ».");
    }
    // A key the quote does not know is lost in the conversion, so its absence after converting
    // back reveals it. Null is exempt, since a cleared field may be left out of the JSON.
    if (!o.valeur.is_null() && !json(d).contains(o.champ))
      throw Erreur("Champ de devis inconnu : « " + o.champ + " ».");
    verifierDevis(d);
    if (d.conformite_points) d.conformite_points = quotes::pointsNormalises(std::move(*d.conformite_points));
    d.lignes = std::move(gardees);
    s_.devis_ = std::move(d);
  } catch (...) {
    // A refusal gives the lines back to the quote, whose other fields have not been touched yet.
    if (s_.devis_.lignes.empty()) s_.devis_.lignes = std::move(gardees);
    throw;
  }
  lot.entete = true;
  if (o.champ == "pricing") lot.tout = true;
  if (o.champ == "categories_devis") lot.rangees = true;
}

void Session::Execution::operator()(const ChoisirClient& o) {
  lot.entete = true;
  if (!o.clientId) {
    s_.devis_.client_id.reset();
    s_.devis_.client_snapshot.reset();
    return;
  }
  const auto it = s_.catalogue_->clients.find(*o.clientId);
  if (it == s_.catalogue_->clients.end()) throw Erreur("Client introuvable.");
  s_.devis_.client_id = it->second.id;
  s_.devis_.client_snapshot = it->second;
  // Region and client type just fill blanks: a value already on the quote wins over the client's.
  if (!s_.devis_.region) s_.devis_.region = it->second.region;
  if (!s_.devis_.type_client) s_.devis_.type_client = it->second.type_client;
}

void Session::Execution::operator()(const PourcentageMarge& o) {
  if (!kPourcentages.contains(o.champ)) throw Erreur("Pourcentage inconnu : « " + o.champ + " ».");
  ParametresMarge m = s_.devis_.pricing.value_or(ParametresMarge{});
  json j = m;
  if (o.valeur)
    j[o.champ] = *o.valeur;
  else
    j.erase(o.champ);
  m = j.get<ParametresMarge>();
  verifierMarges(m);
  // Percentages equal to the defaults are stored as no `pricing` at all, so clearing the last one
  // set brings the quote back to its state without percentages.
  if (m == ParametresMarge{})
    s_.devis_.pricing.reset();
  else
    s_.devis_.pricing = m;
  lot.entete = lot.tout = true;
}

// Merges the given fields into a line, null removing a field. Everything is parsed and checked on
// a separate line, `suivante`, so a refusal leaves the current one as it is. The result then
// either replaces the line in place or, when its position in the tree changes, goes through
// `restructurer`.
void Session::Execution::operator()(const ChampsLigne& o) {
  const auto i = s_.indice(o.id);
  if (!i) return;
  LigneDevis& l = lignes[*i];
  const json& c = o.champs;
  // Typing: the text fields go straight in, without a round trip through JSON.
  if (c.size() == 1 && c.begin().value().is_string() &&
      (c.begin().key() == "designation" || c.begin().key() == "numero")) {
    auto texte = c.begin().value().get<std::string>();
    if (c.begin().key() == "designation") {
      verifierLongueur(texte, kLongueurMaxDesignation, "Désignation");
      l.designation = std::move(texte);
    } else {
      verifierLongueur(texte, kLongueurMaxNom, "Numéro");
      l.numero = std::move(texte);
    }
    lot.toucher(l.id);
    return;
  }
  // Set after the typing shortcut, so editing a designation or number does not ask for it.
  lot.besoins = true;
  json j = l;
  for (const auto& [cle, valeur] : c.items()) {
    if (cle == "id") throw Erreur("L'identifiant d'une ligne ne se modifie pas.");
    if (valeur.is_null())
      j.erase(cle);
    else
      j[cle] = valeur;
  }
  LigneDevis suivante;
  try {
    suivante = j.get<LigneDevis>();
  } catch (const nlohmann::json::exception&) {
    throw Erreur("Valeur invalide pour la ligne « " + l.designation + " ».");
  }
  // The per-unit amounts follow one rule whichever operation types them.
  const bool montants = suivante.manuel_ds != l.manuel_ds || suivante.ds_saisie_directe != l.ds_saisie_directe ||
                        suivante.heures_unitaires != l.heures_unitaires ||
                        suivante.prix_unitaire_ht != l.prix_unitaire_ht ||
                        suivante.cout_unitaire_ht != l.cout_unitaire_ht || suivante.prix_decompose != l.prix_decompose;
  // The refusal is decided on the line as it stands, not on the patched one, so a patch cannot
  // lift the rule by changing the line in the same step.
  if (montants)
    if (const auto refus = quotes::refusSaisieDirecte(l)) throw Erreur(*refus);
  if (suivante.ouvrage_id && !quotes::estLignePrix(suivante))
    throw Erreur("Un lot ou une sous-partie ne se rattache pas à un ouvrage : choisissez une ligne de prix.");
  verifierLigneDevis(suivante);
  // A quantity typed by hand takes the line off the plan's control. A null quantity does not count
  // as typed.
  const bool quantite = c.contains("quantite") && !c["quantite"].is_null();
  if (quantite) suivante.quantite_pilotee_par_plan = false;
  if (suivante.ligne_parent_id != l.ligne_parent_id || suivante.ordre != l.ordre ||
      suivante.type_ligne != l.type_ligne) {
    // Parent, order or type decides the line's place, so the change is made on a copy:
    // `restructurer` must still find the old list when it notes the state before.
    auto suite = lignes;
    suite[*i] = std::move(suivante);
    restructurer(std::move(suite));
    return;
  }
  if (suivante.categorie_id != l.categorie_id) lot.rangees = true;
  l = std::move(suivante);
  lot.toucher(l.id);
  if (quantite) suivrePhases(l);
}

// Records a typed amount or typed hours as direct entry. `baseSaisie` supplies the other costs, so
// on a line at 10 materials, 20 labour and 5 equipment, typing 12 for materials stores 12, 20 and
// 5. The edit is made on a copy and written back after `verifierLigneDevis`, so a refusal changes
// nothing.
template <class T>
void Session::Execution::saisir(const T& o) {
  const auto i = s_.indice(o.id);
  if (!i) return;
  if (const auto refus = quotes::refusSaisieDirecte(lignes[*i])) throw Erreur(*refus);
  LigneDevis l = lignes[*i];
  DebourseSecManuel ds = baseSaisie(l);
  if constexpr (std::is_same_v<T, SaisieMontant>) {
    if (!kPostes.contains(o.poste)) throw Erreur("Poste de coût inconnu : « " + o.poste + " ».");
    if (o.poste == "cout_matieres_ht") ds.cout_matieres_ht = o.valeur;
    if (o.poste == "cout_main_oeuvre_ht") ds.cout_main_oeuvre_ht = o.valeur;
    if (o.poste == "cout_materiel_ht") ds.cout_materiel_ht = o.valeur;
    if (o.poste == "cout_sous_traitance_ht") ds.cout_sous_traitance_ht = o.valeur;
  } else {
    const double taux = s_.catalogue_->parametres.taux_horaire_moyen;
    // 2.5 hours at an average rate of 40 give 100. Without a positive rate the labour cost is 0,
    // but the hours are still kept.
    ds.cout_main_oeuvre_ht = taux > 0 ? arrondirCentimes(o.heures * taux) : 0;
    l.heures_unitaires = o.heures;
  }
  l.ds_saisie_directe = true;
  l.manuel_ds = ds;
  verifierLigneDevis(l);
  lignes[*i] = std::move(l);
  lot.toucher(o.id);
  lot.besoins = true;
}

void Session::Execution::operator()(const SaisieMontant& o) { saisir(o); }

void Session::Execution::operator()(const SaisieHeures& o) { saisir(o); }

void Session::Execution::operator()(const AjouterLot&) {
  const std::string id = s_.ids_();
  lot.nouvelles.push_back(id);
  ajouterEnFin(quotes::nouveauLot(id, "", s_.tauxTva(), ordreSuivant()));
  // The last root lot, without sub-parts: where the next line goes.
  if (lot.insertion) lot.insertion = id;
}

// What is added depends on the line: a lot gets a sub-part, a sub-part gets an empty price line,
// and any other line gets a phase.
void Session::Execution::operator()(const AjouterSousLigne& o) {
  const auto i = s_.indice(o.id);
  if (!i) return;
  // Copied, because `ajouterEnFin` grows the list and a reference into it could dangle.
  const LigneDevis parent = lignes[*i];
  if (quotes::estLot(parent)) {
    LigneDevis sp = quotes::nouveauLot(s_.ids_(), "", s_.tauxTva(), ordreSuivant());
    sp.type_ligne = TypeLigne::sous_section;
    sp.ligne_parent_id = parent.id;
    sp.categorie_id = parent.categorie_id;
    lot.nouvelles.push_back(sp.id);
    ajouterEnFin(std::move(sp));
    // The new sub-part may change where the next line belongs, so the insertion point is looked up
    // again.
    lot.insertion.reset();
  } else if (quotes::estSousPartie(parent)) {
    ligneVide(parent.id);
  } else {
    auto r = quotes::ajouterPhase(lignes, parent.id, s_.ids_);
    if (!r.phase) return;
    // `index_` still describes the old list here, which is how the added lines are told apart.
    // This must run before `restructurer` rebuilds it.
    for (const auto& l : r.lignes)
      if (!s_.index_.contains(l.id)) lot.nouvelles.push_back(l.id);
    // The new phase last: it is the one whose recipe opens.
    std::erase(lot.nouvelles, *r.phase);
    lot.nouvelles.push_back(*r.phase);
    restructurer(std::move(r.lignes));
  }
}

// A named parent that no longer exists adds nothing; the default insertion point is used when no
// parent is named at all.
void Session::Execution::operator()(const AjouterLigne& o) {
  if (o.parentId) {
    if (s_.indice(*o.parentId)) ligneVide(*o.parentId);
    return;
  }
  if (const auto parent = pointInsertion()) ligneVide(*parent);
}

void Session::Execution::operator()(const Deplacer& o) {
  restructurer(quotes::deplacerLigne(lignes, o.id, o.sens));
}

void Session::Execution::operator()(const Deposer& o) {
  restructurer(quotes::deposerAvant(lignes, o.id, o.cible));
}

void Session::Execution::operator()(const Supprimer& o) {
  restructurer(quotes::nettoyerRegroupements(quotes::supprimerBranche(lignes, o.id)));
}

void Session::Execution::operator()(const Renumeroter&) {
  // Hands over a copy of the same lines: the list is unchanged, but `restructurer` marks it for
  // numbering.
  restructurer(lignes);
}

void Session::Execution::operator()(const Categories& o) {
  if (o.categories.empty()) throw Erreur("Il faut garder au moins une catégorie.");
  s_.devis_.categories_devis = o.categories;
  lot.entete = lot.rangees = true;
}

void Session::Execution::operator()(const InsererLignes& o) {
  // All lines and the total count are checked before the first insertion, so one invalid line
  // refuses the whole group.
  for (const auto& l : o.lignes) verifierLigneDevis(l);
  quotes::refuserTropDeLignes(lignes.size() + o.lignes.size());
  std::unordered_set<std::string> pris;
  for (const auto& l : lignes) pris.insert(l.id);
  noterAvant();
  lot.tout = lot.rangees = lot.renumeroter = true;
  for (LigneDevis l : o.lignes) {
    std::optional<std::string> parent;
    // Unlike `AjouterLigne`, a parent that cannot be found falls back to the default insertion
    // point.
    if (o.parentId && s_.indice(*o.parentId))
      parent = o.parentId;
    else
      parent = pointInsertion();
    if (!parent) continue;
    // `pris` holds the quote's ids and those already inserted. Of two inserted lines sharing an
    // unused id, the first keeps it and the second gets a fresh one.
    if (l.id.empty() || pris.contains(l.id)) l.id = s_.ids_();
    pris.insert(l.id);
    l.type_ligne = TypeLigne::prestation;
    l.ligne_parent_id = parent;
    l.ordre = ordreSuivant();
    lot.nouvelles.push_back(l.id);
    ajouterEnFin(std::move(l));
  }
}

void Session::Execution::operator()(const RemplacerLigne& o) {
  const auto i = s_.indice(o.ligne.id);
  if (!i) return;
  verifierLigneDevis(o.ligne);
  LigneDevis l = o.ligne;
  // A reference to the line about to be overwritten: parent, number, order and type are read from
  // it before the assignment below. The replacement therefore changes the content but not the
  // line's place.
  const LigneDevis& ancienne = lignes[*i];
  l.ligne_parent_id = ancienne.ligne_parent_id;
  l.numero = ancienne.numero;
  l.ordre = ancienne.ordre;
  l.type_ligne = ancienne.type_ligne ? ancienne.type_ligne : TypeLigne::prestation;
  lignes[*i] = std::move(l);
  lot.toucher(o.ligne.id);
  lot.besoins = true;
}

void Session::Execution::operator()(const RemplacerLignes& o) {
  for (const auto& l : o.lignes) verifierLigneDevis(l);
  quotes::refuserTropDeLignes(o.lignes.size());
  // A row copied in the workbook repeats its id: the copy gets a fresh one, as an insertion does.
  quotes::Lignes nouvelles = o.lignes;
  std::unordered_set<std::string> pris;
  // The first line with an id keeps it: ids a, a and empty become a and two fresh ones.
  for (auto& l : nouvelles)
    if (l.id.empty() || !pris.insert(l.id).second) {
      l.id = s_.ids_();
      pris.insert(l.id);
    }
  restructurer(quotes::normaliserLots(std::move(nouvelles), s_.tauxTva(), s_.ids_));
}

void Session::Execution::operator()(const AjouterOuvrage& o) {
  // Looked up first, so that an unknown work package throws before `pointInsertion` can create a
  // lot.
  const Ouvrage& ouv = ouvrage(o.ouvrageId);
  const auto parent = pointInsertion();
  if (!parent) return;
  LigneDevis l = pricing::ligneDepuisOuvrage(ouv, 1, s_.catalogue_->materiaux, s_.effectifs_, ordreSuivant());
  l.type_ligne = TypeLigne::prestation;
  l.ligne_parent_id = parent;
  // Replaces the message about an automatically created lot, if `pointInsertion` has just set one.
  lot.message = messageOuvrage(l, "ajouté", " Le prix client est calculé en bas du devis.");
  lot.nouvelles.push_back(l.id);
  ajouterEnFin(std::move(l));
}

void Session::Execution::operator()(const RattacherOuvrage& o) {
  const auto i = s_.indice(o.id);
  if (!i) return;
  const LigneDevis ancienne = lignes[*i];
  if (!quotes::estLignePrix(ancienne))
    throw Erreur("Un lot ou une sous-partie ne se rattache pas à un ouvrage : choisissez une ligne de prix.");
  // Builds a fresh line from the work package with the old quantity and order, then gives it back
  // the old id, type, number and parent. Other content of the old line is not carried over.
  LigneDevis l =
      pricing::ligneDepuisOuvrage(ouvrage(o.ouvrageId), ancienne.quantite, s_.catalogue_->materiaux, s_.effectifs_, ancienne.ordre);
  l.id = ancienne.id;
  l.type_ligne = ancienne.type_ligne ? ancienne.type_ligne : TypeLigne::prestation;
  l.numero = ancienne.numero;
  l.ligne_parent_id = ancienne.ligne_parent_id;
  lignes[*i] = std::move(l);
  // Priced now rather than with the batch, because the message below quotes the line's unit price.
  s_.chiffrerLigneEtParents(*i);
  lot.message = messageOuvrage(lignes[*i], "appliqué", "");
  lot.toucher(o.id);
  lot.besoins = true;
}

void Session::Execution::operator()(const QuantitesPlan& o) {
  // `reconcilierLignes` edits the lines in place, so this copy is what tells which ones changed.
  // They are compared by position, which relies on the list keeping its size and order.
  const auto avant = lignes;
  if (!plans::reconcilierLignes(lignes, o.plan, o.rendue)) return;
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    if (lignes[i].quantite == avant[i].quantite && lignes[i].unite == avant[i].unite &&
        lignes[i].quantite_pilotee_par_plan == avant[i].quantite_pilotee_par_plan)
      continue;
    lot.toucher(lignes[i].id);
    suivrePhases(lignes[i]);
  }
  lot.besoins = true;
}

void Session::Execution::operator()(const RecetteLigne& o) {
  LigneDevis* l = lignePrix(o.id);
  if (!l) return;
  *l = quotes::recetteRemplacee(std::move(*l), o.composants);
  lot.toucher(o.id);
  lot.besoins = true;
}

void Session::Execution::operator()(const AjouterComposant& o) {
  LigneDevis* l = lignePrix(o.id);
  if (!l) return;
  // Starts from the recipe of the attached work package, else the manual one, else an empty list,
  // and then follows the same replacement rule as `RecetteLigne`.
  auto composants =
      l->ouvrage_snapshot ? l->ouvrage_snapshot->composants : l->manuel_recette.value_or(std::vector<Composant>{});
  composants.push_back(pricing::nouveauComposant(o.type));
  *l = quotes::recetteRemplacee(std::move(*l), std::move(composants));
  lot.toucher(o.id);
  lot.besoins = true;
}

void Session::Execution::operator()(const CreerOuvrageDepuisLigne& o) {
  const LigneDevis* l = lignePrix(o.id);
  if (!l) return;
  // The draft reads the company settings, not the quote's own percentages.
  const Ouvrage stocke = stockage().enregistrer(quotes::ouvrageDepuisLigneManuelle(*l, s_.catalogue_->parametres));
  // Stored first, then linked to the record the library returned: if storing throws, the line is
  // unchanged. `l` must not be used after this call, which replaces `lignes`.
  lierStocke(o.id, stocke);
  lot.message = "« " + stocke.nom +
                " » ajouté au catalogue et rattaché à cette ligne. Après modification de la recette, utilisez "
                "« Mettre à jour l'ouvrage catalogue » pour synchroniser.";
}

void Session::Execution::operator()(const DupliquerOuvrage& o) {
  const LigneDevis* l = lignePrix(o.id);
  if (!l) return;
  lierStocke(o.id, stockage().enregistrer(quotes::ouvrageDupliqueDepuisLigne(*l)));
}

void Session::Execution::operator()(const DetacherOuvrage& o) {
  // Called for its checks: an unknown id does nothing, and a line without a recipe of its own
  // throws.
  if (!lignePrix(o.id)) return;
  lignes = quotes::detacherLigneCatalogue(lignes, o.id, chiffrage());
  lot.toucher(o.id);
  lot.besoins = true;
}

void Session::Execution::operator()(const MettreAJourOuvrage& o) {
  const LigneDevis* l = lignePrix(o.id);
  if (!l) return;
  const auto cible = pricing::ouvrageCatalogueDeLigne(*l);
  if (!cible) throw Erreur("Cette ligne n'est pas liée à un ouvrage du catalogue.");
  auto& b = stockage();
  const auto existant = b.lire(*cible);
  if (!existant) return;  // removed from the catalogue meanwhile: nothing to update
  b.enregistrer(quotes::ouvrageMisAJourDepuisLigne(*l, *existant));
  // Read again after saving, so the line is rebuilt from what the library now holds rather than
  // from the draft sent to it.
  const auto relu = b.lire(existant->id);
  if (!relu) return;
  lignes = quotes::ligneSurOuvrageMisAJour(lignes, o.id, *relu, chiffrage());
  lot.toucher(o.id);
  lot.besoins = true;
  lot.message = "Catalogue mis à jour : « " + relu->nom + " ».";
}

// Shared by the three compliance operations: the type of `o` selects the rule at compile time,
// with `VerdictPoint` as the last case. The rule works on a copy of the points, and an absent list
// is treated as empty.
template <class T>
void Session::Execution::changerPoints(const T& o) {
  auto points = s_.devis_.conformite_points.value_or(std::vector<PointConformite>{});
  if constexpr (std::is_same_v<T, AttacherPoints>)
    points = quotes::attacherPoints(std::move(points), o.points);
  else if constexpr (std::is_same_v<T, RetirerPoint>)
    points = quotes::retirerPoint(std::move(points), o.accat, o.numero);
  else
    points = quotes::changerVerdict(std::move(points), o.accat, o.numero, o.evaluation);
  // An empty list is stored as absent, so removing the last point leaves the quote as if none had
  // been attached.
  if (points.empty())
    s_.devis_.conformite_points.reset();
  else
    s_.devis_.conformite_points = std::move(points);
  lot.entete = true;
}

void Session::Execution::operator()(const AttacherPoints& o) { changerPoints(o); }

void Session::Execution::operator()(const RetirerPoint& o) { changerPoints(o); }

void Session::Execution::operator()(const VerdictPoint& o) { changerPoints(o); }

}  // namespace merovak::sessions
