#include "desktop/db/schema_description.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace plovern_lib::db {

namespace {

// f is called once for each row and may use the statement only during that call. When a step
// fails, f may already have seen some rows.
template <class F>
Result<> each_row(Connection& c, const std::string& sql, F&& f) {
  auto stmt = c.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return {};
    f(*stmt);
  }
}

std::string quote(const std::string& name) {
  return "'" + name + "'";
}

}  // namespace

Result<std::string> describe_schema(Connection& c) {
  std::vector<std::string> tables;
  auto listed = each_row(
      c, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
      [&](Statement& s) { tables.push_back(s.column_text(0)); });
  if (!listed) return std::unexpected(listed.error());

  std::string out;
  for (const auto& table : tables) {
    out += table + "\n";
    auto cols =
        each_row(c,
                 fmt::format("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info({})",
                             quote(table)),
                 [&](Statement& s) {
                   out += "  " + s.column_text(0) + " " + s.column_text(1);
                   if (s.column_int(2)) out += " notnull";
                   if (!s.is_null(3)) out += " default " + s.column_text(3);
                   // pk is 0 outside the primary key and otherwise the column's place in it, so a
                   // key over (a, b) prints pk1 and pk2.
                   if (s.column_int(4)) out += fmt::format(" pk{}", s.column_int(4));
                   out += "\n";
                 });
    if (!cols) return std::unexpected(cols.error());

    std::vector<std::string> indexes;
    auto idx = each_row(
        c, fmt::format("SELECT name, \"unique\", origin, partial FROM pragma_index_list({})", quote(table)),
        [&](Statement& s) {
          indexes.push_back(fmt::format("  index {}{} {}{}", s.column_text(0),
                                        s.column_int(1) ? " unique" : "", s.column_text(2),
                                        s.column_int(3) ? " partial" : ""));
        });
    if (!idx) return std::unexpected(idx.error());
    std::sort(indexes.begin(), indexes.end());
    for (auto& line : indexes) {
      // The name starts after the 8 characters of "  index " and ends at the next space, so it
      // must hold none itself: in "  index leads_url unique c" it is characters 8 to 16.
      const std::string name = line.substr(8, line.find(' ', 8) - 8);
      std::string columns;
      auto info =
          each_row(c, fmt::format("SELECT name FROM pragma_index_info({}) ORDER BY seqno", quote(name)),
                   [&](Statement& s) {
                     if (!columns.empty()) columns += ", ";
                     columns += s.is_null(0) ? "<expression>" : s.column_text(0);
                   });
      if (!info) return std::unexpected(info.error());
      out += line + " (" + columns + ")\n";
    }

    std::vector<std::string> keys;
    auto fks =
        each_row(c,
                 fmt::format("SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list({})",
                             quote(table)),
                 [&](Statement& s) {
                   std::string line =
                       fmt::format("  fk {} -> {}({})", s.column_text(0), s.column_text(1), s.column_text(2));
                   // SQLite reports NO ACTION when no delete rule is declared.
                   if (s.column_text(3) != "NO ACTION") line += " on delete " + s.column_text(3);
                   keys.push_back(line);
                 });
    if (!fks) return std::unexpected(fks.error());
    std::sort(keys.begin(), keys.end());
    for (auto& k : keys) out += k + "\n";
  }
  return out;
}

}  // namespace plovern_lib::db
