#pragma once
// .tar.gz packages made in memory with libarchive, including the hostile entries a real package
// never holds (a name leaving the folder, a link).
#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace merovak::test {

struct EntreeTar {
  std::string nom;
  std::string contenu;
  std::string lien;  // non-empty: a symbolic link to this target
};

inline std::string tarGz(const std::vector<EntreeTar>& entrees) {
  std::size_t capacite = 1 << 20;
  for (const auto& e : entrees) capacite += e.contenu.size() + 1024;
  std::string tampon(capacite, '\0');
  size_t utilise = 0;
  archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  if (archive_write_open_memory(a, tampon.data(), tampon.size(), &utilise) != ARCHIVE_OK)
    throw std::runtime_error("archive_write_open_memory");
  for (const auto& e : entrees) {
    archive_entry* entree = archive_entry_new();
    archive_entry_set_pathname(entree, e.nom.c_str());
    if (e.lien.empty()) {
      archive_entry_set_filetype(entree, AE_IFREG);
      archive_entry_set_size(entree, static_cast<la_int64_t>(e.contenu.size()));
    } else {
      archive_entry_set_filetype(entree, AE_IFLNK);
      archive_entry_set_symlink(entree, e.lien.c_str());
    }
    archive_entry_set_perm(entree, 0755);
    archive_write_header(a, entree);
    if (!e.contenu.empty()) archive_write_data(a, e.contenu.data(), e.contenu.size());
    archive_entry_free(entree);
  }
  archive_write_close(a);
  archive_write_free(a);
  tampon.resize(utilise);
  return tampon;
}

}  // namespace merovak::test
