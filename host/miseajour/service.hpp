#pragma once
// The update service of the host: checks the maker's manifest, downloads the package for this
// platform into the cache folder while checking its minisign signature, unpacks it beside the
// installed executable and moves it over the installation. Restarting is the process service's job
// (processus/redemarrer).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/updates/manifeste.hpp"

namespace merovak::host::miseajour {

struct ReglagesMiseAJour {
  std::string urlManifeste;
  std::string clePublique;  // base64 of the minisign public key's two-line text; empty: nothing installs
  std::string versionCourante;
  std::filesystem::path executable;  // the installed program, replaced in place
  std::filesystem::path dossierCache;  // the package is downloaded here, never beside the program
  std::string plateforme = updates::plateformeCourante();
  std::uint64_t tailleMaxPaquet = std::uint64_t{512} << 20;
  // The whole manifest request, however slowly its server answers.
  std::chrono::milliseconds delaiManifeste{30000};
};

// What the page shows of an update found.
struct MiseAJourDisponible {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> date;
};

// (bytes received, bytes announced or 0 when unknown)
using Progression = std::function<void(std::uint64_t, std::uint64_t)>;

class ServiceMiseAJour {
 public:
  explicit ServiceMiseAJour(ReglagesMiseAJour reglages) : reglages_(std::move(reglages)) {}

  // Reads the manifest; answers the update when it offers a newer version for this platform and
  // remembers it for `installer`. Any remembered one is forgotten first, so a failed check leaves
  // none. Throws `Erreur` when no public key is configured (without asking the server), when the
  // manifest cannot be read or its server does not answer within `delaiManifeste`.
  std::optional<MiseAJourDisponible> verifier();

  // Installs the remembered update (checking first when none is). The signature must be minisign's
  // prehashed form and its trusted comment must carry `version:` equal to the manifest's (and newer
  // than the running one). The package is checked while it downloads into the cache folder, at most
  // `tailleMaxPaquet` bytes; nothing is unpacked before it verifies, and nothing in the installation
  // changes unless it unpacks completely. Throws `Erreur` ("Aucune mise à jour disponible.", "Mise
  // à jour refusée : …", a signature or download failure…); one install at a time.
  void installer(const Progression& progression);

 private:
  struct Trouvee {
    MiseAJourDisponible offre;
    updates::PaquetPlateforme paquet;
  };

  ReglagesMiseAJour reglages_;
  std::mutex mutex_;  // the remembered update
  std::optional<Trouvee> trouvee_;
  std::mutex installation_;
};

nlohmann::json versJson(const MiseAJourDisponible& m);

}  // namespace merovak::host::miseajour
