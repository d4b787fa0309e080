#pragma once
// A user's file given to a command: `fichier` as base64 text with its name in `nomFichier`, or a
// multipart part named `fichier` (the bridge hands its bytes over as binary and its name as
// `fichierNom`).
#include <nlohmann/json.hpp>
#include <string>

namespace merovak::host {

struct FichierTeleverse {
  std::string octets;
  std::string nom;
};

// Raises `Erreur` when `fichier` is missing or is not base64.
FichierTeleverse lireFichierTeleverse(const nlohmann::json& arguments);

}  // namespace merovak::host
