#include "host/miseajour/paquet.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/erreurs.hpp"

namespace merovak::host::miseajour {

namespace fs = std::filesystem;

namespace {

const std::string kRefus = "Paquet de mise à jour refusé : ";

std::string erreurArchive(archive* a) {
  const char* e = archive_error_string(a);
  return e ? e : "erreur inconnue";
}

// The entry's name inside the destination, or nothing when it would leave it.
std::optional<fs::path> cheminSur(const char* nom) {
  if (!nom || !*nom) return std::nullopt;
  fs::path p(nom);
  if (p.has_root_name() || p.has_root_directory()) return std::nullopt;
  fs::path r;
  for (const auto& partie : p) {
    if (partie == "..") return std::nullopt;
    if (partie.empty() || partie == ".") continue;
    r /= partie;
  }
  if (r.empty()) return fs::path{};
  return r;
}

void ecrireTout(int fd, const void* donnees, size_t n) {
  const char* p = static_cast<const char*>(donnees);
  while (n > 0) {
    ssize_t e = ::write(fd, p, n);
    if (e < 0 && errno == EINTR) continue;
    if (e <= 0) throw Erreur("Écriture de la mise à jour impossible : " + std::string(std::strerror(errno)) + ".");
    p += e;
    n -= static_cast<size_t>(e);
  }
}

}  // namespace

void deballerPaquet(const fs::path& archivePaquet, const fs::path& destination, std::uintmax_t tailleMax) {
  std::error_code ec;
  fs::create_directories(destination, ec);
  if (ec) throw Erreur("Dossier de mise à jour impossible à créer : " + ec.message() + ".");

  std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), archive_read_free);
  archive_read_support_filter_gzip(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_filename(a.get(), archivePaquet.c_str(), 1 << 16) != ARCHIVE_OK)
    throw Erreur(kRefus + "archive illisible (" + erreurArchive(a.get()) + ").");

  std::uintmax_t total = 0;
  archive_entry* entree = nullptr;
  int r;
  while ((r = archive_read_next_header(a.get(), &entree)) == ARCHIVE_OK) {
    const char* nom = archive_entry_pathname(entree);
    auto relatif = cheminSur(nom);
    if (!relatif) throw Erreur(kRefus + "l'entrée « " + std::string(nom ? nom : "") + " » sort du dossier du paquet.");
    const auto type = archive_entry_filetype(entree);
    if (archive_entry_hardlink(entree) || (type != AE_IFREG && type != AE_IFDIR))
      throw Erreur(kRefus + "l'entrée « " + std::string(nom) + " » n'est ni un fichier ni un dossier.");
    const fs::path cible = destination / *relatif;
    if (type == AE_IFDIR) {
      fs::create_directories(cible, ec);
      if (ec) throw Erreur("Dossier de mise à jour impossible à créer : " + ec.message() + ".");
      continue;
    }
    if (relatif->empty()) throw Erreur(kRefus + "fichier sans nom.");
    fs::create_directories(cible.parent_path(), ec);
    if (ec) throw Erreur("Dossier de mise à jour impossible à créer : " + ec.message() + ".");
    // O_EXCL|O_NOFOLLOW: an entry never writes through something already there.
    const mode_t mode = (archive_entry_perm(entree) & 0111) ? 0755 : 0644;
    int fd = ::open(cible.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) throw Erreur(kRefus + "l'entrée « " + std::string(nom) + " » ne peut pas être écrite (" + std::strerror(errno) + ").");
    try {
      const void* bloc = nullptr;
      size_t taille = 0;
      la_int64_t decalage = 0;
      std::uintmax_t ecrit = 0;
      int lu;
      while ((lu = archive_read_data_block(a.get(), &bloc, &taille, &decalage)) == ARCHIVE_OK) {
        if (decalage < 0 || static_cast<std::uintmax_t>(decalage) != ecrit)
          throw Erreur(kRefus + "fichiers creux non pris en charge.");
        total += taille;
        if (total > tailleMax) throw Erreur(kRefus + "contenu trop volumineux.");
        ecrireTout(fd, bloc, taille);
        ecrit += taille;
      }
      if (lu != ARCHIVE_EOF) throw Erreur(kRefus + "archive tronquée (" + erreurArchive(a.get()) + ").");
      if (::fsync(fd) != 0) throw Erreur("Écriture de la mise à jour impossible : " + std::string(std::strerror(errno)) + ".");
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
  }
  if (r != ARCHIVE_EOF) throw Erreur(kRefus + "archive tronquée (" + erreurArchive(a.get()) + ").");
}

void remplacerInstallation(const fs::path& source, const fs::path& installation, const std::string& nomExecutable) {
  const fs::path nouvelExecutable = source / nomExecutable;
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(nouvelExecutable, ec)))
    throw Erreur(kRefus + "il ne contient pas le programme « " + nomExecutable + " » à sa racine.");
  fs::permissions(nouvelExecutable, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::replace, ec);

  // Each file replaced is first set aside, so that a move failing halfway puts the old installation
  // back whole instead of leaving new resources beside the old program.
  const fs::path cote = installation / ".merovak-ancienne-version";
  fs::remove_all(cote, ec);
  struct Fait {
    fs::path vers;
    std::optional<fs::path> ancien;
  };
  std::vector<Fait> faits;
  auto deplacer = [&](const fs::path& depuis) {
    const fs::path relatif = fs::relative(depuis, source);
    const fs::path vers = installation / relatif;
    std::error_code e;
    fs::create_directories(vers.parent_path(), e);
    std::optional<fs::path> ancien;
    std::error_code absent;  // no file there yet: nothing to set aside
    if (!e && fs::is_regular_file(fs::symlink_status(vers, absent))) {
      ancien = cote / relatif;
      fs::create_directories(ancien->parent_path(), e);
      if (!e) fs::rename(vers, *ancien, e);
      if (e) ancien.reset();
    }
    if (!e) fs::rename(depuis, vers, e);
    if (e) {
      std::error_code remis;  // the message names the failure, not this
      if (ancien) fs::rename(*ancien, vers, remis);
      throw Erreur("Installation de la mise à jour impossible (" + vers.string() + ") : " + e.message() + ".");
    }
    faits.push_back({vers, std::move(ancien)});
  };
  std::vector<fs::path> fichiers;
  for (const auto& e : fs::recursive_directory_iterator(source))
    if (e.is_regular_file() && e.path() != nouvelExecutable) fichiers.push_back(e.path());
  try {
    for (const auto& f : fichiers) deplacer(f);
    deplacer(nouvelExecutable);
  } catch (...) {
    for (auto it = faits.rbegin(); it != faits.rend(); ++it) {
      std::error_code e;
      if (it->ancien)
        fs::rename(*it->ancien, it->vers, e);
      else
        fs::remove(it->vers, e);
    }
    fs::remove_all(cote, ec);
    throw;
  }
  fs::remove_all(cote, ec);
}

}  // namespace merovak::host::miseajour
