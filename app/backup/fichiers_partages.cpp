/*
 * Rewrites backup text line by line, moving plan-file contents into a table keyed by digest and
 * back again. Replacing hashes what follows a line's third tab and leaves the digest there;
 * expanding looks that digest up; purging collects the digests still named by backup rows and
 * deletes the other contents. These paths share one line splitter and one field finder, so they
 * agree on the format. The purge must run after the new backup row is inserted, or the contents
 * just stored for it would count as orphans. Separately, `lireInstantane` gives a callback a
 * stable view of the store.
 */
#include "app/backup/fichiers_partages.hpp"

#include <sodium.h>

#include <filesystem>
#include <optional>
#include <set>

#include "app/backup/forme_stockee.hpp"
#include "app/core/erreurs.hpp"

namespace merovak::backup {

namespace {

// The tab is part of each mark, so a `#BLOBREF` line never passes for a `#BLOB` one.
constexpr std::string_view kDebutFichier = "#BLOB\t";
constexpr std::string_view kDebutReference = "#BLOBREF\t";

// The primary key on the digest is what lets `INSERT OR IGNORE` keep a single copy of each
// content.
void creerTable(db::Connexion& cx) {
  cx.exec(
      "CREATE TABLE IF NOT EXISTS local_backup_files (empreinte TEXT PRIMARY KEY NOT NULL, contenu TEXT NOT NULL)");
}

// Lets the expanding and purging paths cope with a store that has no such table yet, without
// creating it.
bool tableExiste(db::Connexion& cx) {
  auto st = cx.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'local_backup_files'");
  return st.step();
}

// An unkeyed libsodium hash written as lowercase hex, two digits per byte, high half first: 0x3f
// gives "3f". `sodium_init` may be called repeatedly; only a negative answer is a failure.
std::string empreinte(std::string_view contenu) {
  if (sodium_init() < 0) throw Erreur("Bibliothèque de chiffrement indisponible.");
  unsigned char h[crypto_generichash_BYTES];
  crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(contenu.data()), contenu.size(), nullptr, 0);
  static const char* hex = "0123456789abcdef";
  std::string r;
  for (unsigned char c : h) {
    r += hex[c >> 4];
    r += hex[c & 15];
  }
  return r;
}

// Calls `f(ligne)` for each line (without its line feed) and appends what it answers, plus the line
// feed the line had.
template <class F>
std::string transformerLignes(std::string_view texte, F&& f) {
  std::string sortie;
  sortie.reserve(texte.size());
  std::size_t debut = 0;
  // A text ending in a line feed yields no extra empty line, and a last line without one gains
  // none, so an `f` that returns its line unchanged reproduces the text exactly.
  while (debut < texte.size()) {
    auto fin = texte.find('\n', debut);
    const bool saut = fin != std::string_view::npos;
    if (!saut) fin = texte.size();
    sortie += f(texte.substr(debut, fin - debut));
    if (saut) sortie += '\n';
    debut = fin + 1;
  }
  return sortie;
}

// A `#BLOB` line is id, mime, time and content after its mark, tab-separated; its reference keeps the
// first three and names the content by digest.
std::size_t debutContenu(std::string_view ligne, std::string_view marque) {
  // For `#BLOB`, `p1`, `image/png`, `12`, `QUJD` joined by tabs, the search starts at 6 and moves
  // to 9, 19, then 22, where the content begins. Fewer than three tabs gives `npos`.
  std::size_t p = marque.size();
  for (int i = 0; i < 3; ++i) {
    p = ligne.find('\t', p);
    if (p == std::string_view::npos) return std::string_view::npos;
    ++p;
  }
  return p;
}

}  // namespace

void lireInstantane(db::Database& db, const std::function<void(db::Database&)>& lire) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(db.fichier(), ec)) {
    db.lire([&](db::Connexion&) { lire(db); });
    return;
  }
  db::Database lecteur(db.fichier());
  lecteur.lire([&](db::Connexion& cx) {
    // SQLite's plain `BEGIN` takes no write lock and fixes the snapshot at the first read. Without
    // it, each query would see its own state and a commit between two could mix them.
    cx.exec("BEGIN");
    try {
      lire(lecteur);
    } catch (...) {
      // A failing rollback is swallowed so that the callback's own exception is the one that
      // reaches the caller.
      try {
        cx.exec("ROLLBACK");
      } catch (...) {
      }
      throw;
    }
    cx.exec("COMMIT");
  });
}

// The mark counts only at the start of a line, not inside one.
bool contientReferences(std::string_view texte) {
  return texte.starts_with(kDebutReference) || texte.find("\n" + std::string(kDebutReference)) != std::string_view::npos;
}

