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
#include "app/pricing/composants.hpp"
#include "app/pricing/json.hpp"
#include "app/plans/lignes.hpp"
#include "app/pricing/lignes.hpp"
#include "app/quotes/categories.hpp"
#include "app/quotes/controle.hpp"
#include "app/quotes/deplacement.hpp"
#include "app/quotes/liens_catalogue.hpp"
#include "app/quotes/phases.hpp"
#include "app/quotes/suivi.hpp"

namespace merovak::sessions {

using nlohmann::json;
using pricing::arrondirCentimes;

namespace {

const char* const kTexteLotCree = "Un lot a été créé automatiquement pour accueillir la ligne.";
const char* const kSansFournisseur = "Non spécifié";
constexpr std::size_t kBarresAchats = 6;

// The fields of the quote a page may not set: the repository owns them.
const std::set<std::string, std::less<>> kChampsReserves{"id", "numero", "lignes", "cree_le", "modifie_le"};
const std::set<std::string, std::less<>> kPostes{"cout_matieres_ht", "cout_main_oeuvre_ht", "cout_materiel_ht",
                                                 "cout_sous_traitance_ht"};
const std::set<std::string, std::less<>> kPourcentages{"frais_chantier_pct", "frais_operation_pct", "frais_generaux_pct",
                                                       "benefice_aleas_pct"};

using pricing::postesLigne;

// Direct entry starts from the line's typed amounts, else from its decomposition.
DebourseSecManuel baseSaisie(const LigneDevis& l) {
  if (l.manuel_ds) {
    DebourseSecManuel m = *l.manuel_ds;
    m.cout_sous_traitance_ht = m.cout_sous_traitance_ht.value_or(0);
    return m;
  }
  return postesLigne(l);
}

bool estGroupe(const LigneDevis& l) { return l.est_ligne_regroupement.value_or(false); }

std::string niveauMarge(double margePct) { return margePct < 10 ? "faible" : margePct < 20 ? "moyenne" : "bonne"; }

}  // namespace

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

Session::Session(Devis devis, std::shared_ptr<const Catalogue> catalogue, quotes::SourceIdentifiants ids)
    : devis_(std::move(devis)), catalogue_(std::move(catalogue)), ids_(std::move(ids)) {
  effectifs_ = pricing::parametresEffectifs(catalogue_->parametres, devis_.pricing);
  auto normalisees = quotes::normaliserLots(devis_.lignes, tauxTva(), ids_);
  if (normalisees != devis_.lignes) {
    devis_.lignes = std::move(normalisees);
    ++version_;  // unsaved: the next automatic save stores the lots
  }
  chiffrerTout();
  recalculer(true, true);
}

double Session::tauxTva() const { return pricing::tauxTvaDevis(devis_, catalogue_->parametres); }

pricing::ContexteChiffrage Session::contexte() const {
  pricing::ContexteChiffrage c;
  c.enginsIndex = &catalogue_->engins;
  c.materielsReutilisablesIndex = &catalogue_->outils;
  return c;
}

void Session::indexer() {
  index_.clear();
  index_.reserve(devis_.lignes.size());
  for (std::size_t i = 0; i < devis_.lignes.size(); ++i) index_.try_emplace(devis_.lignes[i].id, i);
}

std::optional<std::size_t> Session::indice(const std::string& id) const {
  const auto it = index_.find(id);
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

void Session::chiffrerTout() {
  devis_.lignes = pricing::rechiffrerLignes(devis_.lignes, catalogue_->materiaux, effectifs_, contexte());
  indexer();
}

// The line as the whole-quote pricing would leave it, then the grouping lines above it.
void Session::chiffrerLigneEtParents(std::size_t i) {
  auto& lignes = devis_.lignes;
  auto enfantsPrix = [&](std::size_t k) {
    std::vector<LigneDevis> enfants;
    for (const auto& l : lignes)
      if (l.ligne_parent_id == lignes[k].id && quotes::estLignePrix(l)) enfants.push_back(l);
    return enfants;
  };
  auto aEnfants = [&](std::size_t k) {
    return std::any_of(lignes.begin(), lignes.end(), [&](const LigneDevis& l) { return l.ligne_parent_id == lignes[k].id; });
  };
  auto parentDe = [&](std::size_t k) -> std::optional<std::size_t> {
    return lignes[k].ligne_parent_id ? indice(*lignes[k].ligne_parent_id) : std::nullopt;
  };
  std::optional<std::size_t> k = i;
  for (std::size_t pas = 0; k && pas < lignes.size(); ++pas, k = parentDe(*k)) {
    LigneDevis& l = lignes[*k];
    if (!quotes::estLignePrix(l)) continue;
    if (aEnfants(*k))
      l = pricing::agregerLigneRegroupement(l, enfantsPrix(*k), effectifs_);
    else
      l = pricing::rechiffrerLigne(l, catalogue_->materiaux, effectifs_, contexte());
  }
}

void Session::recalculer(bool rangees, bool besoins) {
  totaux_ = pricing::totauxDevis(devis_, catalogue_->materiaux, effectifs_);
  sommes_ = pricing::sousTotauxParBranche(devis_.lignes, catalogue_->parametres.taux_horaire_moyen);
  if (besoins) besoins_ = pricing::besoinsMateriaux(devis_, catalogue_->materiaux);
  if (rangees) rangees_ = quotes::rangeesArbre(devis_.lignes, quotes::categoriesDevis(devis_.categories_devis));
}

void Session::appliquerUne(const Operation& op, Lot& lot, BibliothequeOuvrages* bibliotheque) {
  auto& lignes = devis_.lignes;
  // The lines before the first shape change of the batch, to tell what the patch must carry.
  auto noterAvant = [&] {
    if (lot.sommesAvant) return;
    if (!lot.avant) lot.avant = lignes;
    lot.sommesAvant.emplace();
    for (std::size_t i = 0; i < lignes.size() && i < sommes_.size(); ++i) lot.sommesAvant->emplace(lignes[i].id, sommes_[i]);
  };
  if (changeStructure(op)) noterAvant();
  auto restructurer = [&](quotes::Lignes nouvelles) {
    noterAvant();
    lignes = std::move(nouvelles);
    lot.tout = lot.rangees = lot.renumeroter = lot.arbre = true;
    lot.insertion.reset();
    lot.ordreMax.reset();
    indexer();
  };
  auto ordreSuivant = [&] {
    if (!lot.ordreMax) lot.ordreMax = quotes::ordreSuivant(lignes) - 1;
    return *lot.ordreMax + 1;
  };
  // A line added at the end of the list: indexed on its own and numbered with the batch, so that a
  // batch of additions costs in proportion to its size.
  auto ajouterEnFin = [&](LigneDevis l) {
    quotes::refuserTropDeLignes(lignes.size() + 1);
    if (l.ligne_parent_id)
      if (const auto p = indice(*l.ligne_parent_id))
        if (quotes::profondeur(lignes, *p, [&](const std::string& id) { return indice(id); }) >= kProfondeurMaxLignes)
          quotes::refuserTropProfond();
    noterAvant();
    lot.tout = lot.rangees = lot.renumeroter = true;
    lot.ordreMax = std::max(ordreSuivant() - 1, l.ordre);
    index_.try_emplace(l.id, lignes.size());
    lignes.push_back(std::move(l));
  };
  // Where a new price line goes when none is named; creates a lot when there is none.
  auto pointInsertion = [&]() -> std::optional<std::string> {
    if (lot.insertion) return lot.insertion;
    auto r = quotes::assurerLot(lignes, tauxTva(), ids_);
    lignes = std::move(r.lignes);
    indexer();
    lot.ordreMax.reset();
    if (r.lotCree) {
      lot.message = kTexteLotCree;
      lot.nouvelles.push_back(*r.lotCree);
    }
    lot.insertion = r.parentInsertion;
    return r.parentInsertion;
  };
  auto ligneVide = [&](const std::string& parent) {
    LigneDevis l;
    l.id = ids_();
    l.type_ligne = TypeLigne::prestation;
    l.manuel_ds = DebourseSecManuel{};
    l.tva = catalogue_->parametres.taux_tva_defaut;
    l.ordre = ordreSuivant();
    l.ligne_parent_id = parent;
    lot.nouvelles.push_back(l.id);
    ajouterEnFin(std::move(l));
  };
  // Phases follow their line's quantity.
  auto suivrePhases = [&](const LigneDevis& ligne) {
    for (auto& e : lignes)
      if (e.ligne_parent_id == ligne.id && quotes::estLignePrix(e)) {
        e.quantite = ligne.quantite;
        lot.toucher(e.id);
      }
  };
  auto ouvrage = [&](const std::string& id) -> const Ouvrage& {
    const auto it = catalogue_->ouvrages.find(id);
    if (it == catalogue_->ouvrages.end()) throw Erreur("Ouvrage introuvable dans la bibliothèque.");
    return it->second;
  };
  // The price line a recipe or catalogue link acts on; none when the id is unknown.
  auto lignePrix = [&](const std::string& id) -> LigneDevis* {
    const auto i = indice(id);
    if (!i) return nullptr;
    LigneDevis& l = lignes[*i];
    if (!quotes::estLignePrix(l) || estGroupe(l))
      throw Erreur("Cette ligne n'a pas de recette : ses montants viennent de ses sous-lignes.");
    return &l;
  };
  auto stockage = [&]() -> BibliothequeOuvrages& {
    if (!bibliotheque) throw Erreur("Le catalogue des ouvrages n'est pas disponible ici.");
    return *bibliotheque;
  };
  // The links price with the pure rules of app/quotes, which take their own copy of the indexes.
  auto chiffrage = [&] {
    quotes::Chiffrage c;
    c.materiaux = catalogue_->materiaux;
    c.engins = catalogue_->engins;
    c.materielsReutilisables = catalogue_->outils;
    c.parametres = effectifs_;
    return c;
  };
  // The rules take the lines by value: a copy goes in, so a refusal leaves the working copy whole.
  auto lierStocke = [&](const std::string& id, const Ouvrage& stocke) {
    lignes = quotes::lierLigneAOuvrageStocke(lignes, id, stocke, chiffrage());
    lot.toucher(id);
    lot.besoins = true;
  };
  auto messageOuvrage = [](const LigneDevis& l, const char* verbe, const char* suite) {
    return "« " + l.designation + " » " + verbe + " — coût direct " + formaterMontant(l.prix_unitaire_ht) + "/" +
           l.unite + "." + suite;
  };

  std::visit(
      [&](const auto& o) {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, ChampDevis>) {
          if (kChampsReserves.contains(o.champ)) throw Erreur("Le champ « " + o.champ + " » ne se modifie pas.");
          auto gardees = std::move(devis_.lignes);
          try {
            json j = devis_;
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
            if (!o.valeur.is_null() && !json(d).contains(o.champ))
              throw Erreur("Champ de devis inconnu : « " + o.champ + " ».");
            verifierDevis(d);
            if (d.conformite_points) d.conformite_points = quotes::pointsNormalises(std::move(*d.conformite_points));
            d.lignes = std::move(gardees);
            devis_ = std::move(d);
          } catch (...) {
            if (devis_.lignes.empty()) devis_.lignes = std::move(gardees);
            throw;
          }
          lot.entete = true;
          if (o.champ == "pricing") lot.tout = true;
          if (o.champ == "categories_devis") lot.rangees = true;
        } else if constexpr (std::is_same_v<T, ChoisirClient>) {
          lot.entete = true;
          if (!o.clientId) {
            devis_.client_id.reset();
            devis_.client_snapshot.reset();
            return;
          }
          const auto it = catalogue_->clients.find(*o.clientId);
          if (it == catalogue_->clients.end()) throw Erreur("Client introuvable.");
          devis_.client_id = it->second.id;
          devis_.client_snapshot = it->second;
          if (!devis_.region) devis_.region = it->second.region;
          if (!devis_.type_client) devis_.type_client = it->second.type_client;
        } else if constexpr (std::is_same_v<T, PourcentageMarge>) {
          if (!kPourcentages.contains(o.champ)) throw Erreur("Pourcentage inconnu : « " + o.champ + " ».");
          ParametresMarge m = devis_.pricing.value_or(ParametresMarge{});
          json j = m;
          if (o.valeur)
            j[o.champ] = *o.valeur;
          else
            j.erase(o.champ);
          m = j.get<ParametresMarge>();
          verifierMarges(m);
          if (m == ParametresMarge{})
            devis_.pricing.reset();
          else
            devis_.pricing = m;
          lot.entete = lot.tout = true;
        } else if constexpr (std::is_same_v<T, ChampsLigne>) {
          const auto i = indice(o.id);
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
          if (montants)
            if (const auto refus = quotes::refusSaisieDirecte(l)) throw Erreur(*refus);
          if (suivante.ouvrage_id && !quotes::estLignePrix(suivante))
            throw Erreur("Un lot ou une sous-partie ne se rattache pas à un ouvrage : choisissez une ligne de prix.");
          verifierLigneDevis(suivante);
          const bool quantite = c.contains("quantite") && !c["quantite"].is_null();
          if (quantite) suivante.quantite_pilotee_par_plan = false;
          if (suivante.ligne_parent_id != l.ligne_parent_id || suivante.ordre != l.ordre ||
              suivante.type_ligne != l.type_ligne) {
            auto suite = lignes;
            suite[*i] = std::move(suivante);
            restructurer(std::move(suite));
            return;
          }
          if (suivante.categorie_id != l.categorie_id) lot.rangees = true;
          l = std::move(suivante);
          lot.toucher(l.id);
          if (quantite) suivrePhases(l);
        } else if constexpr (std::is_same_v<T, SaisieMontant> || std::is_same_v<T, SaisieHeures>) {
          const auto i = indice(o.id);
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
            const double taux = catalogue_->parametres.taux_horaire_moyen;
            ds.cout_main_oeuvre_ht = taux > 0 ? arrondirCentimes(o.heures * taux) : 0;
            l.heures_unitaires = o.heures;
          }
          l.ds_saisie_directe = true;
          l.manuel_ds = ds;
          verifierLigneDevis(l);
          lignes[*i] = std::move(l);
          lot.toucher(o.id);
          lot.besoins = true;
        } else if constexpr (std::is_same_v<T, AjouterLot>) {
          const std::string id = ids_();
          lot.nouvelles.push_back(id);
          ajouterEnFin(quotes::nouveauLot(id, "", tauxTva(), ordreSuivant()));
          // The last root lot, without sub-parts: where the next line goes.
          if (lot.insertion) lot.insertion = id;
        } else if constexpr (std::is_same_v<T, AjouterSousLigne>) {
          const auto i = indice(o.id);
          if (!i) return;
          const LigneDevis parent = lignes[*i];
          if (quotes::estLot(parent)) {
            LigneDevis sp = quotes::nouveauLot(ids_(), "", tauxTva(), ordreSuivant());
            sp.type_ligne = TypeLigne::sous_section;
            sp.ligne_parent_id = parent.id;
            sp.categorie_id = parent.categorie_id;
            lot.nouvelles.push_back(sp.id);
            ajouterEnFin(std::move(sp));
            lot.insertion.reset();
          } else if (quotes::estSousPartie(parent)) {
            ligneVide(parent.id);
          } else {
            auto r = quotes::ajouterPhase(lignes, parent.id, ids_);
            if (!r.phase) return;
            for (const auto& l : r.lignes)
              if (!index_.contains(l.id)) lot.nouvelles.push_back(l.id);
            // The new phase last: it is the one whose recipe opens.
            std::erase(lot.nouvelles, *r.phase);
            lot.nouvelles.push_back(*r.phase);
            restructurer(std::move(r.lignes));
          }
        } else if constexpr (std::is_same_v<T, AjouterLigne>) {
          if (o.parentId) {
            if (indice(*o.parentId)) ligneVide(*o.parentId);
            return;
          }
          if (const auto parent = pointInsertion()) ligneVide(*parent);
        } else if constexpr (std::is_same_v<T, Deplacer>) {
          restructurer(quotes::deplacerLigne(lignes, o.id, o.sens));
        } else if constexpr (std::is_same_v<T, Deposer>) {
          restructurer(quotes::deposerAvant(lignes, o.id, o.cible));
        } else if constexpr (std::is_same_v<T, Supprimer>) {
          restructurer(quotes::nettoyerRegroupements(quotes::supprimerBranche(lignes, o.id)));
        } else if constexpr (std::is_same_v<T, Renumeroter>) {
          restructurer(lignes);
        } else if constexpr (std::is_same_v<T, Categories>) {
          if (o.categories.empty()) throw Erreur("Il faut garder au moins une catégorie.");
          devis_.categories_devis = o.categories;
          lot.entete = lot.rangees = true;
        } else if constexpr (std::is_same_v<T, InsererLignes>) {
          for (const auto& l : o.lignes) verifierLigneDevis(l);
          quotes::refuserTropDeLignes(lignes.size() + o.lignes.size());
          std::unordered_set<std::string> pris;
          for (const auto& l : lignes) pris.insert(l.id);
          noterAvant();
          lot.tout = lot.rangees = lot.renumeroter = true;
          for (LigneDevis l : o.lignes) {
            std::optional<std::string> parent;
            if (o.parentId && indice(*o.parentId))
              parent = o.parentId;
            else
              parent = pointInsertion();
            if (!parent) continue;
            if (l.id.empty() || pris.contains(l.id)) l.id = ids_();
            pris.insert(l.id);
            l.type_ligne = TypeLigne::prestation;
            l.ligne_parent_id = parent;
            l.ordre = ordreSuivant();
            lot.nouvelles.push_back(l.id);
            ajouterEnFin(std::move(l));
          }
        } else if constexpr (std::is_same_v<T, RemplacerLigne>) {
          const auto i = indice(o.ligne.id);
          if (!i) return;
          verifierLigneDevis(o.ligne);
          LigneDevis l = o.ligne;
          const LigneDevis& ancienne = lignes[*i];
          l.ligne_parent_id = ancienne.ligne_parent_id;
          l.numero = ancienne.numero;
          l.ordre = ancienne.ordre;
          l.type_ligne = ancienne.type_ligne ? ancienne.type_ligne : TypeLigne::prestation;
          lignes[*i] = std::move(l);
          lot.toucher(o.ligne.id);
          lot.besoins = true;
        } else if constexpr (std::is_same_v<T, RemplacerLignes>) {
          for (const auto& l : o.lignes) verifierLigneDevis(l);
          quotes::refuserTropDeLignes(o.lignes.size());
          // A row copied in the workbook repeats its id: the copy gets a fresh one, as an insertion does.
          quotes::Lignes nouvelles = o.lignes;
          std::unordered_set<std::string> pris;
          for (auto& l : nouvelles)
            if (l.id.empty() || !pris.insert(l.id).second) {
              l.id = ids_();
              pris.insert(l.id);
            }
          restructurer(quotes::normaliserLots(std::move(nouvelles), tauxTva(), ids_));
        } else if constexpr (std::is_same_v<T, AjouterOuvrage>) {
          const Ouvrage& ouv = ouvrage(o.ouvrageId);
          const auto parent = pointInsertion();
          if (!parent) return;
          LigneDevis l = pricing::ligneDepuisOuvrage(ouv, 1, catalogue_->materiaux, effectifs_, ordreSuivant());
          l.type_ligne = TypeLigne::prestation;
          l.ligne_parent_id = parent;
          lot.message = messageOuvrage(l, "ajouté", " Le prix client est calculé en bas du devis.");
          lot.nouvelles.push_back(l.id);
          ajouterEnFin(std::move(l));
        } else if constexpr (std::is_same_v<T, RattacherOuvrage>) {
          const auto i = indice(o.id);
          if (!i) return;
          const LigneDevis ancienne = lignes[*i];
          if (!quotes::estLignePrix(ancienne))
            throw Erreur("Un lot ou une sous-partie ne se rattache pas à un ouvrage : choisissez une ligne de prix.");
          LigneDevis l =
              pricing::ligneDepuisOuvrage(ouvrage(o.ouvrageId), ancienne.quantite, catalogue_->materiaux, effectifs_, ancienne.ordre);
          l.id = ancienne.id;
          l.type_ligne = ancienne.type_ligne ? ancienne.type_ligne : TypeLigne::prestation;
          l.numero = ancienne.numero;
          l.ligne_parent_id = ancienne.ligne_parent_id;
          lignes[*i] = std::move(l);
          chiffrerLigneEtParents(*i);
          lot.message = messageOuvrage(lignes[*i], "appliqué", "");
          lot.toucher(o.id);
          lot.besoins = true;
        } else if constexpr (std::is_same_v<T, QuantitesPlan>) {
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
        } else if constexpr (std::is_same_v<T, RecetteLigne>) {
          LigneDevis* l = lignePrix(o.id);
          if (!l) return;
          *l = quotes::recetteRemplacee(std::move(*l), o.composants);
          lot.toucher(o.id);
          lot.besoins = true;
        } else if constexpr (std::is_same_v<T, AjouterComposant>) {
          LigneDevis* l = lignePrix(o.id);
          if (!l) return;
          auto composants = l->ouvrage_snapshot ? l->ouvrage_snapshot->composants
                                                : l->manuel_recette.value_or(std::vector<Composant>{});
          composants.push_back(pricing::nouveauComposant(o.type));
          *l = quotes::recetteRemplacee(std::move(*l), std::move(composants));
          lot.toucher(o.id);
          lot.besoins = true;
        } else if constexpr (std::is_same_v<T, CreerOuvrageDepuisLigne>) {
          const LigneDevis* l = lignePrix(o.id);
          if (!l) return;
          // The draft reads the company settings, not the quote's own percentages.
          const Ouvrage stocke = stockage().enregistrer(quotes::ouvrageDepuisLigneManuelle(*l, catalogue_->parametres));
          lierStocke(o.id, stocke);
          lot.message = "« " + stocke.nom +
                        " » ajouté au catalogue et rattaché à cette ligne. Après modification de la recette, utilisez "
                        "« Mettre à jour l'ouvrage catalogue » pour synchroniser.";
        } else if constexpr (std::is_same_v<T, DupliquerOuvrage>) {
          const LigneDevis* l = lignePrix(o.id);
          if (!l) return;
          lierStocke(o.id, stockage().enregistrer(quotes::ouvrageDupliqueDepuisLigne(*l)));
        } else if constexpr (std::is_same_v<T, DetacherOuvrage>) {
          if (!lignePrix(o.id)) return;
          lignes = quotes::detacherLigneCatalogue(lignes, o.id, chiffrage());
          lot.toucher(o.id);
          lot.besoins = true;
        } else if constexpr (std::is_same_v<T, MettreAJourOuvrage>) {
          const LigneDevis* l = lignePrix(o.id);
          if (!l) return;
          const auto cible = pricing::ouvrageCatalogueDeLigne(*l);
          if (!cible) throw Erreur("Cette ligne n'est pas liée à un ouvrage du catalogue.");
          auto& b = stockage();
          const auto existant = b.lire(*cible);
          if (!existant) return;  // removed from the catalogue meanwhile: nothing to update
          b.enregistrer(quotes::ouvrageMisAJourDepuisLigne(*l, *existant));
          const auto relu = b.lire(existant->id);
          if (!relu) return;
          lignes = quotes::ligneSurOuvrageMisAJour(lignes, o.id, *relu, chiffrage());
          lot.toucher(o.id);
          lot.besoins = true;
          lot.message = "Catalogue mis à jour : « " + relu->nom + " ».";
        } else if constexpr (std::is_same_v<T, AttacherPoints> || std::is_same_v<T, RetirerPoint> ||
                             std::is_same_v<T, VerdictPoint>) {
          auto points = devis_.conformite_points.value_or(std::vector<PointConformite>{});
          if constexpr (std::is_same_v<T, AttacherPoints>)
            points = quotes::attacherPoints(std::move(points), o.points);
          else if constexpr (std::is_same_v<T, RetirerPoint>)
            points = quotes::retirerPoint(std::move(points), o.accat, o.numero);
          else
            points = quotes::changerVerdict(std::move(points), o.accat, o.numero, o.evaluation);
          if (points.empty())
            devis_.conformite_points.reset();
          else
            devis_.conformite_points = std::move(points);
          lot.entete = true;
        }
      },
      op);
}

