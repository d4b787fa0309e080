#pragma once
// Quote lines carry cost, not price: each price line holds its unit direct cost and its own
// decomposition, from a frozen work package, its own recipe or a typed breakdown. Pure.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/records.hpp"
#include "app/pricing/composants.hpp"

namespace merovak::pricing {

// The quote's `tva_pct`, else the settings' default rate.
double tauxTvaDevis(const Devis& devis, const Parametres& parametres);

// Unit price × quantity, rounded to cents.
double montantLigne(const LigneDevis& ligne);

// A line's selling unit price, as the client reads it: its decomposition's selling price, else its
// direct cost through the quote's markups (`margesGlobalesDevis`); to cents, 0 without either.
double prixVenteUnitaire(const LigneDevis& ligne, const Devis& devis, const Parametres& parametres);

// A work package made on the fly from a line's own recipe (id "__manuel_recette__").
Ouvrage recetteManuelle(std::string_view designation, std::string_view unite,
                        std::vector<Composant> composants);

// The line with its cost fields recomputed from its first pricing source: direct entry, own recipe,
// typed breakdown, frozen work package (the line's unit is the work unit for bulking). A line without
// any source comes back unchanged. `parametres` are the quote's effective settings.
LigneDevis rechiffrerLigne(LigneDevis ligne, const IndexMateriaux& materiaux, const Parametres& parametres,
                           const ContexteChiffrage& contexte = {});

// A grouping line priced from its phases (the price lines among `phases`): summed components and unit
// cost, decomposed again with the line's own override. Without phases only the flag is set.
LigneDevis agregerLigneRegroupement(LigneDevis ligne, const std::vector<LigneDevis>& phases,
                                    const Parametres& parametres);

// Every price line priced (except root lines that have children), then every price line with
// children aggregated from its children as priced in that first pass. Lots and sub-parts are kept.
std::vector<LigneDevis> rechiffrerLignes(const std::vector<LigneDevis>& lignes,
                                         const IndexMateriaux& materiaux, const Parametres& parametres,
                                         const ContexteChiffrage& contexte = {});

// A new price line (fresh id) frozen on a copy of the work package, priced without context.
LigneDevis ligneDepuisOuvrage(const Ouvrage& ouvrage, double quantite, const IndexMateriaux& materiaux,
                              const Parametres& parametres, std::int64_t ordre);

// A draft work package (empty id, to be stored) from a line's recipe, else from its typed breakdown.
Ouvrage brouillonOuvrageDepuisLigne(const LigneDevis& ligne, const Parametres& parametres);

// `ouvrage_id`, else the snapshot's id unless it is a rebuilt "snap-ouv:" id; else nothing.
std::optional<std::string> ouvrageCatalogueDeLigne(const LigneDevis& ligne);

// The line's decomposition as the totals need it: the stored one, else computed from its snapshot,
// own recipe or typed breakdown; nothing for a line without a source.
std::optional<PrixDecompose> decompositionLigne(const LigneDevis& ligne, const IndexMateriaux& materiaux,
                                                const Parametres& parametres);

}  // namespace merovak::pricing
