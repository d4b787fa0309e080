/*
 * Unpacks a gzip-compressed tar into a folder under checks, then swaps it into the installation by
 * renames that can be undone. `deballerPaquet` fills the folder; `remplacerInstallation` moves its
 * files and leaves the old ones set aside beside a journal. That journal on disk is the state the
 * later calls share: it goes from "en-cours" to "installee", then to "essai" when
 * `reprendreInstallation` runs at a start. From "essai", `confirmerInstallation` ends the trial
 * and `suspendreConfirmation` goes back to "installee". A start that finds "en-cours" or "essai"
 * has `remettre` put the old files back.
 */
#include "host/miseajour/paquet.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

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
  // Rebuilds the name without its neutral parts: "./bin//x" becomes "bin/x". Any ".." is refused,
  // even in "a/../b", which would stay inside.
  for (const auto& partie : p) {
    if (partie == "..") return std::nullopt;
    if (partie.empty() || partie == ".") continue;
    r /= partie;
  }
  // A name such as "./" ends up empty, which is not a refusal: `deballerPaquet` takes it as the
  // destination itself for a folder and refuses it for a file.
  if (r.empty()) return fs::path{};
  return r;
}

// write(2) may take fewer bytes than asked, so the loop goes on from where it stopped: if 4 of 10
// bytes are taken, `p` moves on by 4 and `n` becomes 6.
void ecrireTout(int fd, const void* donnees, size_t n) {
  const char* p = static_cast<const char*>(donnees);
  while (n > 0) {
    ssize_t e = ::write(fd, p, n);
    if (e < 0 && errno == EINTR) continue;
    // A return of 0 counts as a failure too, otherwise the loop could turn for ever without
    // progress.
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

  // The deleter frees the reader on every way out, including each throw below.
  std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), archive_read_free);
  // Only gzip and tar are enabled, so any other compression or archive format fails as unreadable.
  archive_read_support_filter_gzip(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_filename(a.get(), archivePaquet.c_str(), 1 << 16) != ARCHIVE_OK)
    throw Erreur(kRefus + "archive illisible (" + erreurArchive(a.get()) + ").");

  // Summed over all entries, so that many small files meet the same limit as a single large one.
  std::uintmax_t total = 0;
  archive_entry* entree = nullptr;
  int r;
  while ((r = archive_read_next_header(a.get(), &entree)) == ARCHIVE_OK) {
    const char* nom = archive_entry_pathname(entree);
    auto relatif = cheminSur(nom);
    if (!relatif) throw Erreur(kRefus + "l'entrée « " + std::string(nom ? nom : "") + " » sort du dossier du paquet.");
    const auto type = archive_entry_filetype(entree);
    // The hard link is tested on its own, because the file type alone does not tell a link from a
    // plain file.
    if (archive_entry_hardlink(entree) || (type != AE_IFREG && type != AE_IFDIR))
      throw Erreur(kRefus + "l'entrée « " + std::string(nom) + " » n'est ni un fichier ni un dossier.");
    const fs::path cible = destination / *relatif;
    if (type == AE_IFDIR) {
      fs::create_directories(cible, ec);
      if (ec) throw Erreur("Dossier de mise à jour impossible à créer : " + ec.message() + ".");
      continue;
    }
    if (relatif->empty()) throw Erreur(kRefus + "fichier sans nom.");
    // An archive may list a file before its folder, or never list the folder.
    fs::create_directories(cible.parent_path(), ec);
    if (ec) throw Erreur("Dossier de mise à jour impossible à créer : " + ec.message() + ".");
    // O_EXCL|O_NOFOLLOW: an entry never writes through something already there.
    const mode_t mode = (archive_entry_perm(entree) & 0111) ? 0755 : 0644;
    // One execute bit in the entry is enough for 0755, otherwise 0644; the other permission bits
    // are dropped. If the archive holds the same name twice, the second open fails with EEXIST and
    // the package is refused.
    int fd = ::open(cible.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) throw Erreur(kRefus + "l'entrée « " + std::string(nom) + " » ne peut pas être écrite (" + std::strerror(errno) + ").");
    try {
      const void* bloc = nullptr;
      size_t taille = 0;
      la_int64_t decalage = 0;
      std::uintmax_t ecrit = 0;
      int lu;
      while ((lu = archive_read_data_block(a.get(), &bloc, &taille, &decalage)) == ARCHIVE_OK) {
        // Each block must start where the last one ended: after 4096 bytes written, the next
        // offset has to be 4096. A jump means a hole, which this plain sequential write would not
        // reproduce.
        if (decalage < 0 || static_cast<std::uintmax_t>(decalage) != ecrit)
          throw Erreur(kRefus + "fichiers creux non pris en charge.");
        total += taille;
        // Tested before the write, so the files never receive more than `tailleMax` bytes in all.
        if (total > tailleMax) throw Erreur(kRefus + "contenu trop volumineux.");
        ecrireTout(fd, bloc, taille);
        ecrit += taille;
      }
      if (lu != ARCHIVE_EOF) throw Erreur(kRefus + "archive tronquée (" + erreurArchive(a.get()) + ").");
      // The content must reach the disk before the file can be moved over the installed one; a
      // rename alone does not ensure that.
      if (::fsync(fd) != 0) throw Erreur("Écriture de la mise à jour impossible : " + std::string(std::strerror(errno)) + ".");
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
  }
  // The loop stops at the first result other than ARCHIVE_OK. Only the end of the archive is a
  // good ending; even a libarchive warning on a header refuses the package.
  if (r != ARCHIVE_EOF) throw Erreur(kRefus + "archive tronquée (" + erreurArchive(a.get()) + ").");
}

