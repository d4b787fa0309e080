#pragma once
// Caps on what one quote may hold, shared by the editing sessions, the repository and the importers.
//
// A designation or a name longer than its cap is refused with a French message naming the field,
// before anything is stored: past these lengths a text is no longer something typed, and it makes
// the PDF layout and the search slow for every later use of the record. Lengths are counted in
// characters (UTF-8 code points), not bytes.
#include <cstddef>
#include <string_view>

namespace merovak {

inline constexpr std::size_t kLongueurMaxDesignation = 2000;  // a quote line's designation
inline constexpr std::size_t kLongueurMaxNom = 500;           // names: lots, quotes, clients, records

// Amounts (€, per unit or per hour) and hours a record may carry, either sign: beyond a billion no
// building quote means the figure, and a product of two such figures still fits a double.
inline constexpr double kMontantMax = 1e9;
// A line's total (quantity × unit price): what ten thousand of them still add up to without overflow.
inline constexpr double kMontantLigneMax = 1e15;

// Lines of one quote, and nesting depth of its tree (a lot is depth 1): past these a quote is
// generated, not typed, and every re-pricing of it becomes slow.
inline constexpr std::size_t kLignesMaxDevis = 10000;
inline constexpr std::size_t kProfondeurMaxLignes = 32;

// Characters of a UTF-8 text (a malformed byte counts as one).
std::size_t compterCaracteres(std::string_view texte);

// Raises `Erreur` "« {champ} » : {max} caractères au plus (…)" when `texte` is longer than `max`.
void verifierLongueur(std::string_view texte, std::size_t max, std::string_view champ);

}  // namespace merovak
