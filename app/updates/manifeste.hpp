#pragma once
// Pure: the update manifest the maker publishes (`…/downloads/latest.json`):
//   {"version": "0.3.0", "notes": "…", "pub_date": "2026-01-15T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…/merovak-0.3.0.tar.gz", "signature": "<base64>"}}}
// where `signature` is the minisign signature file's text, base64-encoded.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace merovak::updates {

struct PaquetPlateforme {
  std::string url;
  std::string signature;  // the minisign text, decoded
};

struct Manifeste {
  std::string version;
  std::optional<std::string> notes;  // absent or empty: none
  std::optional<std::string> date;   // `pub_date`
  std::map<std::string, PaquetPlateforme> plateformes;
};

// Throws `Erreur` ("Manifeste de mise à jour invalide : …") on broken JSON, a missing or empty
// version, or a platform entry without an http(s) URL or with a signature that is not base64.
Manifeste lireManifeste(std::string_view texte);

// The platform key this build looks for: "linux-x86_64", "linux-aarch64", "windows-x86_64"…
std::string plateformeCourante();

}  // namespace merovak::updates
