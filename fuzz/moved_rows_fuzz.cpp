// Rows an older database may hold, made from arbitrary bytes: any column
// names, storage classes and values. Every row gives a record that writes
// as JSON, or a failure text; never a crash. The UTF-8 check agrees with the
// shared validator.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/backup/moved_rows.h"
#include "unicode/unicode.h"

namespace {
using namespace plovern_lib::backup;

constexpr std::string_view names[] = {"key",     "id",         "linkedin_url",  "name",     "created_at",
                                      "trigger", "status",     "planned_tiers", "cost_usd", "details",
                                      "raw",     "media",      "data",          "file",     "tool_input",
                                      "kind",    "importance", "source",        "pick",     "TEXT"};

struct Reader {
  const std::uint8_t* p;
  std::size_t n;
  std::uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  std::string_view bytes(std::size_t want) {
    want = std::min(want, n);
    std::string_view s(reinterpret_cast<const char*>(p), want);
    p += want;
    n -= want;
    return s;
  }
};

class Row final : public RowView {
 public:
  std::vector<std::pair<std::string, Cell>> columns;
  int size() const override { return static_cast<int>(columns.size()); }
  std::string_view name(int c) const override { return columns[static_cast<std::size_t>(c)].first; }
  Cell cell(int c) const override { return columns[static_cast<std::size_t>(c)].second; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  auto table = static_cast<MovedTable>(in.byte() % (moved_table_count - 1));
  std::string_view whole(reinterpret_cast<const char*>(data), size);
  if (utf8_fault(whole).has_value() == plovern_core::unicode::is_valid_utf8(whole)) std::abort();

  Row row;
  // Without a record's columns most rows fail at once; a table's own names
  // give the rules a chance to run.
  bool own = in.byte() & 1;
  auto keys = record_keys(table);
  std::size_t count = in.byte() % 40;
  for (std::size_t i = 0; i < count && in.n > 0; ++i) {
    std::uint8_t pick = in.byte();
    std::string name = own && i > 0 ? std::string() : std::string(names[pick % std::size(names)]);
    Cell cell;
    cell.storage = static_cast<Storage>(in.byte() % 5);
    std::uint64_t raw = 0;
    auto bits = in.bytes(8);
    std::memcpy(&raw, bits.data(), bits.size());
    cell.integer = static_cast<std::int64_t>(raw);
    std::memcpy(&cell.real, &raw, sizeof raw);
    cell.bytes = in.bytes(in.byte());
    row.columns.emplace_back(std::move(name), cell);
  }
  if (own) {
    // The columns after `key` in the record's order, snake_case as stored.
    std::size_t at = 1;
    for (auto key : keys) {
      if (at >= row.columns.size()) break;
      std::string snake;
      for (char c : key) {
        if (c >= 'A' && c <= 'Z') {
          snake += '_';
          snake += static_cast<char>(c - 'A' + 'a');
        } else {
          snake += c;
        }
      }
      row.columns[at++].first = snake;
    }
  }
  auto record = row_to_json("/nonexistent-knowledge", table, row);
  if (record) (void)record->dump();
  return 0;
}
