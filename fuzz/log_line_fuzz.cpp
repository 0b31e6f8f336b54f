// Log files as they may be found on disk: split into lines, each read as an
// entry; an entry read back from its own line must be the same entry.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "desktop/log/log.h"
#include "desktop/log/log_form.h"
#include "desktop/log/log_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace plovern_lib::logs;
  std::vector<Entry> entries;
  LineSplitter split(
      [&](std::string_view line) {
        auto entry = read_log_line(line);
        // A line known to be in the writer's form must be exactly that.
        const auto at = written_line_time(line);
        if (at && !entry) std::abort();
        if (!entry) return;
        std::string again;
        write_log_entry(*entry, again);
        if (at && (again != line || *at != entry->at)) std::abort();
        auto back = read_log_line(again);
        if (!back || !(*back == *entry)) std::abort();
        std::string twice;
        write_log_entry(*back, twice);
        if (twice != again) std::abort();
        entries.push_back(std::move(*entry));
      },
      1 << 16);
  split.feed(std::string_view(reinterpret_cast<const char*>(data), size));
  split.finish();
  auto kept = keep_recent_entries(entries, 1'700'000'000'000);
  if (kept.size() > entries.size()) std::abort();
  (void)cut_message(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
