#pragma once

// The move's reads of the dated database copy: counts, pages of rows turned
// into records, pages of keys, and rows fetched again by key. Failures are
// the database's texts.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/backup/moved_rows.h"
#include "desktop/db/sqlite.h"
#include "desktop/result.h"

struct sqlite3_stmt;

namespace plovern_lib::backup {

// A row read for sending: its key, its record and the record's size as
// compact JSON.
struct PageRow {
  std::string key;
  plovern_core::json::Json record;
  std::size_t size = 0;
};

// The current row of a stepped statement.
class StatementRow final : public RowView {
 public:
  explicit StatementRow(sqlite3_stmt* stmt) : stmt_(stmt) {}
  int size() const override;
  std::string_view name(int column) const override;
  Cell cell(int column) const override;

 private:
  sqlite3_stmt* stmt_;
};

Result<std::int64_t> count_rows(db::Connection& copy, MovedTable table);
Result<std::vector<PageRow>> read_page(db::Connection& copy,
                                                           const std::filesystem::path& knowledge,
                                                           MovedTable table, const std::string& cursor,
                                                           std::int64_t limit);
Result<std::vector<std::string>> read_keys(db::Connection& copy, MovedTable table,
                                                               const std::string& cursor, std::int64_t limit);
Result<std::vector<PageRow>> refetch_rows(db::Connection& copy,
                                                              const std::filesystem::path& knowledge,
                                                              MovedTable table,
                                                              const std::vector<std::string>& keys);

// The query texts, with the kind's key expression and table put in.
std::string page_query(MovedTable table);
std::string keys_query(MovedTable table);
std::string refetch_query(MovedTable table);

}  // namespace plovern_lib::backup
