#pragma once
// The update service of the host: checks the maker's manifest, downloads the package for this
// platform, verifies its minisign signature, unpacks it beside the installed executable and moves it
// over the installation. Restarting is the process service's job (processus/redemarrer).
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
  std::string plateforme = updates::plateformeCourante();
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
  // remembers it for `installer`, otherwise forgets any remembered one and answers nothing.
  // Throws `Erreur` when no public key is configured (without asking the server) or when the
  // manifest cannot be read.
  std::optional<MiseAJourDisponible> verifier();

  // Installs the remembered update (checking first when none is). Nothing is changed in the
  // installation unless the package verifies and unpacks completely. Throws `Erreur`
  // ("Aucune mise à jour disponible.", a signature or download failure…); one install at a time.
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
