/*
 * Builds and runs the SELECTs that walk one table of a SQLite copy in key order, turning rows into
 * JSON records or bare keys. Each reader prepares a statement, asks ready() before binding, and
 * steps to the end, so the first failure comes back as an error and drops what was collected. No
 * paging state is kept here: the caller passes the last key it saw as the cursor and stops at an
 * empty page. StatementRow shows the current row through the RowView interface, with cells that
 * point into SQLite's memory.
 */
#include "desktop/backup/copy_reader.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include "desktop/result.h"

namespace plovern_lib::backup {

using plovern_core::json::Json;

namespace {

// Owns one prepared statement. A constructor can't return a Result, so the prepare code is kept in
// rc_ and handed out by ready(), which has to be asked before any bind or step.
class Query {
 public:
  Query(db::Connection& conn, const std::string& sql) : db_(conn.handle()) {
    rc_ = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
  }
  // Finalizing a null statement does nothing, so a failed prepare needs no case of its own.
  ~Query() { sqlite3_finalize(stmt_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Result<void> ready() const {
    if (rc_ != SQLITE_OK) return std::unexpected(error());
    return {};
  }
  Result<void> bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call. refetch_rows binds a temporary
    // string that is gone before the first step, so a static binding would leave a dangling
    // pointer.
    if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK)
      return std::unexpected(error());
    return {};
  }
  Result<void> bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) return std::unexpected(error());
    return {};
  }
  // True while a row is ready.
  Result<bool> step() {
    // Codes such as busy or corrupt take the last return, so a broken read is not mistaken for the
    // end of the rows.
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return std::unexpected(error());
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  std::string error() const {
    const char* m = sqlite3_errmsg(db_);
    return m ? m : "unknown error";
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// Copies the bytes, because the cell's view ends with the next step while the key lives on in the
// result.
std::string key_text(const RowView& row) {
  return std::string(row.cell(0).bytes);
}

// The key column (place 0) must be text.
Result<std::string> read_key(const RowView& row) {
  Cell key = row.cell(0);
  // SQLite can hold another storage class than the column declares, so a null or integer key is
  // possible. It fails the whole read instead of being converted.
  if (key.storage != Storage::text)
    return std::unexpected(
        fmt::format("Invalid column type {} at index: 0, name: {}", storage_name(key.storage), row.name(0)));
  if (auto fault = utf8_fault(key.bytes)) return std::unexpected(fmt::format("{} at index 0", *fault));
  return key_text(row);
}

Result<std::vector<PageRow>> collect(Query& q, const std::filesystem::path& knowledge,
                                                         MovedTable table) {
  std::vector<PageRow> rows;
  for (;;) {
    auto more = q.step();
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    StatementRow row(q.get());
    auto key = read_key(row);
    if (!key) return std::unexpected(key.error());
    auto record = row_to_json(knowledge, table, row);
    if (!record) return std::unexpected(record.error());
    // This length is what send_chunks later splits on. It has to be taken before the next line
    // moves the record away.
    std::size_t size = record->dump().size();
    rows.push_back(PageRow{std::move(*key), std::move(*record), size});
  }
  return rows;
}

}  // namespace

int StatementRow::size() const {
  return sqlite3_column_count(stmt_);
}

std::string_view StatementRow::name(int column) const {
  const char* n = sqlite3_column_name(stmt_, column);
  return n ? n : "";
}

// The type is asked first, because the value calls may convert the column in place and its type is
// undefined after that. Views in bytes last only until the statement is stepped or finalized.
Cell StatementRow::cell(int column) const {
  Cell c;
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
      c.storage = Storage::integer;
      c.integer = sqlite3_column_int64(stmt_, column);
      break;
    case SQLITE_FLOAT:
      c.storage = Storage::real;
      c.real = sqlite3_column_double(stmt_, column);
      break;
    case SQLITE_TEXT: {
      c.storage = Storage::text;
      auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
      c.bytes = std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
      break;
    }
    case SQLITE_BLOB: {
      c.storage = Storage::blob;
      auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
      // SQLite gives a null pointer for a blob of zero length, so an empty literal takes its place
      // with size 0.
      c.bytes = std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
      break;
    }
    default:
      c.storage = Storage::null;
  }
  return c;
}

std::string page_query(MovedTable table) {
  const auto& t = info(table);
  // Continues after a key instead of at an offset. With keys a, b, c, d and a limit of 2, a cursor
  // below a gives a and b, and cursor b gives c and d. The key is selected first so that read_key
  // finds it at place 0.
  return fmt::format("SELECT {0} AS key, * FROM {1} WHERE {0} > ?1 ORDER BY {0} LIMIT ?2", t.key, t.local);
}

std::string keys_query(MovedTable table) {
  const auto& t = info(table);
  return fmt::format("SELECT {0} FROM {1} WHERE {0} > ?1 ORDER BY {0} LIMIT ?2", t.key, t.local);
}

// The keys travel as one JSON array in a single parameter, so SQLite's limit on bound variables
// doesn't apply. A key without a row yields nothing, and rows come in key order, not in the order
// asked.
std::string refetch_query(MovedTable table) {
  const auto& t = info(table);
  return fmt::format(
      "SELECT {0} AS key, * FROM {1}\n             WHERE {0} IN (SELECT value FROM json_each(?1)) ORDER BY "
      "{0}",
      t.key, t.local);
}

Result<std::int64_t> count_rows(db::Connection& copy, MovedTable table) {
  Query q(copy, fmt::format("SELECT count(*) FROM {}", info(table).local));
  if (auto ok = q.ready(); !ok) return std::unexpected(ok.error());
  auto row = q.step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return 0;
  std::int64_t n = sqlite3_column_int64(q.get(), 0);
  return n < 0 ? 0 : n;
}

Result<std::vector<PageRow>> read_page(db::Connection& copy,
                                                           const std::filesystem::path& knowledge,
                                                           MovedTable table, const std::string& cursor,
                                                           std::int64_t limit) {
  Query q(copy, page_query(table));
  if (auto ok = q.ready(); !ok) return std::unexpected(ok.error());
  if (auto ok = q.bind(1, cursor); !ok) return std::unexpected(ok.error());
  if (auto ok = q.bind(2, limit); !ok) return std::unexpected(ok.error());
  return collect(q, knowledge, table);
}

Result<std::vector<std::string>> read_keys(db::Connection& copy, MovedTable table,
                                                               const std::string& cursor,
                                                               std::int64_t limit) {
  Query q(copy, keys_query(table));
  if (auto ok = q.ready(); !ok) return std::unexpected(ok.error());
  if (auto ok = q.bind(1, cursor); !ok) return std::unexpected(ok.error());
  if (auto ok = q.bind(2, limit); !ok) return std::unexpected(ok.error());
  std::vector<std::string> keys;
  for (;;) {
    auto more = q.step();
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    StatementRow row(q.get());
    auto key = read_key(row);
    if (!key) return std::unexpected(key.error());
    keys.push_back(std::move(*key));
  }
  return keys;
}

Result<std::vector<PageRow>> refetch_rows(db::Connection& copy,
                                                              const std::filesystem::path& knowledge,
                                                              MovedTable table,
                                                              const std::vector<std::string>& keys) {
  Query q(copy, refetch_query(table));
  if (auto ok = q.ready(); !ok) return std::unexpected(ok.error());
  Json list = Json::array();
  for (const auto& k : keys) list.push_back(k);
  if (auto ok = q.bind(1, list.dump()); !ok) return std::unexpected(ok.error());
  return collect(q, knowledge, table);
}

}  // namespace plovern_lib::backup
