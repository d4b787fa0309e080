#pragma once
// Compiled-in identity and the configuration the host starts with.
#include <filesystem>
#include <string>
#include <vector>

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

// Values tied to the maker and the installation. Defaults are placeholders; `configuration.json` in
// the data directory overrides them (keys named as the members below).
struct ConfigurationEditeur {
  std::string origineWeb = "https://www.merovak.fr";
  std::string urlMiseAJour = "https://www.merovak.fr/downloads/latest.json";
  // minisign public key, base64 of its two-line text form; empty until the maker sets it,
  // in which case updates are refused rather than installed unchecked.
  std::string clePubliqueMiseAJour;

  // The AI runtime release: {urlPublicationOllama}/{version}/{archiveOllama}, checked against
  // empreinteArchiveOllama (SHA-256, hexadecimal). Without a digest the runtime is never installed.
  std::string urlPublicationOllama = "https://github.com/ollama/ollama/releases/download";
  std::string archiveOllama;  // empty: the platform's release archive
  std::string empreinteArchiveOllama;
  // Hosts besides the loopback address that `ollamaBaseUrl` may name (an Ollama server on the LAN).
  std::vector<std::string> hotesIaAutorises;
  // The web deployment's `/app/api/mistral.php` as the host reaches it; empty: no remote AI.
  std::string urlProxyIa;
  // Largest backup file a restore accepts, in MiB.
  std::size_t tailleMaxSauvegardeMo = 512;
};

ConfigurationEditeur lireConfigurationEditeur(const std::filesystem::path& dossierDonnees);

// The content-security policy put on every HTML answer.
std::string politiqueSecuriteContenu(const ConfigurationEditeur& config);

}  // namespace merovak::host
