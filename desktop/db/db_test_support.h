#pragma once

// Helpers of the database tests: a database file in a fresh folder, brought
// to any version, and queries answered as text.

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "desktop/db/database.h"
#include "desktop/db/migrations.h"
#include "testing/test_folder.h"

namespace plovern_lib::db::testing {

// Rows joined by line feeds, columns by "|", NULL as "NULL".
inline std::string rows_text(Connection& c, const std::string& sql) {
  auto stmt = c.prepare(sql);
  if (!stmt) return "error: " + stmt.error().message;
  std::string out;
  for (;;) {
    auto row = stmt->step();
    if (!row) return out + "error: " + row.error().message;
    if (!*row) break;
    if (!out.empty()) out += "\n";
    for (int i = 0; i < stmt->column_count(); ++i) {
      if (i) out += "|";
      out += stmt->is_null(i) ? "NULL" : stmt->column_text(i);
    }
  }
  return out;
}

struct TestDatabase {
  plovern_lib::testing::TestFolder folder;
  Connection conn;

  TestDatabase() {
    auto c = Connection::open_read_write(folder.path() / "plovern.db");
    EXPECT_TRUE(c) << c.error().message;
    conn = std::move(*c);
    // Durability does not matter here and fsyncs would make the tests slow.
    EXPECT_TRUE(conn.exec("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY"));
  }
  // Applies the first `version` migrations.
  void migrate_to(int version) {
    auto scripts = std::span(migrations()).first(static_cast<std::size_t>(version));
    auto r = migrate(conn, scripts);
    ASSERT_TRUE(r) << r.error().message;
  }
  void exec(const std::string& sql) {
    auto r = conn.exec(sql);
    ASSERT_TRUE(r) << r.error().message << "\n" << sql;
  }
  std::string query(const std::string& sql) { return rows_text(conn, sql); }
  int version() { return *user_version(conn); }
};

// The local database as the application opens it, in a fresh folder, with a
// way to store a setting.
struct LiveDatabase {
  plovern_lib::testing::TestFolder folder;
  Database db;
  LiveDatabase() {
    auto conn = open_database_file(folder.path());
    EXPECT_TRUE(conn) << conn.error().message;
    if (conn) db.replace(std::move(*conn));
  }
  void set(std::string_view key, std::string_view value) {
    db.with([&](Connection& connection) {
      auto stmt = connection.prepare("INSERT OR REPLACE INTO settings VALUES (?1, ?2)");
      ASSERT_TRUE(stmt);
      ASSERT_TRUE(stmt->bind(1, key));
      ASSERT_TRUE(stmt->bind(2, value));
      auto r = stmt->run();
      ASSERT_TRUE(r) << r.error().message;
    });
  }
  Result<std::int64_t> query_int(std::string_view sql) {
    return db.with([&](Connection& connection) { return connection.query_int(sql); });
  }
};

}  // namespace plovern_lib::db::testing
