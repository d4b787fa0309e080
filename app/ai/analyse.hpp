#pragma once
// `AnalyseChantier`: what a model answers for a site description, once normalised. Models answer
// loosely (French decimal commas, synonyms, fenced JSON), so every field goes through the rules below.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace merovak::ai {

struct ComposantSuggere {
  std::string type;  // "materiau", "main_oeuvre", "engin" or "materiel"
  std::string designation;
  std::vector<std::string> mots_cles;
  double quantite = 1;
  std::string unite = "u";
};

struct IntentionChiffrage {
  std::string type_action = "ajouter_ouvrage";
  std::string description_libre;
  std::vector<std::string> mots_cles;
  std::optional<double> quantite;
  std::optional<std::string> unite;
  std::optional<nlohmann::json> dimensions;  // passed through unchanged
  std::optional<std::string> piece;
  std::optional<std::string> categorie;
  double confiance = 0.5;
  std::optional<std::vector<ComposantSuggere>> composants_suggeres;  // never an empty list
  std::vector<std::string> avertissements;  // points to check shown on the proposal's card
};

struct AnalyseChantier {
  std::vector<IntentionChiffrage> intentions;
  std::string resume;
};

void to_json(nlohmann::json& j, const ComposantSuggere& c);
void to_json(nlohmann::json& j, const IntentionChiffrage& i);
void to_json(nlohmann::json& j, const AnalyseChantier& a);

// The JSON value in a model's text: the whole text, else a ```json fenced block, else the part from
// the first `{` to the last `}`. Throws `Erreur` ("Réponse Ollama non JSON.", or "JSON mal formé à l’octet N.").
nlohmann::json extraireJson(const std::string& texte);

// A number unchanged; a text with its first comma read as a decimal point, when it is a finite
// number; nothing otherwise.
std::optional<double> nombreSouple(const nlohmann::json& v);

// A suggested component in one of the spellings models use; nothing when it has no known type or
// no name.
std::optional<ComposantSuggere> normaliserComposantIa(const nlohmann::json& c);

// Beyond this a dimension (m or m²) is taken for a model's slip, not a site.
inline constexpr double kDimensionMax = 1e6;

// Drops each dimension that is a number but not finite or beyond kDimensionMax in size, with one
// warning each in `avertissements`: that intention then has no such dimension, the others keep theirs.
void ecarterDimensionsAberrantes(IntentionChiffrage& intention);

// Models often give a surface's dimensions but a wrong surface quantity: for a surface unit (or
// none) the surface the dimensions describe wins when it clearly differs.
std::optional<double> ajusterQuantiteSurface(std::optional<double> quantite,
                                             const std::optional<std::string>& unite,
                                             const std::optional<nlohmann::json>& dimensions);

// Both back-ends' answers. Throws `Erreur` when the value is not a JSON object.
AnalyseChantier normaliserAnalyse(const nlohmann::json& brut);

}  // namespace merovak::ai
