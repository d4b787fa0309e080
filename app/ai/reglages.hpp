#pragma once
// The AI settings record (key `merovak.ia-backend` of the key-value settings store) and the
// offered local models.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/db/database.hpp"

namespace merovak::ai {

inline constexpr const char* kCleReglagesIa = "merovak.ia-backend";
inline constexpr const char* kUrlOllamaDefaut = "http://127.0.0.1:11434";
inline constexpr const char* kModeleDefaut = "qwen2.5:7b";

struct ReglagesIa {
  std::string kind = "cloud";  // "ollama" or "cloud"
  std::string ollamaBaseUrl = kUrlOllamaDefaut;
  std::string ollamaModel = kModeleDefaut;
  // The user chose to go on without the local AI: the first-run preparation is not offered again
  // at start-up (the settings page can offer it again).
  bool sansIaLocale = false;
};

void to_json(nlohmann::json& j, const ReglagesIa& r);

struct ModeleLocal {
  std::string id, label, tailleApprox, detail;
};
void to_json(nlohmann::json& j, const ModeleLocal& m);

extern const std::vector<ModeleLocal> MODELES_LOCAUX;

// The reading rules on a record: `kind` is "ollama" only when exactly so; an empty or absent URL or
// model gives the default; `sansIaLocale` is true only when exactly so. Anything that is not an object gives the defaults. `urlDefaut` is where
// this host's runtime listens.
ReglagesIa lireReglagesIa(const nlohmann::json& valeur, const std::string& urlDefaut = kUrlOllamaDefaut);
// The same on the stored text (`texte` of key `merovak.ia-backend`); nothing stored, an unreadable
// store or unparsable content give the defaults.
ReglagesIa lireReglagesIa(const std::optional<std::string>& texte,
                          const std::string& urlDefaut = kUrlOllamaDefaut);
// As stored, except that inside the native host the local back-end is always the one (the remote
// service needs the web deployment's server), without storing that choice.
ReglagesIa reglagesIaEffectifs(const std::optional<std::string>& texte, bool dansHoteNatif,
                               const std::string& urlDefaut = kUrlOllamaDefaut);
// Merges the members of `partiel` over the stored settings, stores and answers the result.
// Throws `Erreur` when `partiel` is not an object, a text member is not a text, `sansIaLocale` is not
// a boolean, or the store fails.
ReglagesIa enregistrerReglagesIa(db::Database& db, const nlohmann::json& partiel,
                                 const std::string& urlDefaut = kUrlOllamaDefaut);

std::string libelleBackendIa(const std::string& kind);

// The descriptions of a site leave the machine only towards the loopback address or a host the
// installation allows explicitly. Throws `Erreur` otherwise.
void verifierUrlOllama(const std::string& url, const std::vector<std::string>& hotesAutorises);

}  // namespace merovak::ai
