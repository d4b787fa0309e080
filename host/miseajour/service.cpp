/*
 * Looks up a newer version in a manifest fetched over HTTP and installs the package it names once
 * its signature holds. `verifier` stores the offer in `trouvee_`; `installer` copies it, or calls
 * `verifier` first when there is none. It then checks the signed version, downloads while feeding
 * the signature check, unpacks and replaces the installed files, in that order. `mutex_` guards
 * `trouvee_` and is not held during transfers, while `installation_` is held for the whole
 * install.
 */
#include "host/miseajour/service.hpp"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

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

// 1 MiB, the figure quoted in the error message of `telechargerManifeste`.
constexpr std::size_t kTailleMaxManifeste = 1 << 20;

// Updates come over https; plain http only from this machine (a local test server).
Url adresseAutorisee(const std::string& texte, const std::string& quoi) {
  auto u = analyserUrl(texte);
  if (!u) throw Erreur("Adresse de " + quoi + " invalide : " + texte + ".");
  if (u->schema != "https" && !estHoteBouclage(u->hote))
    throw Erreur("Adresse de " + quoi + " refusée : une connexion sécurisée (https) est exigée.");
  return *u;
}

// Cuts the client's call once `delai` has passed: the read timeout alone lets a server that sends
// one byte at a time hold the call for ever.
class Echeance {
 public:
  Echeance(httplib::Client& client, std::chrono::milliseconds delai)
      : fil_([this, &client, delai] {
          std::unique_lock verrou(m_);
          // `wait_for` answers the predicate: true when the destructor set `fini_`, false when the
          // delay ran out. Testing `fini_` also covers a spurious wake-up and a call that ends
          // before this thread starts waiting.
          if (cv_.wait_for(verrou, delai, [this] { return fini_; })) return;
          // Set before `stop`, so the caller whose request is cut finds it true.
          depassee_ = true;
          client.stop();
        }) {}
  ~Echeance() {
    {
      // The flag changes under the mutex, otherwise the thread could test it, miss the
      // notification and sleep out the full delay. The lock is released before the join because
      // the thread needs it to leave its wait.
      std::lock_guard verrou(m_);
      fini_ = true;
    }
    cv_.notify_one();
    // After the join the thread can no longer touch `client`, which it holds by reference.
    fil_.join();
  }
  bool depassee() {
    std::lock_guard verrou(m_);
    return depassee_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool fini_ = false, depassee_ = false;
  std::thread fil_;  // last: starts once the rest is built
};

std::string telechargerManifeste(const std::string& url, std::chrono::milliseconds delai) {
  const std::string echec = "Impossible de vérifier les mises à jour : ";
  auto u = adresseAutorisee(url, "mise à jour");
  httplib::Client client(u.origine());
  client.set_follow_location(true);
  client.enable_server_certificate_verification(true);
  client.set_connection_timeout(std::chrono::seconds(15));
  client.set_read_timeout(std::chrono::seconds(30));
  // Declared after `client` so that it is destroyed first, while the client still exists.
  Echeance echeance(client, delai);
  std::string corps;
  int statut = 0;
  bool tropGrand = false;
  auto res = client.Get(
      u.chemin.empty() ? "/" : u.chemin,
      [&](const httplib::Response& r) {
        // Kept outside the response because returning false cancels the call, and the message
        // below still needs the status.
        statut = r.status;
        return statut >= 200 && statut < 300;
      },
      [&](const char* d, size_t n) {
        // Tested before appending, so `corps` never grows past the limit.
        if (corps.size() + n > kTailleMaxManifeste) {
          tropGrand = true;
          return false;
        }
        corps.append(d, n);
        return true;
      });
  // The precise causes come first: a cut by the deadline, an oversized body and a refused status
  // also make `res` fail, and would otherwise be reported as an unreachable server. The default
  // delay of 30000 ms reads as "30 s".
  if (echeance.depassee())
    throw Erreur(echec + "le serveur n'a pas répondu dans les " +
                 std::to_string(std::chrono::duration_cast<std::chrono::seconds>(delai).count()) + " s.");
  if (tropGrand) throw Erreur(echec + "le manifeste dépasse 1 Mio.");
  if (statut != 0 && (statut < 200 || statut >= 300))
    throw Erreur(echec + "le serveur a répondu " + std::to_string(statut) + ".");
  if (!res) throw Erreur(echec + "serveur injoignable (" + httplib::to_string(res.error()) + ").");
  return corps;
}

// Removes the staging folder on every way out.
struct DossierTemporaire {
  fs::path chemin;
  ~DossierTemporaire() {
    // The error is dropped: this destructor also runs while an `Erreur` is on its way out, and a
    // second exception would end the program.
    std::error_code ec;
    fs::remove_all(chemin, ec);
  }
};

void preparerDossier(const fs::path& dossier) {
  std::error_code ec;
  // Clears what an earlier run may have left: `deballerPaquet` refuses to write over an existing
  // file.
  fs::remove_all(dossier, ec);
  fs::create_directories(dossier, ec);
  if (ec) throw Erreur("Dossier de mise à jour impossible à créer (" + dossier.string() + ") : " + ec.message() + ".");
}

// The version the maker signed is the one installed: a manifest cannot relabel an older package.
void verifierVersionSignee(const updates::VerificationSignature& verification, const std::string& versionManifeste,
                           const std::string& versionCourante) {
  if (!verification.prehachee())
    throw Erreur(
        "Signature de la mise à jour refusée : ancienne forme de minisign (paquet signé sans être haché d'abord).");
  // The version comes from the signature's comment, not from the manifest: a manifest announcing
  // 1.6.0 over a package signed as 1.4.0 is refused by the comparison below.
  const auto version = updates::versionSignee(verification.commentaireVerifie());
  if (!version) throw Erreur("Mise à jour refusée : la signature ne porte pas de version.");
  if (updates::comparerVersions(*version, versionManifeste) != 0)
    throw Erreur("Mise à jour refusée : la signature porte la version " + *version + ", le manifeste annonce " +
                 versionManifeste + ".");
  if (!updates::estPlusRecente(*version, versionCourante))
    throw Erreur("Mise à jour refusée : la version signée " + *version + " n'est pas plus récente que la version " +
                 versionCourante + " installée.");
}

}  // namespace

