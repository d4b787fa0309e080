/*
 * Turns the `fichier` argument into raw bytes whichever way it came, copying binary and decoding
 * base64 text, and raises `Erreur` on bad base64 or another JSON type.
 */
#include "host/routes/fichier_televerse.hpp"

#include "app/core/arguments.hpp"
#include "app/core/base64.hpp"

namespace merovak::host {

FichierTeleverse lireFichierTeleverse(const nlohmann::json& arguments) {
  const Arguments a(arguments);
  FichierTeleverse f;
  const auto& brut = a.brut("fichier");
  if (brut.is_binary()) {
    const auto& octets = brut.get_binary();
    f.octets.assign(octets.begin(), octets.end());
  } else if (brut.is_string()) {
    auto octets = decoderBase64(brut.get_ref<const std::string&>());
    if (!octets) throw Erreur("Argument « fichier » invalide : le contenu n'est pas en base64.");
    f.octets = std::move(*octets);
  } else {
    throw Erreur("Argument « fichier » invalide : un fichier est attendu.");
  }
  // `nomFichier` wins over `fichierNom`; with neither, the name is empty and nothing is raised.
  f.nom = a.ou<std::string>("nomFichier", a.ou<std::string>("fichierNom", ""));
  return f;
}

}  // namespace merovak::host