namespace {

// The set-aside files and the journal of the last install, inside the installation.
struct Journal {
  std::string etat;  // "en-cours" (moving), "installee" (awaiting its start), "essai" (started, no answer yet)
  std::vector<std::pair<fs::path, bool>> fichiers;  // in the order moved; true: an old file is set aside
};

fs::path dossierCote(const fs::path& installation) { return installation / ".merovak-ancienne-version"; }

// Written whole under a temporary name, then renamed: a crash leaves the previous journal or none.
void ecrireJournal(const fs::path& installation, const Journal& journal) {
  auto fichiers = nlohmann::json::array();
  for (const auto& [chemin, remplace] : journal.fichiers)
    fichiers.push_back({{"chemin", chemin.generic_string()}, {"remplace", remplace}});
  const std::string texte = nlohmann::json{{"etat", journal.etat}, {"fichiers", fichiers}}.dump();
  const fs::path provisoire = dossierCote(installation) / "journal.tmp";
  const std::string echec = "Journal de la mise à jour impossible à écrire : ";
  // O_TRUNC takes over a "journal.tmp" left by a write that was cut short. The folder must already
  // exist, which is why `remplacerInstallation` creates it before its first call.
  int fd = ::open(provisoire.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) throw Erreur(echec + std::strerror(errno) + ".");
  try {
    ecrireTout(fd, texte.data(), texte.size());
    // Synced before the rename, so that the name "journal" is not given to content still waiting
    // to reach the disk.
    if (::fsync(fd) != 0) throw Erreur(echec + std::strerror(errno) + ".");
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  std::error_code ec;
  fs::rename(provisoire, dossierCote(installation) / "journal", ec);
  if (ec) throw Erreur(echec + ec.message() + ".");
}

// A missing, unreadable or malformed journal gives the same answer: nothing. Callers then act as
// if no install had been recorded.
std::optional<Journal> lireJournal(const fs::path& installation) {
  std::ifstream in(dossierCote(installation) / "journal");
  if (!in) return std::nullopt;
  // With exceptions off, a syntax error yields a discarded value, which the `is_object` test below
  // turns away.
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object() || !j.contains("etat") || !j["etat"].is_string() || !j.contains("fichiers") ||
      !j["fichiers"].is_array())
    return std::nullopt;
  Journal journal{j["etat"].get<std::string>(), {}};
  for (const auto& f : j["fichiers"]) {
    if (!f.is_object() || !f.value("chemin", nlohmann::json()).is_string()) return std::nullopt;
    journal.fichiers.emplace_back(fs::path(f["chemin"].get<std::string>()), f.value("remplace", false));
  }
  return journal;
}

// Puts every set-aside file back and removes the files added, last moved first. Works from what is on
// disk, so it also finishes a put-back cut short. Answers the files that could not be put back.
std::vector<std::string> remettre(const fs::path& installation, const Journal& journal) {
  const fs::path cote = dossierCote(installation) / "fichiers";
  std::vector<std::string> echecs;
  // The executable is last in the journal, so it is the first to be put back.
  for (auto it = journal.fichiers.rbegin(); it != journal.fichiers.rend(); ++it) {
    const fs::path vers = installation / it->first;
    std::error_code e;
    if (it->second) {
      const fs::path ancien = cote / it->first;
      const auto etat = fs::symlink_status(ancien, e);
      // Looking up a missing file may fill `e`; left there, it would be reported as a failed
      // put-back.
      e.clear();
      if (!fs::exists(etat)) continue;  // never set aside: the old file is still in place
      // The rename takes the new file's place in one step and empties the set-aside slot, so a
      // second run skips this entry.
      fs::rename(ancien, vers, e);
    } else {
      const auto etat = fs::symlink_status(vers, e);
      e.clear();
      // An added file may not be there, if the install stopped before moving it; that is no
      // failure.
      if (fs::is_regular_file(etat)) fs::remove(vers, e);
    }
    // One failure does not stop the loop: the remaining files still get their chance to go back.
    if (e) echecs.push_back(vers.string() + " (" + e.message() + ")");
  }
  return echecs;
}

std::string joindre(const std::vector<std::string>& textes) {
  std::string r;
  for (const auto& t : textes) r += (r.empty() ? "" : ", ") + t;
  return r;
}

}  // namespace

