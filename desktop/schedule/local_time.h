#pragma once

// Local wall-clock times and the instants they stand for, on the tz
// database: every snooze, slot and local calendar day turns a local time
// into Unix milliseconds through local_time_to_millis.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/result.h"

namespace date {
class time_zone;
}

namespace plovern_lib::schedule {

// A time zone of the tz database.
class Zone {
 public:
  // None for a name the database does not hold.
  static std::optional<Zone> named(std::string_view name);
  // The computer's zone (the platform layer's), UTC when it names none the
  // database holds.
  static Zone computer();

  const date::time_zone& get() const { return *zone_; }
  std::string_view name() const;

 private:
  explicit Zone(const date::time_zone* zone) : zone_(zone) {}
  const date::time_zone* zone_;
};

// A wall-clock reading: a calendar date and the time since its midnight.
struct LocalDateTime {
  std::chrono::year_month_day date;
  std::chrono::seconds time{0};
  bool operator==(const LocalDateTime&) const = default;
};

// The instant of that wall-clock time in the zone. A time that happens
// twice (clocks going back) is its earlier instant; one that never happens
// (clocks going forward) is moved one hour later and placed again. None
// when it still cannot be placed, the date is not a real one, or the time
// is outside the day.
std::optional<std::int64_t> local_time_to_millis(const LocalDateTime& local, const Zone& zone);
std::optional<std::int64_t> local_time_to_millis(const LocalDateTime& local);

// What the zone's clocks show at that instant (whole seconds).
LocalDateTime local_date_time(std::int64_t unix_ms, const Zone& zone);

// The coming local midnight (the start of tomorrow) after `now_ms`, or
// "no tomorrow to snooze until".
Result<std::int64_t> next_local_day_start(std::int64_t now_ms, const Zone& zone);
// The same from the system clock, in the computer's zone.
Result<std::int64_t> next_local_day_start();

}  // namespace plovern_lib::schedule
