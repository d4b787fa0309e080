#pragma once
// Reading command arguments with French errors naming the argument.
#include <nlohmann/json.hpp>
#include <string>

#include "app/core/erreurs.hpp"

namespace merovak::host {

inline const nlohmann::json& argument(const nlohmann::json& args, const char* nom) {
  auto it = args.find(nom);
  if (it == args.end()) throw Erreur(std::string("Argument manquant : ") + nom + ".");
  return *it;
}

inline std::string argumentTexte(const nlohmann::json& args, const char* nom) {
  const auto& v = argument(args, nom);
  if (!v.is_string()) throw Erreur(std::string("L'argument ") + nom + " doit être un texte.");
  return v.get<std::string>();
}

inline double argumentNombre(const nlohmann::json& args, const char* nom) {
  const auto& v = argument(args, nom);
  if (!v.is_number()) throw Erreur(std::string("L'argument ") + nom + " doit être un nombre.");
  return v.get<double>();
}

}  // namespace merovak::host
