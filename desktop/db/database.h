#pragma once

// The local database "plovern.db": opening it, its options and its
// migrations.

#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "desktop/db/sqlite.h"
#include "desktop/tasks/thread_safety.h"

namespace plovern_lib::db {

// The one connection of the process. Every use goes through with(), which
// holds the database's lock for one statement or one short run of them;
// never across a request, a child process or another lock's wait.
class Database {
 public:
  Database() = default;
  explicit Database(Connection connection) : connection_(std::move(connection)) {}
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs f(Connection&) under the lock and answers what it answers.
  template <class F>
  decltype(auto) with(F&& f) EXCLUDES(mutex_) {
    tasks::Lock lock(mutex_);
    return std::forward<F>(f)(connection_);
  }
  // One statement (or several in one text) with no rows to read.
  Result<> exec(std::string_view sql) {
    return with([&](Connection& connection) { return connection.exec(sql); });
  }
  // Puts in the connection to use (start-up, tests) and hands back the one
  // it replaces.
  Connection replace(Connection connection) EXCLUDES(mutex_) {
    tasks::Lock lock(mutex_);
    std::swap(connection_, connection);
    return connection;
  }

 private:
  // Guards the connection: SQLite's connection serves one statement at a time.
  tasks::Mutex mutex_;
  Connection connection_ GUARDED_BY(mutex_);
};

// Opens "plovern.db" in the data folder for reading and writing, creating it
// 0600 when missing (SQLite gives its "-wal" and "-shm" the same mode).
Result<Connection> open_database_file(const std::filesystem::path& data_folder);

// Foreign keys on, WAL journal mode with normal syncing, a 5000 ms busy
// time-out, then every migration not yet applied (a new file at once).
Result<Connection> open_database(Connection connection);

// Applies, in order, each of `scripts` whose number (from 1) is above the
// file's `user_version`, each in one transaction that a broken foreign key
// fails. Foreign-key enforcement is off while they run and on afterwards.
// With `fresh`, a file at version 0 is made by that one script instead, in
// one transaction checked the same way, and left at the last version.
Result<> migrate(Connection& connection, std::span<const std::string> scripts, std::string_view fresh = {});

// The schema version of the file.
Result<int> user_version(Connection& connection);

}  // namespace plovern_lib::db