std::optional<std::string> remplacerFichiersParReferences(db::Connexion& cx, std::string_view texte) {
  creerTable(cx);
  // Most backups carry no plan file: no need to go through their lines.
  if (!texte.starts_with(kDebutFichier) && texte.find("\n" + std::string(kDebutFichier)) == std::string_view::npos)
    return std::nullopt;
  // A content already stored hits the primary key and is left alone, while its line still becomes
  // a reference.
  auto inserer = cx.prepare("INSERT OR IGNORE INTO local_backup_files (empreinte, contenu) VALUES (?, ?)");
  return transformerLignes(texte, [&](std::string_view ligne) -> std::string {
    if (!ligne.starts_with(kDebutFichier)) return std::string(ligne);
    const auto p = debutContenu(ligne, kDebutFichier);
    // A line with too few fields stays inline, so nothing of it is lost.
    if (p == std::string_view::npos) return std::string(ligne);
    const std::string_view contenu = ligne.substr(p);
    const std::string cle = empreinte(contenu);
    inserer.bind(1, cle).bind(2, contenu);
    inserer.run();
    // The copied part runs up to and including the third tab, so the digest can follow directly.
    return std::string(kDebutReference) + std::string(ligne.substr(kDebutFichier.size(), p - kDebutFichier.size())) +
           cle;
  });
}

std::string developperReferences(db::Connexion& cx, std::string_view texte, std::vector<std::string>* avertissements) {
  if (!contientReferences(texte)) return std::string(texte);
  const bool table = tableExiste(cx);
  std::optional<db::Statement> lire;
  // Preparing a query on a missing table would fail, so without the table `lire` stays empty and
  // each reference is reported as missing.
  if (table) lire.emplace(cx.prepare("SELECT contenu FROM local_backup_files WHERE empreinte = ?"));
  return transformerLignes(texte, [&](std::string_view ligne) -> std::string {
    if (!ligne.starts_with(kDebutReference)) return std::string(ligne);
    const auto p = debutContenu(ligne, kDebutReference);
    std::string contenu;
    bool trouve = false;
    if (p != std::string_view::npos && lire) {
      lire->bind(1, ligne.substr(p));
      if (lire->step()) {
        contenu = lire->text(0);
        trouve = true;
      }
      // SQLite refuses new bindings on a statement that has been stepped and not reset.
      lire->reset();
    }
    const std::string_view entete = ligne.substr(kDebutReference.size(), p == std::string_view::npos ? 0 : p - kDebutReference.size());
    if (!trouve) {
      if (avertissements)
        avertissements->push_back("Fichier de plan " + std::string(entete.substr(0, entete.find('\t'))) +
                                  " absent de la sauvegarde locale : ignoré.");
      // `transformerLignes` still adds the line feed, so a dropped reference leaves a blank line
      // and its neighbours stay apart.
      return {};
    }
    return std::string(kDebutFichier) + std::string(entete) + contenu;
  });
}

void purgerFichiersOrphelins(db::Connexion& cx) {
  if (!tableExiste(cx)) return;
  // Reading every backup row through is only worth it when there is something to purge.
  if (!cx.prepare("SELECT 1 FROM local_backup_files LIMIT 1").step()) return;
  std::set<std::string> nommees;
  // Compressed rows are taken whatever they name and examined below, past their compressed
  // section; SQL filters out text rows without the mark.
  auto st = cx.prepare("SELECT contenu FROM local_backups WHERE typeof(contenu) = 'blob' OR instr(contenu, ?) > 0");
  st.bind(1, kDebutReference);
  while (st.step()) {
    std::string_view enClair;
    try {
      enClair = partieEnClair(st.octets(0), st.estBlob(0));
    } catch (const Erreur&) {
      continue;  // a damaged row restores nothing: it keeps no file, and must not stop new backups
    }
    // Used here just to walk the lines: the digests are copied into `nommees` and the returned
    // text is discarded.
    transformerLignes(enClair, [&](std::string_view ligne) {
      if (ligne.starts_with(kDebutReference)) {
        const auto p = debutContenu(ligne, kDebutReference);
        if (p != std::string_view::npos) nommees.emplace(ligne.substr(p));
      }
      return std::string();
    });
  }
  // Orphans are listed before the first deletion, so no row is removed from the table while the
  // query is still walking it.
  std::vector<std::string> orphelines;
  auto toutes = cx.prepare("SELECT empreinte FROM local_backup_files");
  while (toutes.step())
    if (!nommees.contains(toutes.text(0))) orphelines.push_back(toutes.text(0));
  auto supprimer = cx.prepare("DELETE FROM local_backup_files WHERE empreinte = ?");
  for (const auto& e : orphelines) {
    supprimer.bind(1, e);
    supprimer.run();
  }
}

}  // namespace merovak::backup
