#pragma once
// Lines and the work-package catalogue: inserting or applying a work package, editing a line's recipe,
// and the four links (save a hand-priced line as a work package, duplicate, detach, update the
// catalogue entry). Pure: lines in, lines out. The catalogue writes are the caller's: the functions that
// need a stored work package take it once stored, the ones that make one only return the draft.
//
// Every function naming a line by `id` raises `Erreur` when no line of `lignes` has it.
#include <optional>
#include <string>
#include <vector>

#include "app/core/records.hpp"
#include "app/pricing/composants.hpp"
#include "app/quotes/structure.hpp"

namespace merovak::quotes {

// What pricing a line needs: the quote's effective settings and the catalogue indexes.
struct Chiffrage {
  pricing::IndexMateriaux materiaux;
  pricing::IndexEngins engins;
  pricing::IndexMaterielsReutilisables materielsReutilisables;
  Parametres parametres;
  pricing::ContexteChiffrage contexte() const;
};

struct LigneModifiee {
  Lignes lignes;
  std::string ligne;                  // the line added or changed
  std::optional<std::string> lotCree;  // a lot created to hold a new line
};

// A new price line frozen on the work package, quantity 1, under the insertion point (a lot is
// created first when the quote has none), then the tree renumbered.
LigneModifiee ajouterDepuisCatalogue(Lignes lignes, const Ouvrage& ouvrage, double tvaDevis,
                                     const Chiffrage& chiffrage, const SourceIdentifiants& ids);

// The line rebuilt on the work package with its own quantity; it keeps its id, kind, number, parent and
// `ordre`, and takes the package's name as designation.
Lignes rattacherOuvrageALigne(Lignes lignes, const std::string& id, const Ouvrage& ouvrage,
                              const Chiffrage& chiffrage);

// The new components go into the frozen copy when the line has one, else into `manuel_recette`
// (removed when empty); direct entry stops and the line is priced again. Emptying a recipe also zeroes
// the breakdown that mirrored it, so the line does not keep the cost of components it no longer has.
Lignes modifierRecetteLigne(Lignes lignes, const std::string& id, std::vector<Composant> composants,
                            const Chiffrage& chiffrage);
// The same change on one line, left unpriced (an editing session prices the lines it touched).
LigneDevis recetteRemplacee(LigneDevis ligne, std::vector<Composant> composants);

// The draft a line without frozen work package becomes (its recipe, else its typed breakdown).
// Raises on a line that already has a frozen work package.
Ouvrage ouvrageDepuisLigneManuelle(const LigneDevis& ligne, const Parametres& parametres);

// "{nom} (copie)" of the frozen work package with the line's override and VAT where set.
// Raises on a line without frozen work package.
Ouvrage ouvrageDupliqueDepuisLigne(const LigneDevis& ligne);

// The line rebuilt on a work package just stored from it: its quantity, id, `ordre`, VAT, place in the
// tree and designation are kept (the package's name when the designation is blank); priced again.
Lignes lierLigneAOuvrageStocke(Lignes lignes, const std::string& id, const Ouvrage& stocke,
                               const Chiffrage& chiffrage);

// The frozen components become the line's own recipe and the frozen markups its `pricing_override`
// (unless it had its own); the catalogue link, the frozen copy and the typed breakdown go, direct
// entry stops; priced again (the same recipe and markups give the same price).
Lignes detacherLigneCatalogue(Lignes lignes, const std::string& id, const Chiffrage& chiffrage);

// The catalogue entry `existant` replaced by the line's frozen content: name, unit, components, the
// line's override else the frozen `pricing`, the line's VAT else the frozen one, the frozen
// description and code where present. It keeps its id and creation date.
// Raises on a line without frozen work package.
Ouvrage ouvrageMisAJourDepuisLigne(const LigneDevis& ligne, Ouvrage existant);

// The line frozen on the entry as read back: `ouvrage_id` set, override and typed breakdown removed,
// direct entry stopped; priced again.
Lignes ligneSurOuvrageMisAJour(Lignes lignes, const std::string& id, const Ouvrage& relu,
                               const Chiffrage& chiffrage);

}  // namespace merovak::quotes
