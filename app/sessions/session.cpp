/*
 * Holds the working copy of one quote, applies batches of operations to it and describes each
 * change as a patch. `appliquer` runs the operations through `executer`, which collects in a `Lot`
 * what they touched, then reprices the affected lines, recomputes the totals and compares the
 * lines and their sums with those from before. `index_`, `sommes_` and `rangees_` all refer to
 * positions in `devis_.lignes`, so they must be rebuilt whenever lines move. `version_` rises with
 * each batch and save, and `versionEnregistree_` tells which version is stored. Nothing here
 * locks, so callers must run one call at a time.
 */
#include "app/sessions/session.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <set>
#include <unordered_set>

#include "app/quotes/points_conformite.hpp"
#include "app/core/controle_parametres.hpp"
#include "app/core/erreurs.hpp"
#include "app/core/formats.hpp"
#include "app/core/limites.hpp"
#include "app/pricing/arrondi.hpp"
#include "app/pricing/chaine.hpp"
#include "app/pricing/json.hpp"
#include "app/plans/lignes.hpp"
#include "app/pricing/lignes.hpp"
#include "app/quotes/categories.hpp"
#include "app/quotes/controle.hpp"
#include "app/quotes/deplacement.hpp"
#include "app/quotes/liens_catalogue.hpp"
#include "app/quotes/phases.hpp"
#include "app/quotes/suivi.hpp"
#include "app/sessions/execution.hpp"
#include "app/sessions/textes.hpp"

