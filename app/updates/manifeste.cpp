/*
 * Parses the update manifest into a Manifeste and names the platform key of the running build. Any
 * malformed part raises through invalide, so a caller gets either a complete manifest or an
 * Erreur.
 */
#include "app/updates/manifeste.hpp"

#include <nlohmann/json.hpp>

#include "app/core/base64.hpp"
#include "app/core/erreurs.hpp"
#include "app/core/texte.hpp"
#include "app/core/url.hpp"

namespace merovak::updates {

namespace {

[[noreturn]] void invalide(const std::string& raison) {
  throw Erreur("Manifeste de mise à jour invalide : " + raison + ".");
}

// Absent, null and blank all give nullopt, while a non-string raises. The text comes back
// untrimmed, so callers trim it where spaces matter.
std::optional<std::string> texteFacultatif(const nlohmann::json& j, const char* cle) {
  auto it = j.find(cle);
  if (it == j.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) invalide(std::string("« ") + cle + " » doit être un texte");
  auto s = it->get<std::string>();
  if (rogner(s).empty()) return std::nullopt;
  return s;
}

}  // namespace

Manifeste lireManifeste(std::string_view texte) {
  // With exceptions turned off, broken JSON yields a discarded value, which lets the next line
  // raise an Erreur instead of a library exception.
  auto j = nlohmann::json::parse(texte, nullptr, false);
  if (j.is_discarded() || !j.is_object()) invalide("ce n'est pas un objet JSON");
  Manifeste m;
  auto version = texteFacultatif(j, "version");
  if (!version) invalide("version absente");
  m.version = rogner(*version);
  m.notes = texteFacultatif(j, "notes");
  m.date = texteFacultatif(j, "pub_date");

  auto plateformes = j.find("platforms");
  if (plateformes == j.end() || !plateformes->is_object()) invalide("« platforms » absent");
  // Every entry is checked, not just the current platform's: one bad entry rejects the whole
  // manifest. An empty object passes and leaves the map empty.
  for (const auto& [nom, entree] : plateformes->items()) {
    if (!entree.is_object()) invalide("plateforme « " + nom + " » mal formée");
    auto url = texteFacultatif(entree, "url");
    if (!url || !analyserUrl(rogner(*url))) invalide("adresse du paquet « " + nom + " » invalide");
    auto signature = texteFacultatif(entree, "signature");
    if (!signature) invalide("signature du paquet « " + nom + " » absente");
    auto decodee = decoderBase64(rogner(*signature));
    if (!decodee) invalide("signature du paquet « " + nom + " » illisible (base64 attendu)");
    m.plateformes[nom] = PaquetPlateforme{rogner(*url), std::move(*decodee)};
  }
  return m;
}

// Chosen at compile time. Any system other than Windows or Apple counts as linux, and another
// processor gives for example "linux-inconnue".
std::string plateformeCourante() {
#if defined(_WIN32)
  std::string os = "windows";
#elif defined(__APPLE__)
  std::string os = "darwin";
#else
  std::string os = "linux";
#endif
#if defined(__x86_64__) || defined(_M_X64)
  return os + "-x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return os + "-aarch64";
#else
  return os + "-inconnue";
#endif
}

}  // namespace merovak::updates
