#include "host/config.hpp"

#include <algorithm>
#include <fstream>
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
  return "web";
}

ConfigurationEditeur lireConfigurationEditeur(const std::filesystem::path& dossierDonnees) {
  ConfigurationEditeur config;
  auto fichier = dossierDonnees / "configuration.json";
  std::ifstream in(fichier);
  if (!in) return config;
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object()) throw Erreur("Le fichier de configuration " + fichier.string() + " n'est pas un objet JSON valide.");
  auto texte = [&](const char* cle, std::string& cible) {
    if (j.contains(cle) && j[cle].is_string()) cible = j[cle].get<std::string>();
  };
  texte("origineWeb", config.origineWeb);
  texte("urlMiseAJour", config.urlMiseAJour);
  texte("clePubliqueMiseAJour", config.clePubliqueMiseAJour);
  texte("urlPublicationOllama", config.urlPublicationOllama);
  texte("archiveOllama", config.archiveOllama);
  texte("empreinteArchiveOllama", config.empreinteArchiveOllama);
  texte("urlProxyIa", config.urlProxyIa);
  if (j.contains("tailleMaxSauvegardeMo")) {
    const auto& t = j["tailleMaxSauvegardeMo"];
    if (!t.is_number_unsigned() || t.get<std::size_t>() == 0 || t.get<std::size_t>() > 4096)
      throw Erreur("tailleMaxSauvegardeMo doit être un nombre entier de 1 à 4096 (" + fichier.string() + ").");
    config.tailleMaxSauvegardeMo = t.get<std::size_t>();
  }
  if (j.contains("hotesIaAutorises")) {
    const auto& hotes = j["hotesIaAutorises"];
    if (!hotes.is_array()) throw Erreur("hotesIaAutorises doit être une liste de noms d'hôtes (" + fichier.string() + ").");
    for (const auto& h : hotes) {
      if (!h.is_string()) throw Erreur("hotesIaAutorises doit être une liste de noms d'hôtes (" + fichier.string() + ").");
      config.hotesIaAutorises.push_back(minuscules(rogner(h.get<std::string>())));
    }
  }
  return config;
}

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
