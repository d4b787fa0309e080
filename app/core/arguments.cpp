/*
 * Holds the non-template part of `Arguments`: the constructor refuses anything but a JSON object
 * before any lookup.
 */
#include "app/core/arguments.hpp"

namespace merovak {

Arguments::Arguments(const nlohmann::json& corps) : corps_(corps) {
  if (!corps_.is_object()) throw Erreur("Les arguments doivent former un objet JSON.");
}

bool Arguments::present(const char* nom) const {
  const auto it = corps_.find(nom);
  return it != corps_.end() && !it->is_null();
}

}  // namespace merovak
