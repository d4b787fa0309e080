/*
 * Ties quote lines to catalogue work packages and prices them again after each change. The
 * functions that take a line list find the line by id, change their own copy of the list and pass
 * the line through chiffrer, so an exception leaves the caller's lines as they were. The functions
 * that return an Ouvrage only prepare a draft or an updated entry. Updating the catalogue from a
 * line therefore takes two calls with the caller's write between them: ouvrageMisAJourDepuisLigne,
 * then ligneSurOuvrageMisAJour with the entry as stored.
 */
#include "app/quotes/liens_catalogue.hpp"

#include <algorithm>

#include "app/core/erreurs.hpp"
#include "app/core/texte.hpp"
#include "app/pricing/lignes.hpp"

namespace merovak::quotes {
namespace {

// The reference points into the vector, so it holds only while no line is added or removed; the
// callers here edit that one line and return the list.
LigneDevis& trouver(Lignes& lignes, const std::string& id) {
  auto it = std::find_if(lignes.begin(), lignes.end(), [&](const LigneDevis& l) { return l.id == id; });
  if (it == lignes.end()) throw Erreur("Ligne introuvable dans le devis.");
  return *it;
}

// Gives the frozen copy itself, not a duplicate: what is needed from it must be read before the
// line's `ouvrage_snapshot` is reset.
const Ouvrage& fige(const LigneDevis& ligne) {
  if (!ligne.ouvrage_snapshot) throw Erreur("Cette ligne n'est pas liée à un ouvrage du catalogue.");
  return *ligne.ouvrage_snapshot;
}

LigneDevis chiffrer(LigneDevis ligne, const Chiffrage& c) {
  return pricing::rechiffrerLigne(std::move(ligne), c.materiaux, c.parametres, c.contexte());
}

// A line frozen on `ouvrage` that takes the old line's place in the tree.
LigneDevis reconstruire(const LigneDevis& ancienne, const Ouvrage& ouvrage, const Chiffrage& c) {
  // Quantity and `ordre` go in as arguments, the rest of the line's identity is put back below.
  // Designation, VAT and `pricing_override` are not carried over; lierLigneAOuvrageStocke restores
  // the first two itself.
  LigneDevis l = pricing::ligneDepuisOuvrage(ouvrage, ancienne.quantite, c.materiaux, c.parametres, ancienne.ordre);
  l.id = ancienne.id;
  l.type_ligne = ancienne.type_ligne.value_or(TypeLigne::prestation);
  l.numero = ancienne.numero;
  l.ligne_parent_id = ancienne.ligne_parent_id;
  l.categorie_id = ancienne.categorie_id;
  l.notes = ancienne.notes;
  l.quantite_pilotee_par_plan = ancienne.quantite_pilotee_par_plan;
  l.mode_ordonnancement = ancienne.mode_ordonnancement;
  return l;
}

}  // namespace

// The context holds pointers to this object's indexes, so the Chiffrage must outlive it.
pricing::ContexteChiffrage Chiffrage::contexte() const {
  pricing::ContexteChiffrage c;
  c.enginsIndex = &engins;
  c.materielsReutilisablesIndex = &materielsReutilisables;
  return c;
}

LigneModifiee ajouterDepuisCatalogue(Lignes lignes, const Ouvrage& ouvrage, double tvaDevis,
                                     const Chiffrage& chiffrage, const SourceIdentifiants& ids) {
  // Comes first because it may add a lot: the order, parent and number of the new line are worked
  // out on the list that already contains it.
  LotAssure lot = assurerLot(std::move(lignes), tvaDevis, ids);
  if (!lot.parentInsertion) throw Erreur("Impossible de trouver un lot pour accueillir la ligne.");
  LigneDevis l = pricing::ligneDepuisOuvrage(ouvrage, 1, chiffrage.materiaux, chiffrage.parametres,
                                             ordreSuivant(lot.lignes));
  l.id = ids();
  l.type_ligne = TypeLigne::prestation;
  l.ligne_parent_id = *lot.parentInsertion;
  l.numero = numeroNouvelleLigne(lot.lignes, *lot.parentInsertion);
  // Prices the line with the full context, including the machine and reusable equipment indexes,
  // which ligneDepuisOuvrage is not given.
  l = chiffrer(std::move(l), chiffrage);
  // Kept aside because the line is moved into the list just below.
  const std::string id = l.id;
  lot.lignes.push_back(std::move(l));
  return {renumeroter(std::move(lot.lignes)), id, lot.lotCree};
}

Lignes rattacherOuvrageALigne(Lignes lignes, const std::string& id, const Ouvrage& ouvrage,
                              const Chiffrage& chiffrage) {
  LigneDevis& l = trouver(lignes, id);
  l = chiffrer(reconstruire(l, ouvrage, chiffrage), chiffrage);
  return lignes;
}

Lignes modifierRecetteLigne(Lignes lignes, const std::string& id, std::vector<Composant> composants,
                            const Chiffrage& chiffrage) {
  LigneDevis& l = trouver(lignes, id);
  l = chiffrer(recetteRemplacee(std::move(l), std::move(composants)), chiffrage);
  return lignes;
}

// A frozen copy takes the components even when the list is empty, and `manuel_recette` is then
// left alone. Without a frozen copy, an empty list removes the recipe.
LigneDevis recetteRemplacee(LigneDevis l, std::vector<Composant> composants) {
  if (l.ouvrage_snapshot) {
    l.ouvrage_snapshot->composants = std::move(composants);
  } else {
    // Must be read before the reset. It separates a breakdown that came with a recipe, which is
    // zeroed, from amounts typed on a line that had none, which an empty list must not erase.
    const bool avaitRecette = l.manuel_recette && !l.manuel_recette->empty();
    if (composants.empty()) {
      l.manuel_recette.reset();
      if (avaitRecette) l.manuel_ds = DebourseSecManuel{};
    } else {
      l.manuel_recette = std::move(composants);
    }
  }
  l.ds_saisie_directe = false;
  return l;
}

Ouvrage ouvrageDepuisLigneManuelle(const LigneDevis& ligne, const Parametres& parametres) {
  if (ligne.ouvrage_snapshot) throw Erreur("Cette ligne est déjà liée à un ouvrage du catalogue.");
  return pricing::brouillonOuvrageDepuisLigne(ligne, parametres);
}

Ouvrage ouvrageDupliqueDepuisLigne(const LigneDevis& ligne) {
  const Ouvrage& f = fige(ligne);
  Ouvrage o;
  o.id = "";
  o.nom = f.nom + " (copie)";
  o.unite = f.unite;
  o.composants = f.composants;
  o.description = f.description;
  o.pricing = ligne.pricing_override ? ligne.pricing_override : f.pricing;
  o.tva = ligne.tva;
  o.cree_le = 0;
  return o;
}

Lignes lierLigneAOuvrageStocke(Lignes lignes, const std::string& id, const Ouvrage& stocke,
                               const Chiffrage& chiffrage) {
  LigneDevis& l = trouver(lignes, id);
  LigneDevis nouvelle = reconstruire(l, stocke, chiffrage);
  nouvelle.tva = l.tva;
  // Trimming only serves to test for a blank: "  " takes the package's name, while " Mur " is kept
  // with its spaces.
  nouvelle.designation = rogner(l.designation).empty() ? stocke.nom : l.designation;
  l = chiffrer(std::move(nouvelle), chiffrage);
  return lignes;
}

Lignes detacherLigneCatalogue(Lignes lignes, const std::string& id, const Chiffrage& chiffrage) {
  LigneDevis& l = trouver(lignes, id);
  // The components and markups are copied out before the frozen package is reset; reversing the
  // steps would make `fige` raise. A line without a package raises here, before any change.
  l.manuel_recette = fige(l).composants;
  // The frozen package's markups priced the line: they stay as its own, so its price does not move.
  if (!l.pricing_override) l.pricing_override = fige(l).pricing;
  l.ouvrage_id.reset();
  l.ouvrage_snapshot.reset();
  l.manuel_ds.reset();
  l.ds_saisie_directe = false;
  l = chiffrer(std::move(l), chiffrage);
  return lignes;
}

// `existant` comes in by value and fields not assigned here, such as its id, pass through. An
// absent description or code in the frozen copy does not erase the entry's own.
Ouvrage ouvrageMisAJourDepuisLigne(const LigneDevis& ligne, Ouvrage existant) {
  const Ouvrage& f = fige(ligne);
  existant.nom = f.nom;
  existant.unite = f.unite;
  existant.composants = f.composants;
  existant.pricing = ligne.pricing_override ? ligne.pricing_override : f.pricing;
  existant.tva = ligne.tva;
  if (f.description) existant.description = f.description;
  if (f.code) existant.code = f.code;
  return existant;
}

Lignes ligneSurOuvrageMisAJour(Lignes lignes, const std::string& id, const Ouvrage& relu,
                               const Chiffrage& chiffrage) {
  LigneDevis& l = trouver(lignes, id);
  l.ouvrage_snapshot = relu;
  l.ouvrage_id = relu.id;
  // ouvrageMisAJourDepuisLigne has already written the override into the entry's `pricing`;
  // keeping it on the line would hide later changes to the frozen markups.
  l.pricing_override.reset();
  l.manuel_ds.reset();
  l.ds_saisie_directe = false;
  l = chiffrer(std::move(l), chiffrage);
  return lignes;
}

}  // namespace merovak::quotes
