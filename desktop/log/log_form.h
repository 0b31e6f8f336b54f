#pragma once

// Whether a log line stands exactly as the writer writes it. A trim keeps
// such a line as it is, reading only its time and skipping over its context
// with a check that it is sound JSON in the writer's form, instead of reading
// it into an entry and writing it out again.

#include <cstdint>
#include <optional>
#include <string_view>

namespace plovern_lib::logs {

// The entry's time when `line` is byte for byte what `write_log_entry` writes
// for the entry the reader reads from it; none for any other line (which may
// still be an entry in another form, or nesting deeper than this looks).
std::optional<std::int64_t> written_line_time(std::string_view line);

}  // namespace plovern_lib::logs
