#pragma once
// Compiled-in identity and the configuration the host starts with.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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

// Values the host starts with. Maker values (marked) are trust anchors: their defaults come from the
// build (CMake cache variables MEROVAK_ORIGINE_WEB, MEROVAK_URL_MISE_A_JOUR, …) and only the
// installation's own `configuration.json` (in the resource folder: MEROVAK_RESOURCE_DIR, else the
// executable's folder) may change them. The data folder's `configuration.json` is the user's: it may
// set only the user's keys, and a maker key found there is ignored. Keys are named as the members.
struct ConfigurationEditeur {
  // Maker: the web deployment's origin, put in the content-security policy; https://host[:port] only.
  std::string origineWeb;
  // Maker: the update manifest and the minisign public key (base64 of its two-line text form); without
  // a key updates are refused rather than installed unchecked.
  std::string urlMiseAJour;
  std::string clePubliqueMiseAJour;
  // Maker: the largest update package downloaded, in MiB.
  std::size_t tailleMaxPaquetMo = 512;

  // Maker: the AI runtime release: {urlPublicationOllama}/{version}/{archiveOllama}, checked against
  // empreinteArchiveOllama (SHA-256, hexadecimal). Without a digest the runtime is never installed.
  std::string urlPublicationOllama;
  std::string archiveOllama;  // empty: the platform's release archive
  std::string empreinteArchiveOllama;

  // User: hosts besides the loopback address that `ollamaBaseUrl` may name (an Ollama server on the LAN).
  std::vector<std::string> hotesIaAutorises;
  // User: the web deployment's `/app/api/mistral.php` as the host reaches it; empty: no remote AI.
  std::string urlProxyIa;
  // User: largest backup file a restore accepts, in MiB.
  std::size_t tailleMaxSauvegardeMo = 512;

  ConfigurationEditeur();  // the build's values
};

// Reads the installation's file (when `dossierInstallation` is given), then the data folder's.
// Maker keys found in the data folder's file are listed in `ignorees`. Throws `Erreur` naming the file
// and the key on a bad value (an `origineWeb` that is not an https origin included), so the host
// refuses to start rather than run on it.
ConfigurationEditeur lireConfigurationEditeur(const std::optional<std::filesystem::path>& dossierInstallation,
                                              const std::filesystem::path& dossierDonnees,
                                              std::vector<std::string>* ignorees = nullptr);

// True for "https://host" or "https://host:port" (a DNS name or an IPv4 address, port 1–65535) and
// nothing more: no path, no user, no space or quote that would end the policy's source list.
bool estOrigineWeb(std::string_view texte);

// The content-security policy put on every HTML answer.
std::string politiqueSecuriteContenu(const ConfigurationEditeur& config);

}  // namespace merovak::host
