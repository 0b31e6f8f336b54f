#pragma once

// The member's local calendar of the analytics reports: local days written
// "%Y-%m-%d", Sunday-to-Saturday weeks, months from the 1st, the `since` of a
// span's first local midnight, and runs of periods through today. Every
// conversion asks the zone for the offset in force at the instant concerned,
// so a summer instant read in winter takes the summer offset.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/schedule/local_time.h"

namespace plovern_lib::analytics {

// A date of the proleptic Gregorian calendar, counted in days from
// 1970-01-01. Dates run from 0000-01-01 to 9999-12-31, so that every day key
// has its four-digit year; a date outside is out of range.
using Date = std::chrono::sys_days;

inline constexpr Date first_date{std::chrono::year{0} / 1 / 1};
inline constexpr Date last_date{std::chrono::year{9999} / 12 / 31};

enum class PeriodKind { day, week, month };

// "2026-10-21".
std::string day_key(Date date);
// None unless the text is exactly a real date written "YYYY-MM-DD".
std::optional<Date> read_day_key(std::string_view text);

// The date itself, the Sunday on or before it, or the 1st of its month.
Date period_start(PeriodKind kind, Date date);
// The start one day, seven days or one calendar month later.
Date next_period(PeriodKind kind, Date start);
// The period starts from the one holding `first` through the one holding
// `today`, oldest first, only the last `keep` of them; empty when `first`
// lies in a later period than today's.
std::vector<Date> period_run(PeriodKind kind, Date first, Date today, std::size_t keep);
// The dates from `first` through `last`, one after another.
std::vector<Date> dates_through(Date first, Date last);

// The calendar as the zone sees it at one reading of the clock.
class Calendar {
 public:
  Calendar(schedule::Zone zone, std::int64_t now_ms);

  // The local date of the clock's reading (the first date when it has none).
  Date today() const { return today_; }
  // The local date of an instant, or none when it lies outside the calendar.
  std::optional<Date> local_day_of(std::int64_t unix_ms) const;
  // The zone's offset at the clock's reading, in whole minutes east of UTC.
  std::int64_t utc_offset_minutes() const;
  // The Unix milliseconds of the local midnight that begins the date (one
  // hour later when the clocks skip it), never below 0.
  std::int64_t since_of(Date date) const;
  // Today minus (count - 1) days, 0 counting as 1; today when that leaves
  // the calendar.
  Date days_back_start(std::uint32_t count) const;

 private:
  std::optional<std::int64_t> offset_seconds_at(std::int64_t unix_seconds) const;

  schedule::Zone zone_;
  std::int64_t now_ms_;
  Date today_;
  // The last offset the zone gave and the span of instants it holds for:
  // facts come in runs of nearby instants, and asking the zone is the cost.
  mutable std::int64_t cached_begin_ = 1;
  mutable std::int64_t cached_end_ = 0;
  mutable std::int64_t cached_offset_ = 0;
};

}  // namespace plovern_lib::analytics
