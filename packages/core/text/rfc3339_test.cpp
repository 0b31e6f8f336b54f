// The one reader of written times: what it takes, to the millisecond, and
// what it refuses.
#include "text/rfc3339.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace plovern_core::text {
namespace {

// A refusal is an expected value like any other, so accepted and refused texts go through the same
// comparison.
struct TimeRow {
  std::string text;
  std::optional<std::int64_t> ms;  // none: refused
};

// The accepted rows write one moment with different offsets, separators and fractions, then try
// the edges: just before 1970, a leap day, the years 0001 and 9999. Leap years are tested from
// both sides: 2024-02-29 is taken, while 2100-02-29 is refused because 2100 divides by 100 but not
// by 400.
TEST(Rfc3339, AcceptsAndRefusesAsTheTableSays) {
  // Day 20753 after 1970-01-01 plus six hours: (20753 * 86400 + 21600) * 1000.
  constexpr std::int64_t six_utc = 1793080800000;  // 2026-10-27T06:00:00Z
  // Some offsets move the date as well as the hour: 23:00 on the 26th at -07:00 is 06:00 on the
  // 27th in UTC. The last refused row begins with a full-width digit, whose bytes are not ASCII
  // digits.
  const std::vector<TimeRow> rows = {
      {"2026-10-27T09:00:00+03:00", six_utc},
      {"2026-10-27T06:00:00Z", six_utc},
      {"2026-10-27 09:00:00+03:00", six_utc},
      {"2026-10-27t09:00:00+03:00", six_utc},
      {"2026-10-27T01:30:00-04:30", six_utc},
      {"2026-10-26T23:00:00-07:00", six_utc},
      {"2026-10-27T06:00:00.5Z", six_utc + 500},
      {"2026-10-27T06:00:00.123Z", six_utc + 123},
      {"2026-10-27T06:00:00.1239999Z", six_utc + 123},  // cut, not rounded
      {"2026-10-27T06:00:00.000Z", six_utc},
      {"2026-10-26T00:00:00+03:00", 1792962000000},
      {"1969-12-31T23:59:59Z", -1000},
      {"1970-01-01T00:00:00+00:00", 0},
      {"1970-01-01T00:00:00-00:00", 0},
      {"2024-02-29T00:00:00Z", 1709164800000},
      {"0001-01-01T00:00:00Z", -62135596800000},
      {"9999-12-31T23:59:59Z", 253402300799000},
      // refused
      {"", std::nullopt},
      {"2026-09-01", std::nullopt},
      {"2026-10-27T09:00:00", std::nullopt},
      {"2026-10-27T09:00+03:00", std::nullopt},
      {"2026-10-27T09:00:00+0300", std::nullopt},
      {"2026-10-27T09:00:00+03", std::nullopt},
      {"2026-10-27T09:00:00z", std::nullopt},
      {"2026-10-27T09:00:00.Z", std::nullopt},
      {"2026-10-27X09:00:00Z", std::nullopt},
      {"2026-10-27T09:00:00Z ", std::nullopt},
      {" 2026-10-27T09:00:00Z", std::nullopt},
      {"2026-13-01T00:00:00Z", std::nullopt},
      {"2026-00-01T00:00:00Z", std::nullopt},
      {"2026-02-29T00:00:00Z", std::nullopt},
      {"2100-02-29T00:00:00Z", std::nullopt},
      {"2026-04-31T00:00:00Z", std::nullopt},
      {"2026-10-00T00:00:00Z", std::nullopt},
      {"2026-10-27T24:00:00Z", std::nullopt},
      {"2026-10-27T09:60:00Z", std::nullopt},
      {"2026-10-27T09:00:60Z", std::nullopt},
      {"2026-10-27T09:00:00+24:00", std::nullopt},
      {"2026-10-27T09:00:00+03:60", std::nullopt},
      {"26-10-27T09:00:00Z", std::nullopt},
      {"+2026-10-27T09:00:00Z", std::nullopt},
      {"2026-1-27T09:00:00Z", std::nullopt},
      {"２026-10-27T09:00:00Z", std::nullopt},
  };
  // The text is printed on failure because every row shares this line; EXPECT_EQ lets the
  // remaining rows run.
  for (const auto& row : rows) EXPECT_EQ(parse_rfc3339(row.text), row.ms) << row.text;
}

}  // namespace
}  // namespace plovern_core::text
