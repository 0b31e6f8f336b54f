#pragma once

// One moved row turned into the JSON record the cloud stores: every column
// of its table under a camelCase key, read by the column's rule. The first
// column that cannot be read fails the row with the database's own wording.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/backup/tables.h"
#include "desktop/cloud/typed.h"
#include "desktop/result.h"
#include "json/json.h"

namespace plovern_lib::backup {

// SQLite's storage classes, named as the failure texts name them.
enum class Storage : std::uint8_t { null, integer, real, text, blob };
std::string_view storage_name(Storage storage);

// One value of a row; `bytes` holds a text's or a blob's bytes.
struct Cell {
  Storage storage = Storage::null;
  std::int64_t integer = 0;
  double real = 0;
  std::string_view bytes;
};

// A result row: its columns by position (the move's `key` first).
class RowView {
 public:
  virtual ~RowView() = default;
  virtual int size() const = 0;
  virtual std::string_view name(int column) const = 0;
  virtual Cell cell(int column) const = 0;
};

// The record of one row of `table` (any kind but files), or the failure
// text of the first column that could not be read. Only links use the
// knowledge folder, for the saved page.
Result<plovern_core::json::Json> row_to_json(const std::filesystem::path& knowledge,
                                                                 MovedTable table, const RowView& row);

// The keys of a table's record, in order (for the tests and the docs).
std::vector<std::string_view> record_keys(MovedTable table);


// The most a moved file or a saved page may hold.
inline constexpr std::size_t moved_file_limit = 10'485'760;

// Reads a regular file without following a final link, at most `limit` + 1
// bytes; none when it is not there, cannot be read, or is larger.
enum class ReadFailure : std::uint8_t { unreadable, too_large };
std::expected<std::string, std::pair<ReadFailure, std::string>> read_small_file(
    const std::filesystem::path& path, std::size_t limit = moved_file_limit);

// The saved page of a link in base64, or none (a refused name is not read).
std::optional<std::string> read_link_file(const std::filesystem::path& knowledge, std::string_view file);

// Where UTF-8 first goes wrong, described like the standard decoder does
// ("invalid utf-8 sequence of 1 bytes from index 3"); none when valid.
std::optional<std::string> utf8_fault(std::string_view text);

}  // namespace plovern_lib::backup