void remplacerInstallation(const fs::path& source, const fs::path& installation, const std::string& nomExecutable) {
  const fs::path nouvelExecutable = source / nomExecutable;
  std::error_code ec;
  // The link itself is looked at, not its target: a symbolic link under the executable's name is
  // refused before anything changes.
  if (!fs::is_regular_file(fs::symlink_status(nouvelExecutable, ec)))
    throw Erreur(kRefus + "il ne contient pas le programme « " + nomExecutable + " » à sa racine.");
  fs::permissions(nouvelExecutable, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::replace, ec);
  // The files set aside by an install not yet restarted are the only copy of the running version.
  if (lireJournal(installation))
    throw Erreur("Une mise à jour est déjà installée : redémarrez Merovak pour l'utiliser.");

  // The journal lists every move before the first one, so that a crash halfway can be undone at the
  // next start; each file replaced is set aside, never deleted.
  const fs::path cote = dossierCote(installation);
  // Leftovers must go before new moves are recorded: `remettre` trusts whatever lies in the
  // set-aside folder and would bring back a stale file.
  fs::remove_all(cote, ec);
  Journal journal{"en-cours", {}};
  // The list is complete before any move, since moving files while walking `source` would change
  // the tree under the iterator.
  std::vector<fs::path> fichiers;
  for (const auto& e : fs::recursive_directory_iterator(source))
    if (e.is_regular_file() && e.path() != nouvelExecutable) fichiers.push_back(fs::relative(e.path(), source));
  // Added last, so the old program keeps its place until every other file has moved.
  fichiers.push_back(nomExecutable);
  for (const auto& relatif : fichiers) {
    std::error_code absent;  // no file there yet: nothing to set aside
    // With "merovak" installed and "data/x" new, the journal holds ("data/x", false) then
    // ("merovak", true): on a rollback the first is removed and the second put back.
    journal.fichiers.emplace_back(relatif, fs::is_regular_file(fs::symlink_status(installation / relatif, absent)));
  }
  fs::create_directories(cote / "fichiers", ec);
  if (ec) throw Erreur("Dossier de mise à jour impossible à créer à côté du programme : " + ec.message() + ".");
  ecrireJournal(installation, journal);

  // One error code runs through all the steps: the first failure skips the rest and is the one
  // reported.
  auto deplacer = [&](const fs::path& relatif, bool remplace) {
    const fs::path vers = installation / relatif;
    std::error_code e;
    fs::create_directories(vers.parent_path(), e);
    if (!e && remplace) {
      const fs::path ancien = cote / "fichiers" / relatif;
      fs::create_directories(ancien.parent_path(), e);
      if (!e) fs::rename(vers, ancien, e);
    }
    if (!e) fs::rename(source / relatif, vers, e);
    if (e) throw Erreur("Installation de la mise à jour impossible (" + vers.string() + ") : " + e.message() + ".");
  };
  try {
    for (const auto& [relatif, remplace] : journal.fichiers) deplacer(relatif, remplace);
    // Changed only after the last move. Until the new journal is in place the disk still says
    // "en-cours", so a crash here is rolled back at the next start; a failed write is undone at
    // once by the catch below.
    journal.etat = "installee";
    ecrireJournal(installation, journal);
  } catch (const Erreur& e) {
    auto echecs = remettre(installation, journal);
    // The set-aside folder is kept in this case: its journal and files are what
    // `reprendreInstallation` needs to try again.
    if (!echecs.empty())
      throw Erreur(std::string(e.what()) + " L'ancienne version n'a pas pu être remise en place pour : " +
                   joindre(echecs) + " ; Merovak réessaiera à son prochain démarrage.");
    fs::remove_all(cote, ec);
    throw;
  }
}

