#pragma once
// Compiled-in identity and the configuration the host starts with.
#include <filesystem>
#include <string>

namespace merovak::host {

struct Identite {
  static constexpr const char* produit = "Merovak";
  static constexpr const char* identifiant = "fr.merovak.desktop";
  static constexpr const char* version = "0.2.0";
  static constexpr const char* description = "Merovak — chiffrage local-first (desktop + Ollama)";
  static constexpr const char* paquet = "merovak";
};

struct Fenetre {
  static constexpr const char* libelle = "main";
  static constexpr const char* titre = "Merovak";
  static constexpr int largeur = 1680;
  static constexpr int hauteur = 1050;
  static constexpr int largeurMin = 1100;
  static constexpr int hauteurMin = 700;
};

enum class Mode { Bureau, SansFenetre, Web };

const char* nomMode(Mode mode);

// Values tied to the maker. Defaults are placeholders; `configuration.json` in the data
// directory overrides them (keys origineWeb, urlMiseAJour, clePubliqueMiseAJour).
struct ConfigurationEditeur {
  std::string origineWeb = "https://www.merovak.fr";
  std::string urlMiseAJour = "https://www.merovak.fr/downloads/latest.json";
  // minisign public key, base64 of its two-line text form; empty until the maker sets it,
  // in which case updates are refused rather than installed unchecked.
  std::string clePubliqueMiseAJour;
};

ConfigurationEditeur lireConfigurationEditeur(const std::filesystem::path& dossierDonnees);

// The content-security policy put on every HTML answer.
std::string politiqueSecuriteContenu(const ConfigurationEditeur& config);

}  // namespace merovak::host
