#pragma once

// A thin RAII layer over the SQLite C library: one owner per connection and
// per statement, failures as values carrying SQLite's codes and message.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace plovern_lib::db {

struct Error {
  int code = 0;           // the primary result code (SQLITE_CONSTRAINT ...)
  int extended_code = 0;  // the extended one (787 for a foreign key ...)
  std::string message;
  const std::string& text() const { return message; }
};

template <class T = void>
using Result = std::expected<T, Error>;

class Statement;

class Connection {
 public:
  Connection() = default;
  explicit Connection(sqlite3* handle) : handle_(handle) {}
  ~Connection();
  Connection(Connection&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens a file with SQLite's flags (SQLITE_OPEN_*).
  static Result<Connection> open(const std::filesystem::path& path, int flags);
  // For reading and writing, created when missing, URI names allowed,
  // without SQLite's own mutex (the caller serialises every use).
  static Result<Connection> open_read_write(const std::filesystem::path& path);
  // Read-only, without SQLite's own mutex.
  static Result<Connection> open_read_only(const std::filesystem::path& path);

  // Runs a batch of statements.
  Result<> exec(std::string_view sql);
  Result<Statement> prepare(std::string_view sql);
  // The first column of the first row of a query answering an integer.
  Result<std::int64_t> query_int(std::string_view sql);

  sqlite3* handle() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != nullptr; }
  // The connection's last failure.
  Error last_error() const;

 private:
  sqlite3* handle_ = nullptr;
};

class Statement {
 public:
  Statement() = default;
  Statement(sqlite3_stmt* stmt, sqlite3* db) : stmt_(stmt), db_(db) {}
  ~Statement();
  Statement(Statement&& other) noexcept : stmt_(other.stmt_), db_(other.db_) { other.stmt_ = nullptr; }
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1.
  Result<> bind(int index, std::string_view text);
  Result<> bind(int index, std::int64_t value);
  Result<> bind(int index, double value);
  Result<> bind_null(int index);
  Result<> bind_blob(int index, std::string_view bytes);
  // True while a row is ready, false when the statement is done.
  Result<bool> step();
  // Steps to the end.
  Result<> run();
  Result<> reset();

  // Columns count from 0.
  int column_type(int index) const;  // SQLITE_INTEGER, SQLITE_TEXT, SQLITE_NULL ...
  bool is_null(int index) const;
  std::int64_t column_int(int index) const;
  double column_double(int index) const;
  std::string column_text(int index) const;
  std::optional<std::string> column_optional_text(int index) const;
  std::string column_name(int index) const;
  int column_count() const;

 private:
  Error error(int rc) const;
  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;
};

}  // namespace plovern_lib::db
