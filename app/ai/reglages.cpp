/*
 * Turns the stored AI settings into a usable record, merges changes into them and decides which
 * Ollama hosts may be contacted. Both reading overloads end in the one taking a JSON value, which
 * puts a default in place of what it cannot use, while saving throws on a member of the wrong
 * type. Saving reads the store, overlays the given members, writes, then answers through the same
 * reading rules. The host check stands apart: neither reading nor saving runs it.
 */
#include "app/ai/reglages.hpp"

#include <algorithm>

#include "app/core/erreurs.hpp"
#include "app/core/texte.hpp"
#include "app/core/url.hpp"
#include "app/db/preferences.hpp"

namespace merovak::ai {

using nlohmann::json;

// These keys are the ones `lireReglagesIa` looks up; saving passes through this form and back, so
// a key renamed on one side only would fall back to its default.
void to_json(json& j, const ReglagesIa& r) {
  j = json{{"kind", r.kind}, {"ollamaBaseUrl", r.ollamaBaseUrl}, {"ollamaModel", r.ollamaModel},
           {"sansIaLocale", r.sansIaLocale}};
}

void to_json(json& j, const ModeleLocal& m) {
  j = json{{"id", m.id}, {"label", m.label}, {"tailleApprox", m.tailleApprox}, {"detail", m.detail}};
}

// The first id is the same text as `kModeleDefaut`, so the default model is among those offered.
const std::vector<ModeleLocal> MODELES_LOCAUX = {
    {"qwen2.5:7b", "Qwen 2.5 · 7B", "~4,7 Go", "Plus rapide · suffisant pour démarrer"},
    {"qwen2.5:14b", "Qwen 2.5 · 14B", "~9 Go", "Plus précis · environ 2× plus lent"},
};

namespace {

// A member that is missing, not a text or empty once trimmed gives `defaut`; otherwise the trimmed
// text is returned.
std::string texteOuDefaut(const json& objet, const char* cle, const std::string& defaut) {
  auto it = objet.find(cle);
  if (it == objet.end() || !it->is_string()) return defaut;
  std::string t = rogner(it->get<std::string>());
  return t.empty() ? defaut : t;
}
}  // namespace

ReglagesIa lireReglagesIa(const json& valeur, const std::string& urlDefaut) {
  ReglagesIa r;
  // Set before the early return, so a value that is not an object still gets this host's address
  // and not the struct's own default.
  r.ollamaBaseUrl = urlDefaut;
  if (!valeur.is_object()) return r;
  auto kind = valeur.find("kind");
  r.kind = kind != valeur.end() && *kind == "ollama" ? "ollama" : "cloud";
  r.ollamaBaseUrl = texteOuDefaut(valeur, "ollamaBaseUrl", urlDefaut);
  r.ollamaModel = texteOuDefaut(valeur, "ollamaModel", kModeleDefaut);
  auto sans = valeur.find("sansIaLocale");
  // A JSON comparison, which also looks at the type: the number 1 and the text "true" both give
  // false.
  r.sansIaLocale = sans != valeur.end() && *sans == true;
  return r;
}

ReglagesIa lireReglagesIa(const std::optional<std::string>& texte, const std::string& urlDefaut) {
  // With exceptions off, a failed parse gives a discarded value; like the null used when nothing
  // is stored, it is not an object.
  return lireReglagesIa(texte ? json::parse(*texte, nullptr, false) : json(), urlDefaut);
}

ReglagesIa enregistrerReglagesIa(db::Database& db, const json& partiel, const std::string& urlDefaut) {
  if (!partiel.is_object()) throw Erreur("Les réglages de l’IA doivent être un objet.");
  // Starting from the record as read gives `fusion` all four keys, so a save also writes the
  // defaults that were filled in, `urlDefaut` included. Unknown members of `partiel` are ignored.
  json fusion = lireReglagesIa(db::lirePreference(db, kCleReglagesIa), urlDefaut);
  for (const char* cle : {"kind", "ollamaBaseUrl", "ollamaModel"}) {
    auto it = partiel.find(cle);
    if (it == partiel.end()) continue;
    if (!it->is_string()) throw Erreur(std::string("Le réglage ") + cle + " de l’IA doit être un texte.");
    fusion[cle] = *it;
  }
  if (auto it = partiel.find("sansIaLocale"); it != partiel.end()) {
    if (!it->is_boolean()) throw Erreur("Le réglage sansIaLocale de l’IA doit être vrai ou faux.");
    fusion["sansIaLocale"] = *it;
  }
  // Reached only after every check, so a refused member leaves the store as it was. The text is
  // stored as given: an empty `ollamaModel` is stored empty, yet the record answered here and on
  // later reads holds "qwen2.5:7b".
  db::ecrirePreference(db, kCleReglagesIa, fusion.dump());
  return lireReglagesIa(fusion, urlDefaut);
}

ReglagesIa reglagesIaEffectifs(const std::optional<std::string>& texte, bool dansHoteNatif,
                               const std::string& urlDefaut) {
  ReglagesIa r = lireReglagesIa(texte, urlDefaut);
  if (dansHoteNatif) r.kind = "ollama";
  return r;
}

std::string libelleBackendIa(const std::string& kind) {
  return kind == "ollama" ? "Ollama (local)" : "Cloud (Mistral)";
}

// Only the host decides: loopback passes first, then an exact match in `hotesAutorises`. An empty
// list therefore leaves this machine alone.
void verifierUrlOllama(const std::string& url, const std::vector<std::string>& hotesAutorises) {
  auto u = analyserUrl(url);
  if (!u) throw Erreur("Adresse Ollama invalide : « " + url + " » (attendu : http://127.0.0.1:11434).");
  if (estHoteBouclage(u->hote)) return;
  if (std::find(hotesAutorises.begin(), hotesAutorises.end(), u->hote) != hotesAutorises.end()) return;
  throw Erreur(
      "Adresse Ollama refusée : « " + u->hote +
      " » n’est ni ce poste (127.0.0.1, localhost) ni un hôte autorisé par la configuration "
      "(hotesIaAutorises). Les descriptions de chantier ne quittent pas la machine sans votre accord.");
}

}  // namespace merovak::ai