namespace merovak::sessions {

using nlohmann::json;
using pricing::arrondirCentimes;

namespace {

const char* const kSansFournisseur = "Non spécifié";
constexpr std::size_t kBarresAchats = 6;

using pricing::postesLigne;

// The bounds belong to the upper band: 9.99 gives "faible", 10 gives "moyenne" and 20 gives
// "bonne".
std::string niveauMarge(double margePct) { return margePct < 10 ? "faible" : margePct < 20 ? "moyenne" : "bonne"; }

}  // namespace


Session::Session(Devis devis, std::shared_ptr<const Catalogue> catalogue, quotes::SourceIdentifiants ids)
    : devis_(std::move(devis)), catalogue_(std::move(catalogue)), ids_(std::move(ids)) {
  effectifs_ = pricing::parametresEffectifs(catalogue_->parametres, devis_.pricing);
  auto normalisees = quotes::normaliserLots(devis_.lignes, tauxTva(), ids_);
  if (normalisees != devis_.lignes) {
    devis_.lignes = std::move(normalisees);
    ++version_;  // unsaved: the next automatic save stores the lots
  }
  // Pricing comes before the totals, which are summed from the priced lines.
  chiffrerTout();
  recalculer(true, true);
}

double Session::tauxTva() const { return pricing::tauxTvaDevis(devis_, catalogue_->parametres); }

// Holds pointers into the current catalogue snapshot, so it is built for each use and must not be
// kept across a change of `catalogue_`.
pricing::ContexteChiffrage Session::contexte() const {
  pricing::ContexteChiffrage c;
  c.enginsIndex = &catalogue_->engins;
  c.materielsReutilisablesIndex = &catalogue_->outils;
  return c;
}

void Session::indexer() {
  index_.clear();
  index_.reserve(devis_.lignes.size());
  // If two lines carry the same id, the first keeps the entry, since `try_emplace` does not
  // overwrite.
  for (std::size_t i = 0; i < devis_.lignes.size(); ++i) index_.try_emplace(devis_.lignes[i].id, i);
}

std::optional<std::size_t> Session::indice(const std::string& id) const {
  const auto it = index_.find(id);
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

void Session::chiffrerTout() {
  devis_.lignes = pricing::rechiffrerLignes(devis_.lignes, catalogue_->materiaux, effectifs_, contexte());
  // The whole line vector has just been replaced, so the positions are indexed again.
  indexer();
}

// The line as the whole-quote pricing would leave it, then the grouping lines above it.
void Session::chiffrerLigneEtParents(std::size_t i) {
  auto& lignes = devis_.lignes;
  // Children are copied at the moment their parent is priced, so they already carry the figures
  // set lower down in the same climb.
  auto enfantsPrix = [&](std::size_t k) {
    std::vector<LigneDevis> enfants;
    for (const auto& l : lignes)
      if (l.ligne_parent_id == lignes[k].id && quotes::estLignePrix(l)) enfants.push_back(l);
    return enfants;
  };
  // Counts children of any kind, priced or not, unlike `enfantsPrix`.
  auto aEnfants = [&](std::size_t k) {
    return std::any_of(lignes.begin(), lignes.end(), [&](const LigneDevis& l) { return l.ligne_parent_id == lignes[k].id; });
  };
  auto parentDe = [&](std::size_t k) -> std::optional<std::size_t> {
    return lignes[k].ligne_parent_id ? indice(*lignes[k].ligne_parent_id) : std::nullopt;
  };
  std::optional<std::size_t> k = i;
  // Climbs from the line to its root, so each grouping line is summed after the child below it.
  // The step count is capped at the number of lines, which ends the loop even if parent links form
  // a cycle.
  for (std::size_t pas = 0; k && pas < lignes.size(); ++pas, k = parentDe(*k)) {
    LigneDevis& l = lignes[*k];
    // A line that carries no price is passed over, but the climb goes on to its parent.
    if (!quotes::estLignePrix(l)) continue;
    if (aEnfants(*k))
      l = pricing::agregerLigneRegroupement(l, enfantsPrix(*k), effectifs_);
    else
      l = pricing::rechiffrerLigne(l, catalogue_->materiaux, effectifs_, contexte());
  }
}

void Session::recalculer(bool rangees, bool besoins) {
  // Totals and branch sums are recomputed every time; the other two results keep their last value
  // when their flag is false. Pass `rangees` as true after lines have moved, because the rows are
  // read back by position.
  totaux_ = pricing::totauxDevis(devis_, catalogue_->materiaux, effectifs_);
  sommes_ = pricing::sousTotauxParBranche(devis_.lignes, catalogue_->parametres.taux_horaire_moyen);
  if (besoins) besoins_ = pricing::besoinsMateriaux(devis_, catalogue_->materiaux);
  if (rangees) rangees_ = quotes::rangeesArbre(devis_.lignes, quotes::categoriesDevis(devis_.categories_devis));
}

void Session::appliquerUne(const Operation& op, Lot& lot, BibliothequeOuvrages* bibliotheque) {
  Execution execution(*this, lot, bibliotheque);
  // Must come before the visit, while the lines still stand as they were before the operation.
  if (changeStructure(op)) execution.noterAvant();
  std::visit(execution, op);
}

namespace {

// What a batch received from outside (fresh ids, the library's answers), recorded so that the batch
// can be run again and get the same: a failed operation is undone by running the ones before it again
// from the batch's start, with no work package stored twice.
class Journal final : public BibliothequeOuvrages {
 public:
  Journal(quotes::SourceIdentifiants source, BibliothequeOuvrages* bibliotheque)
      : source_(std::move(source)), bibliotheque_(bibliotheque) {}

  // Records fresh ids on the first run and hands them back in order on a rerun. With three
  // recorded, a rerun gets those three, and a fourth request would go to the real source and be
  // recorded in turn.
  std::string identifiant() {
    if (rejeu_ && prochainId_ < ids_.size()) return ids_[prochainId_++];
    ids_.push_back(source_());
    prochainId_ = ids_.size();
    return ids_.back();
  }
  Ouvrage enregistrer(const Ouvrage& ouvrage) override {
    // Stores and reads share one list and one cursor, so a rerun must make the same calls in the
    // same order. The entry at this position then came from a store and holds a value.
    if (rejeu_ && prochaine_ < reponses_.size()) return *reponses_[prochaine_++];
    reponses_.push_back(bibliotheque_->enregistrer(ouvrage));
    prochaine_ = reponses_.size();
    return *reponses_.back();
  }
  std::optional<Ouvrage> lire(const std::string& id) override {
    // An empty answer is recorded like any other, so a work package that was not found is not
    // found on the rerun either.
    if (rejeu_ && prochaine_ < reponses_.size()) return reponses_[prochaine_++];
    reponses_.push_back(bibliotheque_->lire(id));
    prochaine_ = reponses_.size();
    return reponses_.back();
  }
  void rejouer() {
    // Only the cursors go back to the start; the recorded ids and answers are kept.
    rejeu_ = true;
    prochainId_ = prochaine_ = 0;
  }

 private:
  quotes::SourceIdentifiants source_;
  BibliothequeOuvrages* bibliotheque_;
  std::vector<std::string> ids_;
  std::vector<std::optional<Ouvrage>> reponses_;
  bool rejeu_ = false;
  std::size_t prochainId_ = 0;
  std::size_t prochaine_ = 0;
};

}  // namespace

// The rules an operation's result must meet, on the lines it edited or added and, after a reshaping,
// on the tree: a line whose total overflows would make every later figure of the quote meaningless.
void Session::controler(Lot& lot, std::size_t nouvellesAvant) {
  // Reads and clears the flag together, so a later operation of the batch pays for the tree check
  // only if it reshapes the tree itself.
  if (std::exchange(lot.arbre, false)) quotes::verifierArbre(devis_.lignes);
  auto controlerLigne = [&](const std::string& id) {
    const auto i = indice(id);
    // A line that was edited and then removed has nothing left to check.
    if (!i) return;
    const LigneDevis& l = devis_.lignes[*i];
    verifierLigneDevis(l);
    // Grouping lines take their amount from their children, so only lines priced on their own are
    // measured here.
    if (!quotes::estLignePrix(l) || estGroupe(l)) return;
    // Priced on a copy: the working lines get their new figures later, in `chiffrerLot`.
    const LigneDevis chiffree = pricing::rechiffrerLigne(l, catalogue_->materiaux, effectifs_, contexte());
    const double total = chiffree.prix_unitaire_ht * chiffree.quantite;
    // The finite tests are needed beside the limit, since a NaN compares false with any bound and
    // would pass the last test.
    if (!std::isfinite(chiffree.prix_unitaire_ht) || !std::isfinite(total) || std::abs(total) > kMontantLigneMax)
      throw Erreur("Ligne « " + (l.designation.empty() ? l.numero.value_or(l.id) : l.designation.substr(0, 60)) +
                   " » : son montant (quantité × prix unitaire) dépasse ce qu'un devis peut porter.");
  };
  for (const auto& id : lot.recentes) controlerLigne(id);
  // `nouvelles` grows over the whole batch; starting at the earlier size checks only the lines
  // this operation added.
  for (std::size_t k = nouvellesAvant; k < lot.nouvelles.size(); ++k) controlerLigne(lot.nouvelles[k]);
  lot.recentes.clear();
}

// Runs the batch; a failed operation is undone (see `appliquer`) and its error answered, not thrown.
std::exception_ptr Session::executer(const std::vector<Operation>& operations, Lot& lot,
                                     BibliothequeOuvrages* bibliotheque) {
  // Undoing a failed operation: a typed text is put back alone (a keystroke copies one line); any other
  // operation first keeps the copy as it stands, and a failure goes back to it and runs the operations
  // since then again, with the ids and library answers they had (nothing stored twice).
  std::optional<Devis> depart;
  std::optional<Lot> lotDepart;
  std::size_t debut = 0;
  std::optional<std::pair<std::size_t, LigneDevis>> texteAvant;
  Journal journal(ids_, bibliotheque);
  // Stays null when the caller gave no library, so the journal never forwards to a null pointer.
  BibliothequeOuvrages* stockage = bibliotheque ? &journal : nullptr;
  // For the length of the batch, fresh ids come through the journal, which records them.
  const quotes::SourceIdentifiants source = std::exchange(ids_, [&journal] { return journal.identifiant(); });
  struct Remettre {
    quotes::SourceIdentifiants& ids;
    const quotes::SourceIdentifiants& source;
    // Restores the real id source on every way out. Being declared after the journal, this guard
    // is destroyed first, so `ids_` is never left calling a dead journal.
    ~Remettre() { ids = source; }
  } remettre{ids_, source};
  auto saisieTexte = [&](const Operation& op) -> std::optional<std::size_t> {
    const auto* c = std::get_if<ChampsLigne>(&op);
    // The size test comes first because reading the first field of an empty object would be
    // invalid. Only a single string field counts as typed text.
    if (!c || c->champs.size() != 1 || !c->champs.begin().value().is_string()) return std::nullopt;
    const auto& cle = c->champs.begin().key();
    return cle == "designation" || cle == "numero" ? indice(c->id) : std::nullopt;
  };
  std::exception_ptr echec;
  std::size_t reussies = 0;
  for (const auto& op : operations) {
    texteAvant.reset();
    if (const auto i = saisieTexte(op)) {
      texteAvant.emplace(*i, devis_.lignes[*i]);
    } else if (!depart) {
      // Taken once per batch, before the first operation that is not typed text. For text,
      // structure, text and then a failure, `debut` is 1 and `reussies` is 3, so operations 1 and
      // 2 are run again.
      depart = devis_;
      lotDepart = lot;
      debut = reussies;
    }
    try {
      const std::size_t nouvellesAvant = lot.nouvelles.size();
      appliquerUne(op, lot, stockage);
      // Inside the try, so a result that breaks a rule is undone like an operation that threw.
      controler(lot, nouvellesAvant);
      ++reussies;
    } catch (...) {
      // Kept and not thrown, so that `appliquer` can still price and number the operations that
      // succeeded.
      echec = std::current_exception();
      break;
    }
  }
  if (echec && texteAvant) {
    // The saved position is still right, because a text edit moves no line.
    devis_.lignes[texteAvant->first] = std::move(texteAvant->second);
  } else if (echec) {
    // The snapshot exists here: an operation that is not typed text takes one before it runs,
    // unless an earlier one already has. The index is rebuilt before the rerun because lines are
    // found through it.
    devis_ = *depart;
    indexer();
    lot = *lotDepart;
    journal.rejouer();
    try {
      for (std::size_t k = debut; k < reussies; ++k) appliquerUne(operations[k], lot, stockage);
    } catch (...) {
      // If the rerun itself fails, the copy goes back to the snapshot, which keeps only the
      // operations that came before it.
      devis_ = *depart;
      indexer();
      lot = *lotDepart;
    }
  }
  return echec;
}

// Prices what the batch touched; answers the grouping lines above the edited ones as they were.
std::unordered_map<std::string, LigneDevis> Session::chiffrerLot(Lot& lot) {
  std::unordered_map<std::string, LigneDevis> parentsAvant;
  if (lot.tout) {
    // Saves the lines before repricing when no operation has done so, because `lignesDuPatch`
    // needs them to see which figures moved.
    if (!lot.avant) lot.avant = devis_.lignes;
    // The quote's own rates or the catalogue settings may have changed, so the effective rates are
    // worked out before the lines are priced with them.
    effectifs_ = pricing::parametresEffectifs(catalogue_->parametres, devis_.pricing);
    chiffrerTout();
    return parentsAvant;
  }
  // All ancestors are recorded before any line is priced. With a single loop, pricing one touched
  // line could rewrite a parent it shares with another before that parent was saved.
  for (const auto& id : lot.touchees) {
    auto i = indice(id);
    for (std::size_t pas = 0; i && pas < devis_.lignes.size(); ++pas) {
      const auto& l = devis_.lignes[*i];
      // Touched lines go into the patch anyway, so only the untouched ancestors need an earlier
      // state.
      if (!lot.touchees.contains(l.id)) parentsAvant.try_emplace(l.id, l);
      i = l.ligne_parent_id ? indice(*l.ligne_parent_id) : std::nullopt;
    }
  }
  for (const auto& id : lot.touchees)
    if (const auto i = indice(id)) chiffrerLigneEtParents(*i);
  return parentsAvant;
}

// The lines whose record or figures the batch changed, and the ids it removed.
void Session::lignesDuPatch(const Lot& lot, const std::vector<pricing::TotauxBranche>& sommesAvant,
                            const std::unordered_map<std::string, LigneDevis>& parentsAvant, json& patch) const {
  json entrees = json::array();
  json supprimees = json::array();
  // With a full earlier copy, lines are matched by id, because they may have been added, removed
  // or moved. Without one, the positions are unchanged and sums are compared index by index.
  if (lot.avant) {
    std::unordered_map<std::string_view, const LigneDevis*> anciennes;
    for (const auto& l : *lot.avant) anciennes.emplace(l.id, &l);
    for (std::size_t i = 0; i < devis_.lignes.size(); ++i) {
      const auto& l = devis_.lignes[i];
      const auto a = anciennes.find(l.id);
      bool change = a == anciennes.end() || !(*a->second == l) || lot.touchees.contains(l.id);
      // Sums saved by id are used when the batch recorded them, since positions no longer match
      // after a reshaping.
      if (!change && lot.sommesAvant) {
        const auto s = lot.sommesAvant->find(l.id);
        change = s == lot.sommesAvant->end() || !(s->second == sommes_[i]);
      } else if (!change) {
        // No shape change: the same positions as before the batch.
        change = i >= sommesAvant.size() || !(sommesAvant[i] == sommes_[i]);
      }
      if (change) entrees.push_back(entreeLigne(i));
    }
    std::unordered_set<std::string_view> restantes;
    for (const auto& l : devis_.lignes) restantes.insert(l.id);
    for (const auto& l : *lot.avant)
      if (!restantes.contains(l.id)) supprimees.push_back(l.id);
  } else {
    for (std::size_t i = 0; i < devis_.lignes.size(); ++i) {
      const auto& l = devis_.lignes[i];
      const auto p = parentsAvant.find(l.id);
      if (lot.touchees.contains(l.id) || !(sommesAvant[i] == sommes_[i]) || (p != parentsAvant.end() && !(p->second == l)))
        entrees.push_back(entreeLigne(i));
    }
  }
  // Empty lists are left out; `rafraichir` relies on a missing "lignes" key to tell that no line
  // changed.
  if (!entrees.empty()) patch["lignes"] = std::move(entrees);
  if (!supprimees.empty()) patch["supprimees"] = std::move(supprimees);
}

json Session::appliquer(const std::vector<Operation>& operations, std::optional<std::int64_t> accuse,
                        BibliothequeOuvrages* bibliotheque) {
  Lot lot;
  // Consumes the request left by a catalogue change, so only one batch pays for the full
  // repricing.
  lot.tout = std::exchange(forcerTout_, false);
  // Copied now because `recalculer` overwrites the sums that the patch is compared with.
  const std::vector<pricing::TotauxBranche> sommesAvant = sommes_;
  const std::exception_ptr echec = executer(operations, lot, bibliotheque);
  if (lot.renumeroter) devis_.lignes = quotes::renumeroter(std::move(devis_.lignes));
  // Lines priced again in place: the grouping lines above an edited line may change too.
  const auto parentsAvant = chiffrerLot(lot);
  const bool besoins = lot.besoins || lot.tout;
  std::vector<pricing::BesoinMateriau> besoinsAvant;
  // Moved out without a copy; the call below refills the list because it receives the same flag.
  if (besoins) besoinsAvant = std::move(besoins_);
  recalculer(lot.rangees, besoins);
  // A copy at version 7 gives `depuis` 7 and `version` 8, so a page whose own version is not 7 can
  // tell that it missed a patch. The number also rises when an operation failed.
  const std::int64_t depuis = version_++;

  json patch{{"id", devis_.id}, {"version", version_}, {"depuis", depuis}, {"modifie", modifie()}};
  if (accuse) patch["accuse"] = *accuse;
  if (lot.entete) patch["entete"] = entete();
  lignesDuPatch(lot, sommesAvant, parentsAvant, patch);
  if (lot.rangees) patch["rangees"] = rangeesJson();
  patch["derives"] = derives();
  // The bill of materials can run to thousands of rows: a page asks for it when it shows it.
  if (besoins && besoins_ != besoinsAvant) patch["besoinsVersion"] = ++versionBesoins_;
  if (!lot.nouvelles.empty()) patch["nouvelles"] = lot.nouvelles;
  if (lot.message) patch["message"] = *lot.message;
  // Thrown last, once lines, totals and version agree again. The patch is lost with the exception,
  // so the caller has to send the state some other way.
  if (echec) std::rethrow_exception(echec);
  return patch;
}

std::optional<json> Session::rafraichir(std::shared_ptr<const Catalogue> catalogue) {
  // The generation number tells snapshots apart; the same one means there is nothing to price
  // again.
  if (!catalogue || catalogue->generation == catalogue_->generation) return std::nullopt;
  catalogue_ = std::move(catalogue);
  // Read before the empty batch below raises the version, which would make a saved quote look
  // edited.
  const bool etaitModifie = modifie();
  const std::int64_t versionAvant = version_;
  const json derivesAvant = derives();
  forcerTout_ = true;
  auto patch = appliquer({});
  // A catalogue change that moves no figure of this quote is not news for its pages.
  if (!patch.contains("lignes") && !patch.contains("besoinsVersion") && patch["derives"] == derivesAvant) {
    // Nothing is published in this case, so the version goes back and the pages' own numbers still
    // match for the next patch.
    version_ = versionAvant;
    return std::nullopt;
  }
  // Prices follow the catalogue; the record the user edits has not changed.
  if (!etaitModifie) versionEnregistree_ = version_;
  // `appliquer` filled this in before the saved version was moved up, so it is read again.
  patch["modifie"] = modifie();
  return patch;
}

void Session::prendreCatalogue(std::shared_ptr<const Catalogue> catalogue) {
  if (!catalogue || catalogue->generation == catalogue_->generation) return;
  catalogue_ = std::move(catalogue);
  // Only marks the work: the next `appliquer` reprices everything, and the new prices leave in
  // that batch's patch.
  forcerTout_ = true;
}

json Session::entreeLigne(std::size_t i) const {
  const LigneDevis& l = devis_.lignes[i];
  const double taux = catalogue_->parametres.taux_horaire_moyen;
  DebourseSecManuel postes = postesLigne(l);
  // Hours typed on the line win. Otherwise they come from the labour cost before it is rounded: 90
  // at a rate of 45 gives 2 hours. A rate of zero gives 0 instead of a division by zero.
  const double heures =
      l.heures_unitaires ? *l.heures_unitaires : taux > 0 ? arrondirCentimes(postes.cout_main_oeuvre_ht / taux) : 0;
  // Shown rounded to cents, as the fields take them.
  for (double* p : {&postes.cout_matieres_ht, &postes.cout_main_oeuvre_ht, &postes.cout_materiel_ht}) *p = arrondirCentimes(*p);
  // Missing subcontracting is shown as 0.
  postes.cout_sous_traitance_ht = arrondirCentimes(postes.cout_sous_traitance_ht.value_or(0));
  json figures{{"postes", postes}, {"heures", heures}, {"sommes", sommes_[i]}, {"textes", textesLigne(l, postes, heures, sommes_[i])}};
  if (const auto c = pricing::ouvrageCatalogueDeLigne(l)) figures["catalogue"] = *c;
  return {{"ligne", l}, {"figures", std::move(figures)}};
}

json Session::entete() const {
  json j = json::object();
  // The quote without its lines, without copying them.
  auto& d = const_cast<Devis&>(devis_);
  // The member is emptied for a moment although the method is const, so the caller needs the
  // session to itself. Both paths below put the lines back; without that, a failed conversion
  // would lose them.
  auto lignes = std::move(d.lignes);
  try {
    j = d;
  } catch (...) {
    d.lignes = std::move(lignes);
    throw;
  }
  d.lignes = std::move(lignes);
  // The conversion still writes the key for the emptied list, and a page must not read it as a
  // quote without lines.
  j.erase("lignes");
  return j;
}

json Session::derives() const {
  const auto& t = totaux_;
  json d{{"totaux", t}};
  // Selling price over cost, to two decimals: 1333 over 1000 gives 1.33. With no cost there is no
  // ratio, and the page gets null.
  d["coefficient"] = t.total_cout_ht > 0 ? json(std::round(t.total_pv_ht / t.total_cout_ht * 100) / 100) : json(nullptr);
  // The price before the discount minus the price after it: 1000 and 950 give 50.
  d["montantRemise"] = arrondirCentimes(t.total_pv_ht - t.total_vente_ht);
  json anneau = json::array();
  const std::pair<const char*, std::pair<double, const char*>> segments[] = {
      {"Matériaux (coût direct)", {t.cout_materiaux_ht, "#f59e0b"}},
      {"M.O. & matériel", {std::max(0.0, arrondirCentimes(t.total_cout_ht - t.cout_materiaux_ht)), "#3b82f6"}},
      {"Frais de chantier", {t.total_frais_chantier, "#a855f7"}},
      {"Frais d’opération + généraux", {t.total_overhead, "#64748b"}},
      {"Marge & aléas", {t.total_benefice_aleas, "#10b981"}},
  };
  // Zero and negative parts are dropped, so the ring may have fewer than five segments.
  for (const auto& [nom, s] : segments)
    if (s.first > 0) anneau.push_back({{"nom", nom}, {"valeur", s.first}, {"couleur", s.second}});
  d["anneau"] = std::move(anneau);
  d["niveauMarge"] = niveauMarge(t.marge_pct);
  // Purchases by supplier: the bill of materials summed per supplier, largest first, six at most.
  std::vector<std::pair<std::string, double>> achats;
  for (const auto& b : besoins_) {
    std::string f = b.fournisseur ? *b.fournisseur : "";
    f.erase(0, f.find_first_not_of(" \t\n\r"));
    // A blank name works too: the first erase empties the string, then the failed search plus one
    // wraps to 0 and this erase does nothing. The name then falls under the default label.
    f.erase(f.find_last_not_of(" \t\n\r") + 1);
    if (f.empty()) f = kSansFournisseur;
    auto it = std::find_if(achats.begin(), achats.end(), [&](const auto& a) { return a.first == f; });
    if (it == achats.end())
      achats.emplace_back(f, b.total_ht);
    else
      it->second += b.total_ht;
  }
  // Rounded after summing, so the cents lost on single rows do not add up.
  for (auto& a : achats) a.second = arrondirCentimes(a.second);
  // The stable sort keeps suppliers with equal amounts in the order they first appear, so the bars
  // do not swap places between patches.
  std::stable_sort(achats.begin(), achats.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (achats.size() > kBarresAchats) achats.resize(kBarresAchats);
  json barres = json::array();
  for (const auto& [f, m] : achats) barres.push_back({{"fournisseur", f}, {"montant", m}});
  d["achats"] = std::move(barres);
  std::size_t prestations = 0;
  // Counts rows that carry a price and are not phases. It reads lines by position, so `rangees_`
  // must match the current order.
  for (const auto& r : rangees_)
    if (quotes::estLignePrix(devis_.lignes[r.indice]) && !r.phase) ++prestations;
  d["nbPrestations"] = prestations;
  d["nbBesoins"] = besoins_.size();
  d["tauxTva"] = tauxTva();
  d["tauxHoraire"] = catalogue_->parametres.taux_horaire_moyen;
  d["pourcentages"] = {{"frais_chantier_pct", effectifs_.frais_chantier_pct_defaut},
                       {"frais_generaux_pct", effectifs_.frais_generaux_pct_defaut},
                       {"frais_operation_pct", effectifs_.frais_operation_pct_defaut},
                       {"benefice_aleas_pct", effectifs_.benefice_aleas_pct_defaut}};
  // Comes last because the texts are built from the values already placed in `d`.
  d["textes"] = textesDerives(t, d);
  return d;
}

json Session::rangeesJson() const {
  json sortie = json::array();
  for (const auto& r : rangees_) {
    // Sends the line's id in place of its position, so a page can match rows to lines however it
    // stores them.
    json j{{"id", devis_.lignes[r.indice].id},
           {"profondeur", r.profondeur},
           {"nbEnfants", r.nbEnfants},
           {"indentation", r.indentation},
           {"phase", r.phase},
           {"aSousParties", r.aSousParties},
           {"peutMonter", r.peutMonter},
           {"peutDescendre", r.peutDescendre}};
    // An absent value is sent as null, so each row has the same keys.
    j["parentId"] = r.parentId ? json(*r.parentId) : json(nullptr);
    j["couleur"] = r.couleur ? json(*r.couleur) : json(nullptr);
    j["icone"] = r.icone ? json(*r.icone) : json(nullptr);
    sortie.push_back(std::move(j));
  }
  return sortie;
}

// The version lets a page match this list with the last `besoinsVersion` it received.
json Session::besoins() const { return {{"version", versionBesoins_}, {"besoins", besoins_}}; }

json Session::copie() const {
  // Sends every line whatever has changed, so a page can start again from this alone; the bill of
  // materials is given by its version only.
  json lignes = json::array();
  for (std::size_t i = 0; i < devis_.lignes.size(); ++i) lignes.push_back(entreeLigne(i));
  return {{"id", devis_.id},       {"version", version_},   {"modifie", modifie()},  {"entete", entete()},
          {"lignes", std::move(lignes)}, {"rangees", rangeesJson()}, {"derives", derives()}, {"besoinsVersion", versionBesoins_}};
}

Devis Session::aEnregistrer() const {
  // The follow-up fields are set on a copy. The working quote receives them only when `enregistre`
  // brings them back from the stored record.
  Devis d = devis_;
  const auto s = quotes::champsSuivi(d, totaux_.total_vente_ht, totaux_.heures_main_oeuvre);
  d.saison = s.saison;
  d.ecart_prix_pct = s.ecart_prix_pct;
  d.ecart_heures_pct = s.ecart_heures_pct;
  return d;
}

json Session::enregistre(const Devis& stocke, std::int64_t version) {
  // Only fields settled by the save are taken back. The lines are left alone, so the stored record
  // does not overwrite the working ones.
  devis_.numero = stocke.numero;
  devis_.cree_le = stocke.cree_le;
  devis_.modifie_le = stocke.modifie_le;
  devis_.saison = stocke.saison;
  devis_.ecart_prix_pct = stocke.ecart_prix_pct;
  devis_.ecart_heures_pct = stocke.ecart_heures_pct;
  // Compared before the version rises. Saving version 7 while still at 7 makes both numbers 8; had
  // the copy moved on to 9, the saved version would stay behind and the later edits would still
  // count as unsaved.
  const bool aJour = version == version_;
  const std::int64_t depuis = version_++;
  if (aJour) versionEnregistree_ = version_;
  return {{"id", devis_.id}, {"version", version_}, {"depuis", depuis}, {"modifie", modifie()}, {"entete", entete()}, {"derives", derives()}};
}

}  // namespace merovak::sessions
