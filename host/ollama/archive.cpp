/*
 * Downloads a file to disk with an optional size limit, computes a file's SHA-256, and unpacks
 * archives by running an external tool. `download_archive` hands each piece to an optional
 * receiver as it arrives, which lets a caller check the content during the transfer.
 * `extract_archive` asks `commandeExtraction` for the command suited to the file name and runs it.
 * The functions keep no state between them: each works from the paths it is given and reports
 * failures as `Erreur`.
 */
#include "host/ollama/archive.hpp"

#include <fcntl.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "app/ai/annulation.hpp"
#include "app/core/erreurs.hpp"
#include "app/core/texte.hpp"
#include "app/core/url.hpp"
#include "host/ollama/processus.hpp"

namespace merovak::host::ollama {

namespace fs = std::filesystem;

namespace {

std::string erreurSysteme(int code) { return std::strerror(code); }

// Words a failed request for the user; the codes that are not singled out fall back to httplib's
// own text.
std::string raisonTransport(httplib::Error e) {
  switch (e) {
    case httplib::Error::Connection:
    case httplib::Error::ConnectionTimeout:
      return "connexion impossible au serveur de téléchargement";
    case httplib::Error::SSLConnection:
    case httplib::Error::SSLServerVerification:
    case httplib::Error::SSLLoadingCerts:
      return "connexion sécurisée refusée (certificat du serveur non vérifié)";
    case httplib::Error::Read:
      return "réception interrompue";
    case httplib::Error::ExceedRedirectCount:
      return "trop de redirections";
    default:
      return "erreur réseau (" + httplib::to_string(e) + ")";
  }
}

bool finitPar(const std::string& texte, const std::string& fin) {
  // The size test comes first because the subtraction is unsigned and would wrap on a text shorter
  // than the ending.
  return texte.size() >= fin.size() && texte.compare(texte.size() - fin.size(), fin.size(), fin) == 0;
}

// PowerShell single-quoted literal: nothing inside is interpreted, a quote is written twice.
std::string litteralPowerShell(const std::string& s) {
  std::string r = "'";
  // "l'app" becomes 'l''app' once the outer quotes are added.
  for (char c : s) r += c == '\'' ? std::string("''") : std::string(1, c);
  return r + "'";
}

}  // namespace

// The two callbacks end the transfer by returning false and leave their reason in `erreur`; a
// single message is chosen after the call. A `tailleMax` of 0 means no limit, and `progression`
// and `reception` may be empty.
void download_archive(const std::string& url, const fs::path& fichier,
                      const ProgressionTelechargement& progression, const std::string& echec,
                      std::uint64_t tailleMax, const ReceptionTelechargement& reception) {
  auto u = analyserUrl(url);
  if (!u) throw Erreur(echec + "adresse invalide " + url + ".");
  httplib::Client client(u->origine());
  client.set_follow_location(true);
  client.enable_server_certificate_verification(true);
  client.set_connection_timeout(std::chrono::seconds(30));
  // No limit on the whole download; only a stalled transfer ends it.
  client.set_read_timeout(std::chrono::minutes(2));

  // The limit is shown in whole MiB from 1 MiB up: 512 << 20 reads "512 Mio", while 1000 reads
  // "1000 octets".
  const std::string trop = "fichier trop volumineux (plus de " +
                           (tailleMax >= (1u << 20) ? std::to_string(tailleMax >> 20) + " Mio"
                                                    : std::to_string(tailleMax) + " octets") +
                           ").";
  int fd = -1;
  int statut = 0;
  std::string erreur;
  std::uint64_t recu = 0, attendu = 0;
  ai::AppelIaEnCours appel(client);
  auto res = client.Get(
      u->chemin.empty() ? "/" : u->chemin,
      [&](const httplib::Response& r) {
        statut = r.status;
        if (statut < 200 || statut >= 300) return false;
        // Without this header `attendu` stays 0, which means unknown: the completeness test at the
        // end is then skipped.
        if (r.has_header("Content-Length"))
          attendu = std::strtoull(r.get_header_value("Content-Length").c_str(), nullptr, 10);
        // An announced size over the limit is refused before the file is opened, so nothing on
        // disk changes.
        if (tailleMax != 0 && attendu > tailleMax) {
          erreur = echec + trop;
          return false;
        }
        // Opened only once the status is good: O_TRUNC would otherwise empty an existing file for
        // the sake of an error reply.
        fd = ::open(fichier.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
          erreur = "écriture archive : " + erreurSysteme(errno);
          return false;
        }
        if (progression) progression(0, attendu);
        return true;
      },
      [&](const char* donnees, size_t n) {
        // The received bytes are counted as well, since the announced length may be missing or
        // differ from what is sent.
        if (tailleMax != 0 && recu + n > tailleMax) {
          erreur = echec + trop;
          return false;
        }
        // Must come before the write loop, which advances `donnees` and brings `n` down to 0.
        if (reception) reception(std::string_view(donnees, n));
        while (n > 0) {
          ssize_t ecrit = ::write(fd, donnees, n);
          if (ecrit < 0 && errno == EINTR) continue;
          if (ecrit <= 0) {
            erreur =
                "copie archive : " + (ecrit == 0 ? std::string("aucun octet écrit") : erreurSysteme(errno));
            return false;
          }
          donnees += ecrit;
          n -= static_cast<size_t>(ecrit);
          // Counts the bytes written to the file, so the final comparison with `attendu` also
          // covers the disk side.
          recu += static_cast<std::uint64_t>(ecrit);
        }
        if (progression) progression(recu, attendu);
        return true;
      });

  // The result of close counts, because some file systems report a failed write only then.
  bool fermee = fd < 0 || ::close(fd) == 0;
  if (!fermee && erreur.empty()) erreur = "copie archive : " + erreurSysteme(errno);
  // The first matching cause wins. A cancelled call or a callback returning false also makes `res`
  // fail, so these are tested before the transport error. Last comes a transfer that ended without
  // error but short: 900 bytes received out of 1000 announced is refused.
  std::string message;
  if (appel.annule())
    message = echec + "interrompu, Merovak se ferme.";
  else if (!erreur.empty())
    message = erreur;
  else if (statut != 0 && (statut < 200 || statut >= 300))
    message = echec + "le serveur a répondu " + std::to_string(statut) + " pour " + url + ".";
  else if (!res)
    message = echec + raisonTransport(res.error()) + ".";
  else if (attendu != 0 && recu != attendu)
    message = echec + "archive incomplète (" + std::to_string(recu) + " octets sur " +
              std::to_string(attendu) + ").";
  if (message.empty()) return;
  // An open descriptor means this call created or emptied the file, so the partial content goes.
  // If it was never opened, whatever stood at that path is left alone.
  if (fd >= 0) {
    std::error_code ec;
    fs::remove(fichier, ec);
  }
  throw Erreur(message);
}

std::string empreinteSha256(const fs::path& fichier) {
  std::ifstream in(fichier, std::ios::binary);
  if (!in) throw Erreur("Téléchargement Ollama échoué : lecture archive : " + erreurSysteme(errno));
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
  char tampon[8192];
  // The last read usually fails for being short yet still delivers bytes, hence the test on
  // `gcount`. A file of 20000 bytes gives 8192, 8192 and 3616, then 0 ends the loop.
  while (in.read(tampon, sizeof tampon) || in.gcount() > 0)
    EVP_DigestUpdate(ctx.get(), tampon, static_cast<size_t>(in.gcount()));
  // Tells a read error from the normal end of file, so a digest of half a file is not returned.
  if (in.bad()) throw Erreur("Téléchargement Ollama échoué : lecture archive interrompue.");
  unsigned char empreinte[EVP_MAX_MD_SIZE];
  unsigned int taille = 0;
  EVP_DigestFinal_ex(ctx.get(), empreinte, &taille);
  static const char* hex = "0123456789abcdef";
  std::string r;
  for (unsigned int i = 0; i < taille; ++i) {
    // High half first: the byte 0xa5 gives "a5", and the 32 bytes of SHA-256 give 64 characters.
    r += hex[empreinte[i] >> 4];
    r += hex[empreinte[i] & 15];
  }
  return r;
}

std::vector<std::string> commandeExtraction(const fs::path& archive, const fs::path& destination) {
  // Lower-cased for the comparisons only, so "X.ZIP" is recognised; the commands receive the path
  // as it was given.
  std::string nom = minuscules(archive.filename().string());
  // PowerShell parses the text after -Command, so both paths go in as quoted literals. The tar
  // commands need no quoting here because each path is its own argument.
  if (finitPar(nom, ".zip"))
    return {"powershell", "-NoProfile", "-Command",
            "Expand-Archive -LiteralPath " + litteralPowerShell(archive.string()) + " -DestinationPath " +
                litteralPowerShell(destination.string()) + " -Force"};
  if (finitPar(nom, ".tgz") || finitPar(nom, ".tar.gz"))
    return {"tar", "-xzf", archive.string(), "-C", destination.string()};
  if (finitPar(nom, ".tar.zst"))
    return {"tar", "--zstd", "-xf", archive.string(), "-C", destination.string()};
  // For any other name, no compression option is given and tar is left to work out the format.
  return {"tar", "-xf", archive.string(), "-C", destination.string()};
}

void extract_archive(const fs::path& archive, const fs::path& destination,
                     const std::vector<std::string>& environnement) {
  std::error_code ec;
  fs::create_directories(destination, ec);
  if (ec) throw Erreur("mkdir runtime : " + ec.message());
  auto commande = commandeExtraction(archive, destination);
  // Every branch of `commandeExtraction` puts the program first, so index 0 exists. The flag only
  // selects the error messages.
  bool powershell = commande[0] == "powershell";
  Lancement l{commande[0], {commande.begin() + 1, commande.end()}, environnement, std::nullopt};
  int statut = 0;
  try {
    // Two kinds of failure are told apart: a `std::system_error` is reported with the system's
    // reason, while a command that ran and returned a non-zero status gets the general extraction
    // message.
    statut = executer(l);
  } catch (const std::system_error& e) {
    throw Erreur((powershell ? "powershell Expand-Archive : " : "tar : ") + e.code().message());
  }
  if (statut != 0)
    throw Erreur(powershell ? "Extraction ZIP Ollama échouée." : "Extraction archive Ollama échouée.");
}

}  // namespace merovak::host::ollama
