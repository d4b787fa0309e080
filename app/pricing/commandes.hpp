#pragma once
// The pricing operations as commands `POST /api/pricing/<nom>`: JSON arguments in, JSON result out.
// Argument names are the shared ones (`parametres`, `surcharges`, `devis`, `lignes`, `materiaux`,
// `engins`, `materielsReutilisables`, …); docs/api.md lists each command.
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

namespace merovak::pricing {

struct CommandePricing {
  std::string_view nom;
  nlohmann::json (*executer)(const nlohmann::json& arguments);
};

// Every command, in the order of the documentation.
const std::vector<CommandePricing>& commandesPricing();

// Runs the command `nom`. Raises `Erreur` for an unknown name ("Commande inconnue : pricing/…"), for
// arguments that are not an object, or for a missing or invalid argument (the message names it).
nlohmann::json executerCommandePricing(std::string_view nom, const nlohmann::json& arguments);

}  // namespace merovak::pricing