namespace {

// What a batch received from outside (fresh ids, the library's answers), recorded so that the batch
// can be run again and get the same: a failed operation is undone by running the ones before it again
// from the batch's start, with no work package stored twice.
class Journal final : public BibliothequeOuvrages {
 public:
  Journal(quotes::SourceIdentifiants source, BibliothequeOuvrages* bibliotheque)
      : source_(std::move(source)), bibliotheque_(bibliotheque) {}

  std::string identifiant() {
    if (rejeu_ && prochainId_ < ids_.size()) return ids_[prochainId_++];
    ids_.push_back(source_());
    prochainId_ = ids_.size();
    return ids_.back();
  }
  Ouvrage enregistrer(const Ouvrage& ouvrage) override {
    if (rejeu_ && prochaine_ < reponses_.size()) return *reponses_[prochaine_++];
    reponses_.push_back(bibliotheque_->enregistrer(ouvrage));
    prochaine_ = reponses_.size();
    return *reponses_.back();
  }
  std::optional<Ouvrage> lire(const std::string& id) override {
    if (rejeu_ && prochaine_ < reponses_.size()) return reponses_[prochaine_++];
    reponses_.push_back(bibliotheque_->lire(id));
    prochaine_ = reponses_.size();
    return reponses_.back();
  }
  void rejouer() {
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
  if (std::exchange(lot.arbre, false)) quotes::verifierArbre(devis_.lignes);
  auto controlerLigne = [&](const std::string& id) {
    const auto i = indice(id);
    if (!i) return;
    const LigneDevis& l = devis_.lignes[*i];
    verifierLigneDevis(l);
    if (!quotes::estLignePrix(l) || estGroupe(l)) return;
    const LigneDevis chiffree = pricing::rechiffrerLigne(l, catalogue_->materiaux, effectifs_, contexte());
    const double total = chiffree.prix_unitaire_ht * chiffree.quantite;
    if (!std::isfinite(chiffree.prix_unitaire_ht) || !std::isfinite(total) || std::abs(total) > kMontantLigneMax)
      throw Erreur("Ligne « " + (l.designation.empty() ? l.numero.value_or(l.id) : l.designation.substr(0, 60)) +
                   " » : son montant (quantité × prix unitaire) dépasse ce qu'un devis peut porter.");
  };
  for (const auto& id : lot.recentes) controlerLigne(id);
  for (std::size_t k = nouvellesAvant; k < lot.nouvelles.size(); ++k) controlerLigne(lot.nouvelles[k]);
  lot.recentes.clear();
}

json Session::appliquer(const std::vector<Operation>& operations, std::optional<std::int64_t> accuse,
                        BibliothequeOuvrages* bibliotheque) {
  Lot lot;
  lot.tout = std::exchange(forcerTout_, false);
  const std::vector<pricing::TotauxBranche> sommesAvant = sommes_;
  // Undoing a failed operation: a typed text is put back alone (a keystroke copies one line); any other
  // operation first keeps the copy as it stands, and a failure goes back to it and runs the operations
  // since then again, with the ids and library answers they had (nothing stored twice).
  std::optional<Devis> depart;
  std::optional<Lot> lotDepart;
  std::size_t debut = 0;
  std::optional<std::pair<std::size_t, LigneDevis>> texteAvant;
  Journal journal(ids_, bibliotheque);
  BibliothequeOuvrages* stockage = bibliotheque ? &journal : nullptr;
  const quotes::SourceIdentifiants source = std::exchange(ids_, [&journal] { return journal.identifiant(); });
  struct Remettre {
    quotes::SourceIdentifiants& ids;
    const quotes::SourceIdentifiants& source;
    ~Remettre() { ids = source; }
  } remettre{ids_, source};
  auto saisieTexte = [&](const Operation& op) -> std::optional<std::size_t> {
    const auto* c = std::get_if<ChampsLigne>(&op);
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
      depart = devis_;
      lotDepart = lot;
      debut = reussies;
    }
    try {
      const std::size_t nouvellesAvant = lot.nouvelles.size();
      appliquerUne(op, lot, stockage);
      controler(lot, nouvellesAvant);
      ++reussies;
    } catch (...) {
      echec = std::current_exception();
      break;
    }
  }
  if (echec && texteAvant) {
    devis_.lignes[texteAvant->first] = std::move(texteAvant->second);
  } else if (echec) {
    devis_ = *depart;
    indexer();
    lot = *lotDepart;
    journal.rejouer();
    try {
      for (std::size_t k = debut; k < reussies; ++k) appliquerUne(operations[k], lot, stockage);
    } catch (...) {
      devis_ = *depart;
      indexer();
      lot = *lotDepart;
    }
  }
  if (lot.renumeroter) devis_.lignes = quotes::renumeroter(std::move(devis_.lignes));
  // Lines priced again in place: the grouping lines above an edited line may change too.
  std::unordered_map<std::string, LigneDevis> parentsAvant;
  if (lot.tout) {
    if (!lot.avant) lot.avant = devis_.lignes;
    effectifs_ = pricing::parametresEffectifs(catalogue_->parametres, devis_.pricing);
    chiffrerTout();
  } else {
    for (const auto& id : lot.touchees) {
      auto i = indice(id);
      for (std::size_t pas = 0; i && pas < devis_.lignes.size(); ++pas) {
        const auto& l = devis_.lignes[*i];
        if (!lot.touchees.contains(l.id)) parentsAvant.try_emplace(l.id, l);
        i = l.ligne_parent_id ? indice(*l.ligne_parent_id) : std::nullopt;
      }
    }
    for (const auto& id : lot.touchees)
      if (const auto i = indice(id)) chiffrerLigneEtParents(*i);
  }
  const bool besoins = lot.besoins || lot.tout;
  std::vector<pricing::BesoinMateriau> besoinsAvant;
  if (besoins) besoinsAvant = std::move(besoins_);
  recalculer(lot.rangees, besoins);
  const std::int64_t depuis = version_++;

