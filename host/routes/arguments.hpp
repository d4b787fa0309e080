/*
 * Fetches one named argument from a command's JSON object, checks its JSON type and converts it,
 * throwing an Erreur whose French text names the argument. The typed readers go through argument()
 * first, so a missing name is reported before a wrong type. Nothing is defaulted here: a null
 * counts as present, then fails the type check.
 */
#pragma once
// Reading command arguments with French errors naming the argument.
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/core/erreurs.hpp"

namespace merovak::host {

// Returns a reference into args, so args must outlive its use.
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

// Whole-valued floats pass: 3.0 equals its floor and comes back as 3, while 2.5 is refused.
inline std::int64_t argumentEntier(const nlohmann::json& args, const char* nom) {
  const auto& v = argument(args, nom);
  if (!v.is_number() || v.get<double>() != std::floor(v.get<double>()))
    throw Erreur(std::string("L'argument ") + nom + " doit être un nombre entier.");
  return v.get<std::int64_t>();
}

// A record given as a JSON object; field errors come from the record's decoding.
template <class T>
T argumentEnregistrement(const nlohmann::json& args, const char* nom) {
  const auto& v = argument(args, nom);
  if (!v.is_object()) throw Erreur(std::string("L'argument ") + nom + " doit être un objet.");
  return v.get<T>();
}

// A list of records given as a JSON array of objects.
template <class T>
std::vector<T> argumentListe(const nlohmann::json& args, const char* nom) {
  const auto& v = argument(args, nom);
  if (!v.is_array()) throw Erreur(std::string("L'argument ") + nom + " doit être une liste.");
  std::vector<T> liste;
  liste.reserve(v.size());
  for (const auto& e : v) {
    // One element that is not an object refuses the whole list; an empty array gives an empty
    // vector.
    if (!e.is_object()) throw Erreur(std::string("L'argument ") + nom + " doit être une liste d'objets.");
    liste.push_back(e.get<T>());
  }
  return liste;
}

}  // namespace merovak::host
