#include "desktop/app/services.h"

#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fmt/format.h>

#include "desktop/platform/files.h"
#include "json/record.h"

namespace plovern_lib {

namespace json = plovern_core::json;

Database::~Database() { sqlite3_close_v2(connection); }

std::expected<sqlite3*, std::string> open_connection(const fs::path& path) {
  // Made 0600 before SQLite writes its first byte.
  if (auto made = platform::make_private_file(path); !made) return std::unexpected(made.error());
  sqlite3* connection = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &connection,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string why = connection ? sqlite3_errmsg(connection) : sqlite3_errstr(rc);
    sqlite3_close_v2(connection);
    return std::unexpected(why);
  }
  return connection;
}

std::expected<DatabaseHandle, std::string> open_database(sqlite3* connection) {
  auto db = std::make_shared<Database>(connection);
  sqlite3_busy_timeout(connection, 5000);
  char* error = nullptr;
  if (sqlite3_exec(connection, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, &error) !=
      SQLITE_OK) {
    std::string why = error ? error : "the database can't be set up";
    sqlite3_free(error);
    return std::unexpected(why);
  }
  return db;
}

std::expected<std::optional<std::string>, std::string> read_setting(const DatabaseHandle& db, std::string_view key) {
  std::lock_guard guard(db->lock);
  sqlite3_stmt* statement = nullptr;
  // Until the migrations make the settings table, no setting is stored.
  if (sqlite3_prepare_v2(db->connection,
                         "SELECT value FROM settings WHERE key = ?1 AND EXISTS "
                         "(SELECT 1 FROM sqlite_master WHERE name = 'settings')",
                         -1, &statement, nullptr) != SQLITE_OK) {
    std::string why = sqlite3_errmsg(db->connection);
    sqlite3_finalize(statement);
    if (why.starts_with("no such table")) return std::nullopt;
    return std::unexpected(why);
  }
  sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  std::optional<std::string> value;
  int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(statement, 0);
    value = text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
  } else if (rc != SQLITE_DONE) {
    std::string why = sqlite3_errmsg(db->connection);
    sqlite3_finalize(statement);
    return std::unexpected(why);
  }
  sqlite3_finalize(statement);
  return value;
}

std::expected<void, std::string> write_move_marker(const fs::path& path, const Marker& marker) {
  Json object = Json::object();
  object["stage"] = json::to_json(marker.stage);
  object["copy"] = marker.copy ? Json(*marker.copy) : Json(nullptr);
  if (auto done = platform::replace_file(path, object.dump(), 0600); !done)
    return std::unexpected(fmt::format("{} can't be written: {}", path.string(), done.error()));
  return {};
}

std::expected<std::optional<Saved>, std::string> load_saved_session(const fs::path& path) {
  auto failed = [&](int error) {
    return std::unexpected(fmt::format("the session file {} failed: {}", path.string(), platform::error_text(error)));
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    return failed(errno);
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      return failed(error);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  auto saved = json::from_text<Saved>(text);
  if (!saved) return std::nullopt;
  return *saved;
}

std::expected<void, std::string> SessionStore::clear() const {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    return std::unexpected(fmt::format("the session file {} failed: {}", path.string(), platform::error_text(errno)));
  return {};
}

std::expected<void, std::string> forget_session(CloudClient& client) {
  {
    std::lock_guard guard(client.session_lock);
    client.session.reset();
    client.signed_in->store(false);
  }
  return client.store.clear();
}

std::optional<std::string_view> change_kind_name(std::uint8_t kind) {
  static constexpr std::string_view names[28] = {
      "leads",        "companies", "tags",     "activities", "proposals", "schedules",   "engagements",
      "runs",         "settings",  "members",  "strategy",   "ideas",     "content-tags", "publications",
      "refs",         "assets",    "channels", "chats",      "knowledge", "skills",      "issues",
      "issue-labels", "projects",  "diffs",    "annotations", "visits",   "update",      "everything"};
  if (kind >= 28) return std::nullopt;
  return names[kind];
}

}  // namespace plovern_lib
