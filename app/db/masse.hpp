#pragma once
// Helpers for writes over the whole store (a restore, a full rebuild).
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/db/database.hpp"

namespace merovak::db {

// Indexes of `tables` dropped while `f` runs and built again after it, one pass each (much faster than
// keeping them up row by row). Runs inside the caller's transaction: a failure brings them back.
void sansIndexPendant(Connexion& cx, std::span<const std::string> tables, const std::function<void()>& f);

// A larger page cache and in-memory temporary storage while it lives; the previous settings after.
class CacheMasse {
 public:
  explicit CacheMasse(Connexion& cx);
  ~CacheMasse();
  CacheMasse(const CacheMasse&) = delete;
  CacheMasse& operator=(const CacheMasse&) = delete;

 private:
  Connexion& cx_;
  std::int64_t cache_, temp_;
};

}  // namespace merovak::db