RepriseInstallation reprendreInstallation(const fs::path& installation) {
  const fs::path cote = dossierCote(installation);
  std::error_code ec;
  if (!fs::exists(cote, ec)) return RepriseInstallation::Aucune;
  auto journal = lireJournal(installation);
  if (!journal) {  // stopped before the journal was written: nothing was moved
    fs::remove_all(cote, ec);
    return RepriseInstallation::Aucune;
  }
  if (journal->etat == "installee") {
    // Recorded before the new program has proved anything. The first start turns "installee" into
    // "essai"; if it dies unconfirmed, the second start finds "essai" and restores the old files.
    journal->etat = "essai";
    ecrireJournal(installation, *journal);
    return RepriseInstallation::AConfirmer;
  }
  // "en-cours": cut short while moving; "essai": the new program started before and never answered.
  auto echecs = remettre(installation, *journal);
  if (!echecs.empty())
    throw Erreur("Mise à jour interrompue : l'ancienne version n'a pas pu être remise en place pour : " +
                 joindre(echecs) + ".");
  // Reached only when every file is back; a throw above keeps the folder for a later start.
  fs::remove_all(cote, ec);
  return RepriseInstallation::Restauree;
}

void confirmerInstallation(const fs::path& installation) {
  auto journal = lireJournal(installation);
  // Under "installee" nothing is deleted: the old program may still be running after its own
  // install, and the set-aside files are its only copy.
  if (!journal || journal->etat != "essai") return;
  std::error_code ec;
  fs::remove_all(dossierCote(installation), ec);
}

void suspendreConfirmation(const fs::path& installation) {
  auto journal = lireJournal(installation);
  if (!journal || journal->etat != "essai") return;
  // Without this, the next `reprendreInstallation` would read "essai" as a start that never
  // answered and roll back.
  journal->etat = "installee";
  ecrireJournal(installation, *journal);
}

}  // namespace merovak::host::miseajour
