/*
 * Wraps the SQLite C API and turns its failures into Erreur exceptions. Database opens, configures
 * and closes the handle; Connexion runs plain SQL on it; Statement goes through prepare, bind,
 * step and column reads, the last being meaningful only after step() has returned true.
 * Transactions nest through a depth counter held by the Database, so they must end in the reverse
 * order of their start. One that is destroyed without valider() is rolled back.
 */
#include "app/db/database.hpp"

#include "app/core/erreurs.hpp"

namespace merovak::db {

namespace {
[[noreturn]] void echec(sqlite3* db, std::string_view contexte) {
  throw Erreur("Erreur de la base de données (" + std::string(contexte) + ") : " +
               (db ? sqlite3_errmsg(db) : "connexion absente"));
}
}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
    echec(db, "préparation");
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

// The source is emptied so that only one of the two objects finalises the statement.
Statement::Statement(Statement&& o) noexcept : db_(o.db_), stmt_(o.stmt_) { o.stmt_ = nullptr; }

Statement& Statement::bind(int i, std::int64_t v) {
  if (sqlite3_bind_int64(stmt_, i, v) != SQLITE_OK) echec(db_, "paramètre");
  return *this;
}
Statement& Statement::bind(int i, double v) {
  if (sqlite3_bind_double(stmt_, i, v) != SQLITE_OK) echec(db_, "paramètre");
  return *this;
}
Statement& Statement::bind(int i, std::string_view v) {
  if (sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    echec(db_, "paramètre");
  return *this;
}
// SQLite keeps only the pointer, so the caller's bytes must stay alive and unchanged until the
// parameter is bound again, reset() is called or the statement is destroyed.
Statement& Statement::bindSansCopie(int i, std::string_view v) {
  if (sqlite3_bind_text64(stmt_, i, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
    echec(db_, "paramètre");
  return *this;
}
Statement& Statement::bindNull(int i) {
  if (sqlite3_bind_null(stmt_, i) != SQLITE_OK) echec(db_, "paramètre");
  return *this;
}

Statement& Statement::bindBlob(int i, std::span<const std::uint8_t> octets) {
  if (sqlite3_bind_blob64(stmt_, i, octets.data(), octets.size(), SQLITE_TRANSIENT) != SQLITE_OK)
    echec(db_, "paramètre");
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  echec(db_, "exécution");
}

void Statement::run() {
  while (step()) {
  }
  reset();
}

// Bindings survive sqlite3_reset, so they are cleared separately; a parameter not bound again is
// then NULL on the next run. The return code merely repeats a failure that step() has already
// thrown.
void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
std::int64_t Statement::int64(int col) const { return sqlite3_column_int64(stmt_, col); }
double Statement::real(int col) const { return sqlite3_column_double(stmt_, col); }
// The text is fetched before its size because the fetch may convert the value and change its
// length. SQL NULL gives an empty string; textOpt tells the two apart.
std::string Statement::text(int col) const {
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
}
std::vector<std::uint8_t> Statement::blob(int col) const {
  auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, col));
  return p ? std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(stmt_, col)) : std::vector<std::uint8_t>();
}
bool Statement::estBlob(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_BLOB; }
// The view points into SQLite's own memory and is valid only until the next step, reset or
// destruction of the statement.
std::string_view Statement::octets(int col) const {
  // The pointer first, then the size, as SQLite asks.
  const void* p = estBlob(col) ? sqlite3_column_blob(stmt_, col) : sqlite3_column_text(stmt_, col);
  return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
           : std::string_view();
}
std::optional<std::string> Statement::textOpt(int col) const {
  if (isNull(col)) return std::nullopt;
  return text(col);
}

void Connexion::exec(std::string_view sql) {
  char* msg = nullptr;
  // Copied into a std::string because sqlite3_exec needs a terminating zero, which a string_view
  // does not promise.
  if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    std::string texte = msg ? msg : "inconnue";
    sqlite3_free(msg);
    throw Erreur("Erreur de la base de données : " + texte);
  }
}
std::int64_t Connexion::changes() const { return sqlite3_changes64(db_); }
std::int64_t Connexion::lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }

Database::Database(const std::filesystem::path& fichier) : fichier_(fichier) {
  if (sqlite3_open_v2(fichier.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails; it holds the message, so it is read
    // before being closed.
    std::string texte = db_ ? sqlite3_errmsg(db_) : "ouverture impossible";
    if (db_) sqlite3_close(db_);
    throw Erreur("Impossible d'ouvrir la base de données " + fichier.string() + " : " + texte);
  }
  sqlite3_busy_timeout(db_, 5000);
  cx_ = Connexion(db_);
  try {
    // Foreign keys are set per connection, so this must run at each opening. A negative cache size
    // counts KiB: -32768 is 32 MiB.
    cx_.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; PRAGMA cache_size=-32768;");
  } catch (...) {
    // A file that is not a database fails here; the destructor will not run to close it.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw;
  }
}

Database::~Database() {
  if (db_) sqlite3_close_v2(db_);
}

// The outermost level takes the write lock at once with BEGIN IMMEDIATE; inner ones open
// savepoints sp1, sp2 and so on. The depth goes up only after the SQL succeeds, because a
// constructor that throws gets no destructor call to bring it back down.
Database::Transaction::Transaction(Database& db) : db_(db), niveau_(db.profondeur_) {
  if (niveau_ == 0)
    db_.cx_.exec("BEGIN IMMEDIATE");
  else
    db_.cx_.exec("SAVEPOINT sp" + std::to_string(niveau_));
  ++db_.profondeur_;
}

void Database::Transaction::valider() {
  if (niveau_ == 0)
    db_.cx_.exec("COMMIT");
  else
    db_.cx_.exec("RELEASE sp" + std::to_string(niveau_));
  // Reached only if the SQL succeeded; after a failed COMMIT the destructor still rolls back and
  // lowers the depth.
  fini_ = true;
  --db_.profondeur_;
}

// ROLLBACK TO undoes the work but leaves the savepoint open, hence the RELEASE after it. Errors
// are swallowed, since an exception leaving a destructor would end the program.
Database::Transaction::~Transaction() {
  if (fini_) return;
  --db_.profondeur_;
  try {
    if (niveau_ == 0)
      db_.cx_.exec("ROLLBACK");
    else
      db_.cx_.exec("ROLLBACK TO sp" + std::to_string(niveau_) + "; RELEASE sp" + std::to_string(niveau_));
  } catch (...) {
    // The original failure is what the caller needs to see.
  }
}

}  // namespace merovak::db
