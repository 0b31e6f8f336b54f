/*
 * Turns instants and date texts into local days, and days into the weeks and months a report is
 * split by. The free functions work on plain day counts and know no zone; a Calendar adds the zone
 * and one clock reading, from which its constructor settles today. An instant is floored to a UTC
 * day, then moved by the zone's offset at that second. Results outside first_date to last_date
 * come back empty or as a fallback date.
 */
#include "desktop/analytics/calendar.h"

#include <date/tz.h>

#include <algorithm>
#include <exception>

namespace plovern_lib::analytics {

namespace {

using namespace std::chrono;

constexpr std::int64_t seconds_per_day = 86'400;

// C++ division truncates toward zero, which would put instants just before 1970 on the wrong day.
// Stepping down when the signs differ and something remains gives -1 / 86'400 = -1, which is
// 1969-12-31.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool in_range(std::int64_t day_count) {
  return day_count >= first_date.time_since_epoch().count() &&
         day_count <= last_date.time_since_epoch().count();
}

// Months since year 0, January.
std::int64_t month_index(Date date) {
  const year_month_day ymd{date};
  return std::int64_t(int(ymd.year())) * 12 + (unsigned(ymd.month()) - 1);
}

// Undoes month_index: 2026-10 is 2026 * 12 + 9 = 24321, which floors back to year 2026 with 9 left
// over, month 10. Adding to an index thus carries over year ends by itself.
Date month_from_index(std::int64_t index) {
  return Date{year{int(floor_div(index, 12))} / month{unsigned(index - floor_div(index, 12) * 12 + 1)} / 1};
}

int digit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

}  // namespace

// Needs a year from 0 to 9999, since exactly four digits are written.
std::string day_key(Date date) {
  const year_month_day ymd{date};
  const int y = int(ymd.year());
  const unsigned m = unsigned(ymd.month());
  const unsigned d = unsigned(ymd.day());
  std::string out = "0000-00-00";
  out[0] = char('0' + y / 1000 % 10);
  out[1] = char('0' + y / 100 % 10);
  out[2] = char('0' + y / 10 % 10);
  out[3] = char('0' + y % 10);
  out[5] = char('0' + m / 10);
  out[6] = char('0' + m % 10);
  out[8] = char('0' + d / 10);
  out[9] = char('0' + d % 10);
  return out;
}

std::optional<Date> read_day_key(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8};
  const std::size_t lengths[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p)
    for (std::size_t i = 0; i < lengths[p]; ++i) {
      const int d = digit(text[starts[p] + i]);
      if (d < 0) return std::nullopt;
      parts[p] = parts[p] * 10 + d;
    }
  // Digits alone let 2026-02-30 or month 13 through; ok() checks them against the real calendar,
  // leap years included.
  const year_month_day ymd{year{parts[0]}, month{unsigned(parts[1])}, day{unsigned(parts[2])}};
  if (!ymd.ok()) return std::nullopt;
  return Date{ymd};
}

Date period_start(PeriodKind kind, Date date) {
  switch (kind) {
    case PeriodKind::day:
      return date;
    case PeriodKind::week:
      // weekday: Sunday 0 .. Saturday 6, so going back that many days lands
      // on the Sunday.
      return date - days{weekday{date}.c_encoding()};
    case PeriodKind::month:
      return month_from_index(month_index(date));
  }
  return date;
}

Date next_period(PeriodKind kind, Date start) {
  switch (kind) {
    case PeriodKind::day:
      return start + days{1};
    case PeriodKind::week:
      return start + days{7};
    case PeriodKind::month:
      return month_from_index(month_index(start) + 1);
  }
  return start;
}

