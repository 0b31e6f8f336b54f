#include "desktop/db/database.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cstdint>

#include "desktop/db/fresh_schema.h"
#include "desktop/db/migrations.h"
#include "desktop/log/log.h"
#include "desktop/platform/files.h"

namespace plovern_lib::db {

namespace {

// SQLite opens its files blocking: a FIFO in the place of one would hang the
// start for ever. Each file it may open is checked the way the start files
// are; a missing one is made by SQLite.
Result<> check_database_files(const std::filesystem::path& path) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    auto file = path;
    file += suffix;
    auto opened = platform::open_regular_file(file, SIZE_MAX);
    if (opened || opened.error().problem == platform::ReadProblem::missing) continue;
    return std::unexpected(Error{SQLITE_CANTOPEN, SQLITE_CANTOPEN,
                                 fmt::format("the database can't be opened: {}", opened.error().text)});
  }
  return {};
}

bool no_room_for_the_index(const Error& error) {
  return error.code == SQLITE_IOERR || error.code == SQLITE_FULL;
}

}  // namespace

Result<Connection> open_database_file(const std::filesystem::path& data_folder) {
  if (auto folder = platform::make_private_folder(data_folder); !folder)
    return std::unexpected(Error{SQLITE_CANTOPEN, SQLITE_CANTOPEN, folder.error()});
  const auto path = data_folder / "plovern.db";
  if (auto checked = check_database_files(path); !checked) return std::unexpected(checked.error());
  // Created private before SQLite writes its first byte.
  if (auto made = platform::make_private_file(path); !made)
    return std::unexpected(Error{SQLITE_CANTOPEN, SQLITE_CANTOPEN, made.error()});
  auto conn = Connection::open_read_write(path);
  if (!conn) return std::unexpected(conn.error());
  auto opened = open_database(std::move(*conn));
  if (opened || !no_room_for_the_index(opened.error())) return opened;
  // With the disk full there is no room for the shared index a WAL file
  // keeps beside it, and every read fails. Held by this connection alone the
  // index lives in memory, so the application still starts and reads; its
  // writes fail, as they would anyway, until there is room.
  auto alone = Connection::open_read_write(path);
  if (!alone || !alone->exec("PRAGMA locking_mode = EXCLUSIVE")) return opened;
  auto held = open_database(std::move(*alone));
  if (!held) return opened;
  logs::warn("database-held-alone",
             fmt::format("plovern.db is held by this application alone: {}", opened.error().message), {});
  return held;
}

Result<int> user_version(Connection& connection) {
  auto v = connection.query_int("PRAGMA user_version");
  if (!v) return std::unexpected(v.error());
  return static_cast<int>(*v);
}

namespace {

Result<> apply(Connection& connection, int n, std::string_view script) {
  if (auto r = connection.exec("BEGIN DEFERRED"); !r) return r;
  auto fail = [&](Error e) -> Result<> {
    if (!sqlite3_get_autocommit(connection.handle())) (void)connection.exec("ROLLBACK");
    return std::unexpected(std::move(e));
  };
  if (auto r = connection.exec(script); !r) return fail(r.error());
  auto broken = connection.query_int("SELECT count(*) FROM pragma_foreign_key_check");
  if (!broken) return fail(broken.error());
  if (*broken > 0)
    return fail(Error{SQLITE_CONSTRAINT, SQLITE_CONSTRAINT_FOREIGNKEY,
                      fmt::format("migration {} left {} broken foreign keys", n, *broken)});
  if (auto r = connection.exec(fmt::format("PRAGMA user_version = {}", n)); !r) return fail(r.error());
  if (auto r = connection.exec("COMMIT"); !r) return fail(r.error());
  return {};
}

}  // namespace

Result<> migrate(Connection& connection, std::span<const std::string> scripts, std::string_view fresh) {
  auto version = user_version(connection);
  if (!version) return std::unexpected(version.error());
  Result<> outcome = connection.exec("PRAGMA foreign_keys = 0");
  // A new file is made whole at once, as the last step would leave it.
  if (outcome && *version == 0 && !fresh.empty() && !scripts.empty()) {
    outcome = apply(connection, static_cast<int>(scripts.size()), fresh);
    version = static_cast<int>(scripts.size());
  }
  for (std::size_t i = 0; outcome && i < scripts.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    if (n <= *version) continue;
    outcome = apply(connection, n, scripts[i]);
  }
  // On again whatever happened; its own failure takes the place of the loop's.
  if (auto on = connection.exec("PRAGMA foreign_keys = 1"); !on) return on;
  return outcome;
}

Result<Connection> open_database(Connection connection) {
  // The busy time-out first, so that switching the journal waits for another
  // connection instead of failing at once.
  if (int rc = sqlite3_busy_timeout(connection.handle(), 5000); rc != SQLITE_OK)
    return std::unexpected(connection.last_error());
  if (auto r = connection.exec("PRAGMA foreign_keys = 1"); !r) return std::unexpected(r.error());
  // With WAL this cannot corrupt the file; a power loss may only take back
  // the last commits, and a commit no longer waits for the disk. Set first,
  // so that switching a new file's journal waits for the disk less often.
  if (auto r = connection.exec("PRAGMA synchronous = NORMAL"); !r) return std::unexpected(r.error());
  // The mode answered is not checked: a file system may force another.
  if (auto r = connection.exec("PRAGMA journal_mode = wal"); !r) return std::unexpected(r.error());
  auto version = user_version(connection);
  if (!version) return std::unexpected(version.error());
  const auto last = static_cast<int>(migrations().size());
  // A later build's file: it is used as it stands, nothing is migrated down.
  if (*version > last)
    logs::warn(
        "database-newer",
        fmt::format("plovern.db is at version {}, newer than this build's last migration {}", *version, last),
        {{"version", *version}, {"last", last}});
  if (auto r = migrate(connection, migrations(), fresh_schema_script); !r) return std::unexpected(r.error());
  return connection;
}

}  // namespace plovern_lib::db
