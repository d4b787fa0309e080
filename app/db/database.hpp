#pragma once
// Thin RAII layer over one SQLite connection.
//
// `Database` owns the connection and serialises every use of it behind one recursive mutex:
// `lire` runs a function on the connection, `ecrire` runs it inside a write transaction
// (BEGIN IMMEDIATE … COMMIT; a nested `ecrire` becomes a savepoint). An exception thrown inside
// `ecrire` rolls the transaction back and propagates, so a failed write leaves the file as it was.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace merovak::db {

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& operator=(Statement&&) = delete;

  // Parameters are 1-based, as in SQLite.
  Statement& bind(int i, std::int64_t v);
  Statement& bind(int i, int v) { return bind(i, static_cast<std::int64_t>(v)); }
  Statement& bind(int i, double v);
  Statement& bind(int i, std::string_view v);
  // Without SQLite's own copy, for large texts: `v` must outlive the statement's next `reset`.
  Statement& bindSansCopie(int i, std::string_view v);
  Statement& bind(int i, const char* v) { return bind(i, std::string_view(v)); }
  Statement& bind(int i, const std::string& v) { return bind(i, std::string_view(v)); }
  Statement& bindNull(int i);
  Statement& bindBlob(int i, std::span<const std::uint8_t> octets);
  template <class T>
  Statement& bind(int i, const std::optional<T>& v) {
    return v ? bind(i, *v) : bindNull(i);
  }

  // Advances to the next row; false when done. Throws on error.
  bool step();
  // Runs a statement that returns no rows.
  void run();
  void reset();

  bool isNull(int col) const;
  std::int64_t int64(int col) const;
  double real(int col) const;
  std::string text(int col) const;
  std::optional<std::string> textOpt(int col) const;
  std::vector<std::uint8_t> blob(int col) const;
  bool estBlob(int col) const;
  // The value's bytes without a copy, valid until the next `step` or `reset`.
  std::string_view octets(int col) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Connexion {
 public:
  explicit Connexion(sqlite3* db) : db_(db) {}
  void exec(std::string_view sql);
  Statement prepare(std::string_view sql) { return Statement(db_, sql); }
  std::int64_t changes() const;
  std::int64_t lastInsertRowid() const;
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_;
};

class Database {
 public:
  // Opens (creating if needed) the file with WAL journal and synchronous=FULL.
  explicit Database(const std::filesystem::path& fichier);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::filesystem::path& fichier() const { return fichier_; }

  template <class F>
  decltype(auto) lire(F&& f) {
    std::lock_guard verrou(mutex_);
    return f(cx_);
  }

  template <class F>
  decltype(auto) ecrire(F&& f) {
    std::lock_guard verrou(mutex_);
    Transaction t(*this);
    if constexpr (std::is_void_v<decltype(f(cx_))>) {
      f(cx_);
      t.valider();
    } else {
      decltype(auto) r = f(cx_);
      t.valider();
      return r;
    }
  }

 private:
  class Transaction {
   public:
    explicit Transaction(Database& db);
    ~Transaction();
    void valider();

   private:
    Database& db_;
    bool fini_ = false;
    int niveau_;
  };

  std::filesystem::path fichier_;
  sqlite3* db_ = nullptr;
  Connexion cx_{nullptr};
  std::recursive_mutex mutex_;
  int profondeur_ = 0;
};

}  // namespace merovak::db