std::vector<Date> period_run(PeriodKind kind, Date first, Date today, std::size_t keep) {
  const Date from = period_start(kind, first);
  const Date last = period_start(kind, today);
  if (from > last || keep == 0) return {};
  // Counted, not walked: a first date centuries back costs nothing.
  std::int64_t count = 0;
  switch (kind) {
    case PeriodKind::day:
      count = (last - from).count() + 1;
      break;
    case PeriodKind::week:
      count = (last - from).count() / 7 + 1;
      break;
    case PeriodKind::month:
      count = month_index(last) - month_index(from) + 1;
      break;
  }
  // The cap of 2^30 keeps a huge keep from turning negative in the signed cast. Here from <= last
  // and keep is not 0, so kept is at least 1 and back is never negative.
  const std::int64_t kept =
      std::min<std::int64_t>(count, std::int64_t(std::min<std::size_t>(keep, 1u << 30)));
  const std::int64_t back = kept - 1;
  Date p = from;
  switch (kind) {
    case PeriodKind::day:
      p = last - days{back};
      break;
    case PeriodKind::week:
      p = last - days{back * 7};
      break;
    case PeriodKind::month:
      p = month_from_index(month_index(last) - back);
      break;
  }
  std::vector<Date> out;
  out.reserve(std::size_t(kept));
  for (std::int64_t i = 0; i < kept; ++i, p = next_period(kind, p)) out.push_back(p);
  return out;
}

std::vector<Date> dates_through(Date first, Date last) {
  std::vector<Date> out;
  if (first > last) return out;
  out.reserve(std::size_t((last - first).count() + 1));
  for (Date d = first; d <= last; d += days{1}) out.push_back(d);
  return out;
}

// The cache starts as an empty span, begin 1 and end 0, so the first lookup goes to the zone.
Calendar::Calendar(schedule::Zone zone, std::int64_t now_ms) : zone_(zone), now_ms_(now_ms) {
  today_ = local_day_of(now_ms).value_or(first_date);
}

std::optional<std::int64_t> Calendar::offset_seconds_at(std::int64_t unix_seconds) const {
  // The span is half-open: the second at cached_end_ already has the next offset. Const calls
  // write the cache, so threads sharing one Calendar need a lock.
  if (unix_seconds >= cached_begin_ && unix_seconds < cached_end_) return cached_offset_;
  try {
    const date::sys_info info = zone_.get().get_info(sys_seconds{seconds{unix_seconds}});
    cached_begin_ = info.begin.time_since_epoch().count();
    cached_end_ = info.end.time_since_epoch().count();
    cached_offset_ = info.offset.count();
    return cached_offset_;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<Date> Calendar::local_day_of(std::int64_t unix_ms) const {
  const std::int64_t secs = floor_div(unix_ms, 1000);
  const std::int64_t day_count = floor_div(secs, seconds_per_day);
  // Checked before the zone is asked, so extreme instants never reach its rules.
  if (!in_range(day_count)) return std::nullopt;
  const auto offset = offset_seconds_at(secs);
  if (!offset) return std::nullopt;
  // At UTC+1, 23:30 gives 84'600 + 3'600 = 88'200, past 86'400, so the next day. One step is
  // enough because zone offsets stay under a day.
  const std::int64_t local = secs - day_count * seconds_per_day + *offset;
  std::int64_t shifted = day_count;
  if (local >= seconds_per_day)
    shifted += 1;
  else if (local < 0)
    shifted -= 1;
  if (!in_range(shifted)) return std::nullopt;
  return Date{days{shifted}};
}

std::int64_t Calendar::utc_offset_minutes() const {
  return offset_seconds_at(floor_div(now_ms_, 1000)).value_or(0) / 60;
}

std::int64_t Calendar::since_of(Date date) const {
  try {
    const auto millis = schedule::local_time_to_millis({year_month_day{date}, seconds{0}}, zone_);
    if (!millis || *millis < 0) return 0;
    return *millis;
  } catch (const std::exception&) {
    // A date the zone's rules cannot place: ask for everything.
    return 0;
  }
}

Date Calendar::days_back_start(std::uint32_t count) const {
  // Widened before the subtraction: 0 counts as 1, and 30 goes back 29 days.
  const std::int64_t back = std::int64_t(std::max<std::uint32_t>(count, 1)) - 1;
  if (back >= (std::int64_t(1) << 31)) return today_;
  const std::int64_t start = today_.time_since_epoch().count() - back;
  if (!in_range(start)) return today_;
  return Date{days{start}};
}

}  // namespace plovern_lib::analytics