// The three keys are present in every answer; absent notes or date become null.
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
  {
    std::lock_guard verrou(mutex_);
    // Forgotten before the request, so that `installer` cannot pick up an old offer after a failed
    // check.
    trouvee_.reset();
  }
  // Fetched without holding `mutex_`: a slow server does not block a caller that only needs
  // `trouvee_`.
  auto manifeste = updates::lireManifeste(telechargerManifeste(reglages_.urlManifeste, reglages_.delaiManifeste));
  std::lock_guard verrou(mutex_);
  auto paquet = manifeste.plateformes.find(reglages_.plateforme);
  if (paquet == manifeste.plateformes.end() ||
      !updates::estPlusRecente(manifeste.version, reglages_.versionCourante))
    return std::nullopt;
  // The package's address and signature are kept with the offer, but only the offer is returned.
  trouvee_ = Trouvee{{manifeste.version, manifeste.notes, manifeste.date}, paquet->second};
  return trouvee_->offre;
}

void ServiceMiseAJour::installer(const Progression& progression) {
  // A second caller gets an error at once instead of queueing behind the running install.
  std::unique_lock enCours(installation_, std::try_to_lock);
  if (!enCours) throw Erreur("Une mise à jour est déjà en cours d'installation.");

  std::optional<Trouvee> aInstaller;
  {
    std::lock_guard verrou(mutex_);
    // A copy, so a `verifier` running meanwhile can reset `trouvee_` without disturbing this
    // install.
    aInstaller = trouvee_;
  }
  if (!aInstaller) {
    // Called without the lock, since `verifier` takes the same non-recursive mutex. Its answer
    // lacks the package, hence the second read of `trouvee_`.
    verifier();
    std::lock_guard verrou(mutex_);
    aInstaller = trouvee_;
  }
  if (!aInstaller) throw Erreur("Aucune mise à jour disponible.");
  if (reglages_.clePublique.empty())
    throw Erreur("Mise à jour refusée : aucune clé publique n'est configurée pour vérifier sa signature.");
  auto texteCle = decoderBase64(reglages_.clePublique);
  if (!texteCle) throw Erreur("Clé publique de mise à jour invalide : elle n'est pas en base64.");
  updates::VerificationSignature verification(aInstaller->paquet.signature, updates::lireClePublique(*texteCle));
  // Done before the download, so a package refused for its version costs no transfer.
  verifierVersionSignee(verification, aInstaller->offre.version, reglages_.versionCourante);
  adresseAutorisee(aInstaller->paquet.url, "téléchargement");

  // Downloaded into the cache folder and checked on the way; only a verified package is unpacked
  // beside the executable (so that the final renames stay on one file system).
  DossierTemporaire telechargement{reglages_.dossierCache / "mise-a-jour"};
  preparerDossier(telechargement.chemin);
  const fs::path archive = telechargement.chemin / "paquet.tar.gz";
  ollama::download_archive(aInstaller->paquet.url, archive, progression, "Téléchargement de la mise à jour échoué : ",
                           reglages_.tailleMaxPaquet,
                           [&verification](std::string_view morceau) { verification.ajouter(morceau); });
  // Must follow the last piece handed to `ajouter` and precede the unpacking; if it throws, the
  // installation folder has not been touched.
  verification.verifierPaquet();

  const fs::path installation = reglages_.executable.parent_path();
  DossierTemporaire attente{installation / ".merovak-mise-a-jour"};
  preparerDossier(attente.chemin);
  deballerPaquet(archive, attente.chemin / "contenu");
  remplacerInstallation(attente.chemin / "contenu", installation, reglages_.executable.filename().string());
  std::lock_guard verrou(mutex_);
  // Reached only on success. After a failure the offer stays, so a new call can try again without
  // another check.
  trouvee_.reset();
}

}  // namespace merovak::host::miseajour
