/*
 * Builds the host's configuration in layers and derives the Content-Security-Policy from it. The
 * constructor sets the values fixed at build time, then configuration.json from the installation
 * folder is applied, then the one from the data folder, which may not change the keys marked as
 * the maker's. One table of keys drives both files. The web origin is checked after the last
 * layer, because politiqueSecuriteContenu inserts it unescaped into the policy.
 */
#include "host/config.hpp"

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/core/erreurs.hpp"
#include "app/core/texte.hpp"

namespace merovak::host {

const char* nomMode(Mode mode) {
  switch (mode) {
    case Mode::Bureau:
      return "desktop";
    case Mode::SansFenetre:
      return "headless";
    case Mode::Web:
      return "web";
  }
  // Reached only by a value outside the enumeration; the switch covers the named modes.
  return "web";
}

// The build's maker values (CMake cache variables, see host/CMakeLists.txt).
#ifndef MEROVAK_ORIGINE_WEB
#define MEROVAK_ORIGINE_WEB "https://www.merovak.fr"
#endif
#ifndef MEROVAK_URL_MISE_A_JOUR
#define MEROVAK_URL_MISE_A_JOUR "https://www.merovak.fr/downloads/latest.json"
#endif
#ifndef MEROVAK_CLE_PUBLIQUE_MISE_A_JOUR
#define MEROVAK_CLE_PUBLIQUE_MISE_A_JOUR ""
#endif
#ifndef MEROVAK_TAILLE_MAX_PAQUET_MO
#define MEROVAK_TAILLE_MAX_PAQUET_MO 512
#endif
#ifndef MEROVAK_URL_PUBLICATION_OLLAMA
#define MEROVAK_URL_PUBLICATION_OLLAMA "https://github.com/ollama/ollama/releases/download"
#endif
#ifndef MEROVAK_ARCHIVE_OLLAMA
#define MEROVAK_ARCHIVE_OLLAMA ""
#endif
#ifndef MEROVAK_EMPREINTE_ARCHIVE_OLLAMA
#define MEROVAK_EMPREINTE_ARCHIVE_OLLAMA ""
#endif

ConfigurationEditeur::ConfigurationEditeur()
    : origineWeb(MEROVAK_ORIGINE_WEB),
      urlMiseAJour(MEROVAK_URL_MISE_A_JOUR),
      clePubliqueMiseAJour(MEROVAK_CLE_PUBLIQUE_MISE_A_JOUR),
      tailleMaxPaquetMo(MEROVAK_TAILLE_MAX_PAQUET_MO),
      urlPublicationOllama(MEROVAK_URL_PUBLICATION_OLLAMA),
      archiveOllama(MEROVAK_ARCHIVE_OLLAMA),
      empreinteArchiveOllama(MEROVAK_EMPREINTE_ARCHIVE_OLLAMA) {}

namespace {

using Lecteur = std::function<void(const nlohmann::json&, ConfigurationEditeur&, const std::string& fichier)>;

// Ties a JSON key to the function that stores its value, so that a new setting needs one more row
// in cles() and no change to the reading loop.
struct Cle {
  const char* nom;
  bool editeur;  // a trust anchor: never taken from the user's data folder
  Lecteur lire;
};

// A value that is not a string is passed over in silence and the earlier layer's value stays,
// whereas the readers for sizes and hosts throw.
Lecteur texte(std::string ConfigurationEditeur::*membre) {
  return [membre](const nlohmann::json& v, ConfigurationEditeur& c, const std::string&) {
    if (v.is_string()) c.*membre = v.get<std::string>();
  };
}

Lecteur mebioctets(const char* nom, std::size_t ConfigurationEditeur::*membre) {
  return [nom, membre](const nlohmann::json& v, ConfigurationEditeur& c, const std::string& fichier) {
    // The type test comes first, so get is reached only by an unsigned integer: -1, 2.5 and "512"
    // are refused by it, 0 and 4097 by the bounds.
    if (!v.is_number_unsigned() || v.get<std::size_t>() == 0 || v.get<std::size_t>() > 4096)
      throw Erreur(std::string(nom) + " doit être un nombre entier de 1 à 4096 (" + fichier + ").");
    c.*membre = v.get<std::size_t>();
  };
}

void lireHotes(const nlohmann::json& hotes, ConfigurationEditeur& c, const std::string& fichier) {
  const std::string attendu = "hotesIaAutorises doit être une liste de noms d'hôtes (" + fichier + ").";
  if (!hotes.is_array()) throw Erreur(attendu);
  // The list replaces that of an earlier layer and is not added to it; an empty array therefore
  // leaves no host.
  c.hotesIaAutorises.clear();
  for (const auto& h : hotes) {
    if (!h.is_string()) throw Erreur(attendu);
    c.hotesIaAutorises.push_back(minuscules(rogner(h.get<std::string>())));
  }
}

// The flag on each row decides whether the file in the data folder may set the key. Rows are
// applied in this order whatever the order in the file, and keys absent from the table are
// ignored.
const std::vector<Cle>& cles() {
  static const std::vector<Cle> liste = {
      {"origineWeb", true, texte(&ConfigurationEditeur::origineWeb)},
      {"urlMiseAJour", true, texte(&ConfigurationEditeur::urlMiseAJour)},
      {"clePubliqueMiseAJour", true, texte(&ConfigurationEditeur::clePubliqueMiseAJour)},
      {"tailleMaxPaquetMo", true, mebioctets("tailleMaxPaquetMo", &ConfigurationEditeur::tailleMaxPaquetMo)},
      {"urlPublicationOllama", true, texte(&ConfigurationEditeur::urlPublicationOllama)},
      {"archiveOllama", true, texte(&ConfigurationEditeur::archiveOllama)},
      {"empreinteArchiveOllama", true, texte(&ConfigurationEditeur::empreinteArchiveOllama)},
      {"hotesIaAutorises", false, lireHotes},
      {"urlProxyIa", false, texte(&ConfigurationEditeur::urlProxyIa)},
      {"tailleMaxSauvegardeMo", false, mebioctets("tailleMaxSauvegardeMo", &ConfigurationEditeur::tailleMaxSauvegardeMo)},
  };
  return liste;
}

// Applies one file's keys; `deLUtilisateur`: maker keys are skipped and listed in `ignorees`.
void appliquerFichier(const std::filesystem::path& fichier, bool deLUtilisateur, ConfigurationEditeur& config,
                      std::vector<std::string>* ignorees) {
  std::ifstream in(fichier);
  // The file is optional: when it cannot be opened, the values already in config stay.
  if (!in) return;
  // With exceptions turned off, invalid text gives a discarded value. It is not an object, so a
  // syntax error, an empty file and a top-level array all end in the same message.
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object()) throw Erreur("Le fichier de configuration " + fichier.string() + " n'est pas un objet JSON valide.");
  for (const auto& cle : cles()) {
    auto it = j.find(cle.nom);
    if (it == j.end()) continue;
    // Tested before the value is read, so a malformed maker key in the user's file is listed and
    // raises no error.
    if (deLUtilisateur && cle.editeur) {
      if (ignorees) ignorees->push_back(cle.nom);
      continue;
    }
    cle.lire(*it, config, fichier.string());
  }
}

// Plain ASCII ranges, independent of the locale: the bytes of an accented letter are refused.
bool estChiffre(char c) { return c >= '0' && c <= '9'; }
bool estLettreOuChiffre(char c) { return estChiffre(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool estOrigineWeb(std::string_view t) {
  constexpr std::string_view schema = "https://";
  if (t.substr(0, schema.size()) != schema) return false;
  t.remove_prefix(schema.size());
  std::string_view hote = t;
  // Cuts at the first colon; a second one ends up in the port and fails the digit test.
  if (auto dp = t.find(':'); dp != std::string_view::npos) {
    hote = t.substr(0, dp);
    const auto port = t.substr(dp + 1);
    // Five digits at most keep n below 100000, so the sum cannot overflow before the comparison
    // with 65535. Refusing a leading 0 rules out port 0 and forms such as 0443.
    if (port.empty() || port.size() > 5 || port.front() == '0') return false;
    unsigned long n = 0;
    for (char c : port) {
      if (!estChiffre(c)) return false;
      n = n * 10 + static_cast<unsigned long>(c - '0');
    }
    if (n > 65535) return false;
  }
  if (hote.empty() || hote.size() > 253) return false;
  // Goes through the host label by label. "a..b" fails on its empty second label, and
  // "merovak.fr." on the empty one after the last dot.
  for (std::size_t debut = 0;;) {
    const auto fin = hote.find('.', debut);
    const auto etiquette = hote.substr(debut, fin == std::string_view::npos ? fin : fin - debut);
    if (etiquette.empty() || etiquette.size() > 63 || etiquette.front() == '-' || etiquette.back() == '-') return false;
    for (char c : etiquette)
      if (!estLettreOuChiffre(c) && c != '-') return false;
    if (fin == std::string_view::npos) return true;
    debut = fin + 1;
  }
}

ConfigurationEditeur lireConfigurationEditeur(const std::optional<std::filesystem::path>& dossierInstallation,
                                              const std::filesystem::path& dossierDonnees,
                                              std::vector<std::string>* ignorees) {
  ConfigurationEditeur config;
  if (dossierInstallation) appliquerFichier(*dossierInstallation / "configuration.json", false, config, nullptr);
  // Applied second, so for the keys it may set the user's file prevails over the installation's.
  // Only this call can fill ignorees.
  appliquerFichier(dossierDonnees / "configuration.json", true, config, ignorees);
  if (!estOrigineWeb(config.origineWeb))
    throw Erreur("Configuration invalide : « origineWeb » doit être une origine https://hôte[:port], sans chemin ni "
                 "autre texte (reçu « " +
                 config.origineWeb + " »).");
  return config;
}

// Expects a config whose origineWeb has passed estOrigineWeb: a space in it would add a source to
// connect-src, and a semicolon would start a new directive.
std::string politiqueSecuriteContenu(const ConfigurationEditeur& config) {
  return "default-src 'self'; "
         "img-src 'self' data: blob:; "
         "media-src 'self' blob:; "
         "style-src 'self' 'unsafe-inline'; "
         "script-src 'self'; "
         "connect-src 'self' " +
         config.origineWeb +
         " http://127.0.0.1:11434 http://localhost:11434 ipc: http://ipc.localhost; "
         "font-src 'self' data:; "
         "worker-src 'self' blob:; "
         "object-src 'none'";
}

}  // namespace merovak::host
