#include "host/miseajour/service.hpp"

#include <httplib.h>

#include <fstream>
#include <sstream>

#include "app/core/base64.hpp"
#include "app/core/erreurs.hpp"
#include "app/core/url.hpp"
#include "app/updates/installation.hpp"
#include "app/updates/signature.hpp"
#include "app/updates/version.hpp"
#include "host/miseajour/paquet.hpp"
#include "host/ollama/archive.hpp"

namespace merovak::host::miseajour {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kTailleMaxManifeste = 1 << 20;

// Updates come over https; plain http only from this machine (a local test server).
Url adresseAutorisee(const std::string& texte, const std::string& quoi) {
  auto u = analyserUrl(texte);
  if (!u) throw Erreur("Adresse de " + quoi + " invalide : " + texte + ".");
  if (u->schema != "https" && !estHoteBouclage(u->hote))
    throw Erreur("Adresse de " + quoi + " refusée : une connexion sécurisée (https) est exigée.");
  return *u;
}

std::string telechargerManifeste(const std::string& url) {
  const std::string echec = "Impossible de vérifier les mises à jour : ";
  auto u = adresseAutorisee(url, "mise à jour");
  httplib::Client client(u.origine());
  client.set_follow_location(true);
  client.enable_server_certificate_verification(true);
  client.set_connection_timeout(std::chrono::seconds(15));
  client.set_read_timeout(std::chrono::seconds(30));
  std::string corps;
  int statut = 0;
  bool tropGrand = false;
  auto res = client.Get(
      u.chemin.empty() ? "/" : u.chemin,
      [&](const httplib::Response& r) {
        statut = r.status;
        return statut >= 200 && statut < 300;
      },
      [&](const char* d, size_t n) {
        if (corps.size() + n > kTailleMaxManifeste) {
          tropGrand = true;
          return false;
        }
        corps.append(d, n);
        return true;
      });
  if (tropGrand) throw Erreur(echec + "le manifeste dépasse 1 Mio.");
  if (statut != 0 && (statut < 200 || statut >= 300))
    throw Erreur(echec + "le serveur a répondu " + std::to_string(statut) + ".");
  if (!res) throw Erreur(echec + "serveur injoignable (" + httplib::to_string(res.error()) + ").");
  return corps;
}

std::string lireFichier(const fs::path& chemin) {
  std::ifstream in(chemin, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  if (!in && !in.eof()) throw Erreur("Lecture du paquet de mise à jour impossible.");
  return std::move(s).str();
}

// Removes the staging folder on every way out.
struct DossierTemporaire {
  fs::path chemin;
  ~DossierTemporaire() {
    std::error_code ec;
    fs::remove_all(chemin, ec);
  }
};

}  // namespace

nlohmann::json versJson(const MiseAJourDisponible& m) {
  return {{"version", m.version},
          {"notes", m.notes ? nlohmann::json(*m.notes) : nlohmann::json(nullptr)},
          {"date", m.date ? nlohmann::json(*m.date) : nlohmann::json(nullptr)}};
}

std::optional<MiseAJourDisponible> ServiceMiseAJour::verifier() {
  if (updates::installeeParLeSysteme(reglages_.executable)) throw Erreur(updates::kMessageInstallationSysteme);
  // Without the maker's key nothing could be installed: the server is not even asked.
  if (reglages_.clePublique.empty())
    throw Erreur("Mises à jour indisponibles : aucune clé publique n'est configurée pour vérifier leur signature.");
  auto manifeste = updates::lireManifeste(telechargerManifeste(reglages_.urlManifeste));
  std::lock_guard verrou(mutex_);
  trouvee_.reset();
  auto paquet = manifeste.plateformes.find(reglages_.plateforme);
  if (paquet == manifeste.plateformes.end() ||
      !updates::estPlusRecente(manifeste.version, reglages_.versionCourante))
    return std::nullopt;
  trouvee_ = Trouvee{{manifeste.version, manifeste.notes, manifeste.date}, paquet->second};
  return trouvee_->offre;
}

void ServiceMiseAJour::installer(const Progression& progression) {
  std::unique_lock enCours(installation_, std::try_to_lock);
  if (!enCours) throw Erreur("Une mise à jour est déjà en cours d'installation.");

  std::optional<Trouvee> aInstaller;
  {
    std::lock_guard verrou(mutex_);
    aInstaller = trouvee_;
  }
  if (!aInstaller) {
    verifier();
    std::lock_guard verrou(mutex_);
    aInstaller = trouvee_;
  }
  if (!aInstaller) throw Erreur("Aucune mise à jour disponible.");
  if (reglages_.clePublique.empty())
    throw Erreur("Mise à jour refusée : aucune clé publique n'est configurée pour vérifier sa signature.");
  auto texteCle = decoderBase64(reglages_.clePublique);
  if (!texteCle) throw Erreur("Clé publique de mise à jour invalide : elle n'est pas en base64.");
  const auto cle = updates::lireClePublique(*texteCle);
  adresseAutorisee(aInstaller->paquet.url, "téléchargement");

  // Beside the executable: the final renames stay on one file system.
  const fs::path installation = reglages_.executable.parent_path();
  DossierTemporaire attente{installation / ".merovak-mise-a-jour"};
  std::error_code ec;
  fs::remove_all(attente.chemin, ec);
  fs::create_directories(attente.chemin, ec);
  if (ec) throw Erreur("Dossier de mise à jour impossible à créer à côté du programme : " + ec.message() + ".");

  const fs::path archive = attente.chemin / "paquet.tar.gz";
  ollama::download_archive(aInstaller->paquet.url, archive, progression, "Téléchargement de la mise à jour échoué : ");
  updates::verifierSignature(lireFichier(archive), aInstaller->paquet.signature, cle);
  deballerPaquet(archive, attente.chemin / "contenu");
  remplacerInstallation(attente.chemin / "contenu", installation, reglages_.executable.filename().string());
  std::lock_guard verrou(mutex_);
  trouvee_.reset();
}

}  // namespace merovak::host::miseajour
