#pragma once

// The local database "plovern.db": opening it, its options and its
// migrations.

#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "desktop/db/sqlite.h"

namespace plovern_lib::db {

// The one connection of the process behind the mutex every user takes for
// one statement at a time.
struct Database {
  std::mutex lock;
  Connection connection;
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
