#pragma once
// Length caps on the free texts of a quote, shared by the editing sessions and the importers.
//
// A designation or a name longer than its cap is refused with a French message naming the field,
// before anything is stored: past these lengths a text is no longer something typed, and it makes
// the PDF layout and the search slow for every later use of the record. Lengths are counted in
// characters (UTF-8 code points), not bytes.
#include <cstddef>

namespace merovak {

inline constexpr std::size_t kLongueurMaxDesignation = 2000;  // a quote line's designation
inline constexpr std::size_t kLongueurMaxNom = 500;           // names: lots, quotes, clients, records

}  // namespace merovak
