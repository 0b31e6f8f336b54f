/*
 * Wraps SQLite connections and prepared statements in move-only owners and turns result codes into
 * Error values. A Connection is opened first and prepares Statements; a Statement is bound,
 * stepped, and its columns read while a row is ready. Failures outside `exec` go through error_of,
 * which draws on the connection's last-error state, so an error has to be built before another
 * call on that connection replaces it.
 */
#include "desktop/db/sqlite.h"

#include <sqlite3.h>

namespace plovern_lib::db {

namespace {
Error error_of(sqlite3* db, int rc) {
  Error e;
  // The low byte of an extended code is its primary code: 787 is 3 * 256 + 19, so it gives 19,
  // SQLITE_CONSTRAINT.
  e.code = rc & 0xFF;
  e.extended_code = db ? sqlite3_extended_errcode(db) : rc;
  const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  e.message = msg ? msg : sqlite3_errstr(rc);
  if (db && (sqlite3_errcode(db) & 0xFF) != e.code) {
    // The connection's last error is another call's: say what this one was.
    e.extended_code = rc;
    e.message = sqlite3_errstr(rc);
  }
  return e;
}
}  // namespace

Connection::~Connection() {
  // The v2 close waits for statements that are still open, so a Statement destroyed after its
  // Connection can still be finalized.
  if (handle_) sqlite3_close_v2(handle_);
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    if (handle_) sqlite3_close_v2(handle_);
    handle_ = other.handle_;
    // Leaves the source without a handle, so its destructor doesn't close the connection now owned
    // here.
    other.handle_ = nullptr;
  }
  return *this;
}

Result<Connection> Connection::open(const std::filesystem::path& path, int flags) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  // SQLite usually hands back a handle even when opening fails. Taking ownership before the check
  // closes it on the error path, after error_of has read its message.
  Connection conn(db);
  if (rc != SQLITE_OK) return std::unexpected(error_of(db, rc));
  sqlite3_extended_result_codes(db, 1);
  return conn;
}

Result<Connection> Connection::open_read_write(const std::filesystem::path& path) {
  return open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
}

Result<Connection> Connection::open_read_only(const std::filesystem::path& path) {
  return open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
}

Error Connection::last_error() const {
  return error_of(handle_, sqlite3_extended_errcode(handle_));
}

Result<> Connection::exec(std::string_view sql) {
  // sqlite3_exec needs a terminating zero, which a string_view doesn't promise.
  std::string text(sql);
  char* message = nullptr;
  int rc = sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  Error e;
  e.code = rc & 0xFF;
  e.extended_code = sqlite3_extended_errcode(handle_);
  e.message = message ? message : sqlite3_errstr(rc);
  // The message is SQLite's allocation and was copied above; freeing null does nothing.
  sqlite3_free(message);
  return std::unexpected(std::move(e));
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // The length is passed, so the text needs no terminating zero. With no tail pointer, only the
  // first statement in `sql` is compiled and the rest goes unreported.
  int rc = sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(error_of(handle_, rc));
  return Statement(stmt, handle_);
}

Result<std::int64_t> Connection::query_int(std::string_view sql) {
  auto stmt = prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->step();
  if (!row) return std::unexpected(row.error());
  // No row answers 0, the same as a stored 0 or a NULL; callers that must tell these apart need to
  // step the statement themselves.
  if (!*row) return 0;
  return stmt->column_int(0);
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = other.stmt_;
    db_ = other.db_;
    other.stmt_ = nullptr;
  }
  return *this;
}

Error Statement::error(int rc) const {
  return error_of(db_, rc);
}

Result<> Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's buffer may go
  // away before the statement is stepped.
  int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) return std::unexpected(error(rc));
  return {};
}
Result<> Statement::bind(int index, std::int64_t value) {
  int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) return std::unexpected(error(rc));
  return {};
}
Result<> Statement::bind(int index, double value) {
  int rc = sqlite3_bind_double(stmt_, index, value);
  if (rc != SQLITE_OK) return std::unexpected(error(rc));
  return {};
}
Result<> Statement::bind_null(int index) {
  int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) return std::unexpected(error(rc));
  return {};
}
Result<> Statement::bind_blob(int index, std::string_view bytes) {
  int rc = sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) return std::unexpected(error(rc));
  return {};
}

Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(error(rc));
}

Result<> Statement::run() {
  for (;;) {
    auto row = step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return {};
  }
}

Result<> Statement::reset() {
  // Rewinds the statement but keeps its bindings. SQLite repeats the last step's failure here, so
  // an error may belong to that step and not to the reset.
  int rc = sqlite3_reset(stmt_);
  if (rc != SQLITE_OK) return std::unexpected(error(rc));
  return {};
}

int Statement::column_type(int index) const {
  return sqlite3_column_type(stmt_, index);
}
bool Statement::is_null(int index) const {
  return column_type(index) == SQLITE_NULL;
}
std::int64_t Statement::column_int(int index) const {
  return sqlite3_column_int64(stmt_, index);
}
double Statement::column_double(int index) const {
  return sqlite3_column_double(stmt_, index);
}
std::string Statement::column_text(int index) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  // Asked after the text, because fetching it may convert the value to UTF-8 and change its
  // length. Using the length also keeps embedded zero bytes.
  int n = sqlite3_column_bytes(stmt_, index);
  return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}
std::optional<std::string> Statement::column_optional_text(int index) const {
  // The type is checked before the text is fetched, since a conversion can make it unreliable.
  // This keeps NULL distinct from "", which column_text merges.
  if (is_null(index)) return std::nullopt;
  return column_text(index);
}
std::string Statement::column_name(int index) const {
  const char* n = sqlite3_column_name(stmt_, index);
  return n ? n : "";
}
int Statement::column_count() const {
  return sqlite3_column_count(stmt_);
}

}  // namespace plovern_lib::db
