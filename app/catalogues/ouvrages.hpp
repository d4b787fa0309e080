#pragma once
// Work-package catalogue rules the pages ask for: usage by quotes, recent work packages, the picker's
// filter and the per-package markup overrides. Pure over records.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/records.hpp"

namespace merovak::catalogues {

// Number of quotes having at least one line (phases included) whose `ouvrage_id` is `id`.
std::size_t utilisationsOuvrage(const std::vector<Devis>& devis, std::string_view id);

// The work-package ids found on the quotes' lines, each dated by the latest `modifie_le` of a quote
// using it, newest first, at most `n`.
std::vector<std::string> ouvragesRecents(const std::vector<Devis>& devis, std::size_t n = 10);

// Lower-case of the Latin letters French uses (ASCII, Latin-1, Œ, Ÿ); other characters unchanged.
std::string minusculesLatines(std::string_view texte);

// The picker's match: the lower-cased text inside the lower-cased `nom`, `code`, `description` or one
// of the tags; an empty (or blank) text matches every package. Keeps the catalogue's order.
bool ouvrageCorrespond(const Ouvrage& ouvrage, std::string_view texte);
std::vector<Ouvrage> filtrerOuvrages(const std::vector<Ouvrage>& ouvrages, std::string_view texte);

// Keys of a work package's markup overrides.
enum class CleMarge { frais_chantier_pct, frais_operation_pct, frais_generaux_pct, benefice_aleas_pct };
std::optional<CleMarge> cleMarge(std::string_view nom);

// The package's `pricing` with one key set: the company default or no value removes the key, any other
// value stores it; the object goes when its last key does.
std::optional<ParametresMarge> fixerSurchargeMarge(std::optional<ParametresMarge> pricing, CleMarge cle,
                                                   std::optional<double> valeur, const Parametres& parametres);

}  // namespace merovak::catalogues
