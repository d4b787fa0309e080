/*
 * Prepares a connection for bulk writes: index definitions are read from the schema, dropped, and
 * replayed from their own SQL once the callback returns, and cache settings are swapped for an
 * object's lifetime.
 */
#include "app/db/masse.hpp"

#include <utility>
#include <vector>

namespace merovak::db {

void sansIndexPendant(Connexion& cx, std::span<const std::string> tables, const std::function<void()>& f) {
  std::vector<std::pair<std::string, std::string>> index;
  // Indexes SQLite makes itself for PRIMARY KEY or UNIQUE constraints have a null `sql`; they
  // cannot be dropped, so they stay.
  auto st = cx.prepare("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL");
  for (const auto& table : tables) {
    st.bind(1, table);
    while (st.step()) index.emplace_back(st.text(0), st.text(1));
    st.reset();
  }
  for (const auto& [nom, _] : index) cx.exec("DROP INDEX \"" + nom + "\"");
  f();
  for (const auto& [_, sql] : index) cx.exec(sql);
}

namespace {
std::int64_t pragma(Connexion& cx, std::string_view nom) {
  auto st = cx.prepare("PRAGMA " + std::string(nom));
  return st.step() ? st.int64(0) : 0;
}
}  // namespace

CacheMasse::CacheMasse(Connexion& cx)
    : cx_(cx), cache_(pragma(cx, "cache_size")), temp_(pragma(cx, "temp_store")) {
  // SQLite reads a negative cache_size as KiB rather than pages.
  cx_.exec("PRAGMA cache_size = -262144; PRAGMA temp_store = MEMORY");  // 256 MiB
}

CacheMasse::~CacheMasse() {
  try {
    cx_.exec("PRAGMA cache_size = " + std::to_string(cache_) + "; PRAGMA temp_store = " + std::to_string(temp_));
  } catch (...) {
    // Only the speed of later work depends on it.
  }
}

}  // namespace merovak::db
