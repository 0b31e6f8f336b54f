#pragma once

// Times as people and agents write them: RFC 3339 date-times with their
// offset, read into Unix milliseconds.

#include <cstdint>
#include <optional>
#include <string_view>

namespace plovern_core::text {

// "2026-10-27T09:00:00+03:00": a four-digit year, month and day; "T", "t" or
// a space; hours, minutes and seconds, with an optional fraction after "."
// (kept to the millisecond, the rest dropped); then "Z" or a signed "hh:mm"
// offset, which is taken away. None for anything else: a missing offset or
// seconds, a day the month has not, an hour past 23, text after the offset.
std::optional<std::int64_t> parse_rfc3339(std::string_view text);

}  // namespace plovern_core::text