  json patch{{"id", devis_.id}, {"version", version_}, {"depuis", depuis}, {"modifie", modifie()}};
  if (accuse) patch["accuse"] = *accuse;
  if (lot.entete) patch["entete"] = entete();
  json entrees = json::array();
  json supprimees = json::array();
  if (lot.avant) {
    std::unordered_map<std::string_view, const LigneDevis*> anciennes;
    for (const auto& l : *lot.avant) anciennes.emplace(l.id, &l);
    for (std::size_t i = 0; i < devis_.lignes.size(); ++i) {
      const auto& l = devis_.lignes[i];
      const auto a = anciennes.find(l.id);
      bool change = a == anciennes.end() || !(*a->second == l) || lot.touchees.contains(l.id);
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
  if (!entrees.empty()) patch["lignes"] = std::move(entrees);
  if (!supprimees.empty()) patch["supprimees"] = std::move(supprimees);
  if (lot.rangees) patch["rangees"] = rangeesJson();
  patch["derives"] = derives();
  // The bill of materials can run to thousands of rows: a page asks for it when it shows it.
  if (besoins && besoins_ != besoinsAvant) patch["besoinsVersion"] = ++versionBesoins_;
  if (!lot.nouvelles.empty()) patch["nouvelles"] = lot.nouvelles;
  if (lot.message) patch["message"] = *lot.message;
  if (echec) std::rethrow_exception(echec);
  return patch;
}

std::optional<json> Session::rafraichir(std::shared_ptr<const Catalogue> catalogue) {
  if (!catalogue || catalogue->generation == catalogue_->generation) return std::nullopt;
  catalogue_ = std::move(catalogue);
  const bool etaitModifie = modifie();
  const std::int64_t versionAvant = version_;
  const json derivesAvant = derives();
  forcerTout_ = true;
  auto patch = appliquer({});
  // A catalogue change that moves no figure of this quote is not news for its pages.
  if (!patch.contains("lignes") && !patch.contains("besoinsVersion") && patch["derives"] == derivesAvant) {
    version_ = versionAvant;
    return std::nullopt;
  }
  // Prices follow the catalogue; the record the user edits has not changed.
  if (!etaitModifie) versionEnregistree_ = version_;
  patch["modifie"] = modifie();
  return patch;
}

void Session::prendreCatalogue(std::shared_ptr<const Catalogue> catalogue) {
  if (!catalogue || catalogue->generation == catalogue_->generation) return;
  catalogue_ = std::move(catalogue);
  forcerTout_ = true;
}

json Session::entreeLigne(std::size_t i) const {
  const LigneDevis& l = devis_.lignes[i];
  const double taux = catalogue_->parametres.taux_horaire_moyen;
  DebourseSecManuel postes = postesLigne(l);
  const double heures =
      l.heures_unitaires ? *l.heures_unitaires : taux > 0 ? arrondirCentimes(postes.cout_main_oeuvre_ht / taux) : 0;
  // Shown rounded to cents, as the fields take them.
  for (double* p : {&postes.cout_matieres_ht, &postes.cout_main_oeuvre_ht, &postes.cout_materiel_ht}) *p = arrondirCentimes(*p);
  postes.cout_sous_traitance_ht = arrondirCentimes(postes.cout_sous_traitance_ht.value_or(0));
  json figures{{"postes", postes}, {"heures", heures}, {"sommes", sommes_[i]}};
  if (const auto c = pricing::ouvrageCatalogueDeLigne(l)) figures["catalogue"] = *c;
  return {{"ligne", l}, {"figures", std::move(figures)}};
}

json Session::entete() const {
  json j = json::object();
  // The quote without its lines, without copying them.
  auto& d = const_cast<Devis&>(devis_);
  auto lignes = std::move(d.lignes);
  try {
    j = d;
  } catch (...) {
    d.lignes = std::move(lignes);
    throw;
  }
  d.lignes = std::move(lignes);
  j.erase("lignes");
  return j;
}

json Session::derives() const {
  const auto& t = totaux_;
  json d{{"totaux", t}};
  d["coefficient"] = t.total_cout_ht > 0 ? json(std::round(t.total_pv_ht / t.total_cout_ht * 100) / 100) : json(nullptr);
  d["montantRemise"] = arrondirCentimes(t.total_pv_ht - t.total_vente_ht);
  json anneau = json::array();
  const std::pair<const char*, std::pair<double, const char*>> segments[] = {
      {"Matériaux (coût direct)", {t.cout_materiaux_ht, "#f59e0b"}},
      {"M.O. & matériel", {std::max(0.0, arrondirCentimes(t.total_cout_ht - t.cout_materiaux_ht)), "#3b82f6"}},
      {"Frais de chantier", {t.total_frais_chantier, "#a855f7"}},
      {"Frais de structure", {t.total_overhead, "#64748b"}},
      {"Marge & aléas", {t.total_benefice_aleas, "#10b981"}},
  };
  for (const auto& [nom, s] : segments)
    if (s.first > 0) anneau.push_back({{"nom", nom}, {"valeur", s.first}, {"couleur", s.second}});
  d["anneau"] = std::move(anneau);
  d["niveauMarge"] = niveauMarge(t.marge_pct);
  // Purchases by supplier: the bill of materials summed per supplier, largest first, six at most.
  std::vector<std::pair<std::string, double>> achats;
  for (const auto& b : besoins_) {
    std::string f = b.fournisseur ? *b.fournisseur : "";
    f.erase(0, f.find_first_not_of(" \t\n\r"));
    f.erase(f.find_last_not_of(" \t\n\r") + 1);
    if (f.empty()) f = kSansFournisseur;
    auto it = std::find_if(achats.begin(), achats.end(), [&](const auto& a) { return a.first == f; });
    if (it == achats.end())
      achats.emplace_back(f, b.total_ht);
    else
      it->second += b.total_ht;
  }
  for (auto& a : achats) a.second = arrondirCentimes(a.second);
  std::stable_sort(achats.begin(), achats.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (achats.size() > kBarresAchats) achats.resize(kBarresAchats);
  json barres = json::array();
  for (const auto& [f, m] : achats) barres.push_back({{"fournisseur", f}, {"montant", m}});
  d["achats"] = std::move(barres);
  std::size_t prestations = 0;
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
  return d;
}

json Session::rangeesJson() const {
  json sortie = json::array();
  for (const auto& r : rangees_) {
    json j{{"id", devis_.lignes[r.indice].id},
           {"profondeur", r.profondeur},
           {"nbEnfants", r.nbEnfants},
           {"indentation", r.indentation},
           {"phase", r.phase},
           {"aSousParties", r.aSousParties},
           {"peutMonter", r.peutMonter},
           {"peutDescendre", r.peutDescendre}};
    j["parentId"] = r.parentId ? json(*r.parentId) : json(nullptr);
    j["couleur"] = r.couleur ? json(*r.couleur) : json(nullptr);
    j["icone"] = r.icone ? json(*r.icone) : json(nullptr);
    sortie.push_back(std::move(j));
  }
  return sortie;
}

json Session::besoins() const { return {{"version", versionBesoins_}, {"besoins", besoins_}}; }

json Session::copie() const {
  json lignes = json::array();
  for (std::size_t i = 0; i < devis_.lignes.size(); ++i) lignes.push_back(entreeLigne(i));
  return {{"id", devis_.id},       {"version", version_},   {"modifie", modifie()},  {"entete", entete()},
          {"lignes", std::move(lignes)}, {"rangees", rangeesJson()}, {"derives", derives()}, {"besoinsVersion", versionBesoins_}};
}

Devis Session::aEnregistrer() const {
  Devis d = devis_;
  const auto s = quotes::champsSuivi(d, totaux_.total_vente_ht, totaux_.heures_main_oeuvre);
  d.saison = s.saison;
  d.ecart_prix_pct = s.ecart_prix_pct;
  d.ecart_heures_pct = s.ecart_heures_pct;
  return d;
}

json Session::enregistre(const Devis& stocke, std::int64_t version) {
  devis_.numero = stocke.numero;
  devis_.cree_le = stocke.cree_le;
  devis_.modifie_le = stocke.modifie_le;
  devis_.saison = stocke.saison;
  devis_.ecart_prix_pct = stocke.ecart_prix_pct;
  devis_.ecart_heures_pct = stocke.ecart_heures_pct;
  const bool aJour = version == version_;
  const std::int64_t depuis = version_++;
  if (aJour) versionEnregistree_ = version_;
  return {{"id", devis_.id}, {"version", version_}, {"depuis", depuis}, {"modifie", modifie()}, {"entete", entete()}, {"derives", derives()}};
}

}  // namespace merovak::sessions
