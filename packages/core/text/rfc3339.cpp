/*
 * Reads a date-time from left to right with a single cursor, `at`, which the small helpers move
 * past whatever they accept; the first mismatch ends the parse with none. Fields are range-checked
 * as they are read, the day only once year and month are known. The date then becomes a count of
 * days, to which the time is added and from which the offset is taken.
 */
#include "text/rfc3339.h"

#include <cstddef>

namespace plovern_core::text {

namespace {

// Reads exactly `width` ASCII digits at `at`, moving past them.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t width) {
  // The cursor never passes the end of the text, so this subtraction cannot wrap.
  if (text.size() - at < width) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += width;
  return value;
}

// Leaves the cursor where it was on a mismatch, which lets the caller try several characters in
// turn, as for "T", "t" and a space.
bool take(std::string_view text, std::size_t& at, char wanted) {
  if (at >= text.size() || text[at] != wanted) return false;
  ++at;
  return true;
}

bool is_leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table, so it must already be known to be 1 to 12.
int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t days_from_civil(int year, int month, int day) {
  // Counts years from March, so that a leap day falls at the end: January and February belong to
  // the year before.
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  // Division truncates toward zero; the 399 makes it round down for negative years. With y = -1
  // the era is -1 and yoe is 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (month + 9) % 12;
  // Days before the month in a year that starts in March: mp 0 gives 0, and April (mp 1) gives 155
  // / 5 = 31.
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<std::int64_t> parse_rfc3339(std::string_view text) {
  std::size_t at = 0;
  const auto year = digits(text, at, 4);
  if (!year || !take(text, at, '-')) return std::nullopt;
  const auto month = digits(text, at, 2);
  if (!month || *month < 1 || *month > 12 || !take(text, at, '-')) return std::nullopt;
  const auto day = digits(text, at, 2);
  if (!day || *day < 1 || *day > days_in_month(*year, *month)) return std::nullopt;
  if (!take(text, at, 'T') && !take(text, at, 't') && !take(text, at, ' ')) return std::nullopt;
  const auto hour = digits(text, at, 2);
  if (!hour || *hour > 23 || !take(text, at, ':')) return std::nullopt;
  const auto minute = digits(text, at, 2);
  if (!minute || *minute > 59 || !take(text, at, ':')) return std::nullopt;
  const auto second = digits(text, at, 2);
  if (!second || *second > 59) return std::nullopt;

  int millis = 0;
  if (take(text, at, '.')) {
    std::size_t read = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // Digits past the third are still consumed, so the offset is found after them, but add
      // nothing.
      if (read < 3) millis = millis * 10 + (text[at] - '0');
      ++read;
      ++at;
    }
    if (read == 0) return std::nullopt;
    // Scales a short fraction up: ".5" is read as 5 and becomes 500.
    for (; read < 3; ++read) millis *= 10;
  }

  int offset_minutes = 0;
  if (!take(text, at, 'Z')) {
    int sign = 0;
    if (take(text, at, '+'))
      sign = 1;
    else if (take(text, at, '-'))
      sign = -1;
    else
      return std::nullopt;
    const auto offset_hours = digits(text, at, 2);
    if (!offset_hours || *offset_hours > 23 || !take(text, at, ':')) return std::nullopt;
    const auto offset_mins = digits(text, at, 2);
    if (!offset_mins || *offset_mins > 59) return std::nullopt;
    offset_minutes = sign * (*offset_hours * 60 + *offset_mins);
  }
  if (at != text.size()) return std::nullopt;

  // The offset is subtracted to reach UTC: 01:30 at -04:30 has -270 minutes, which gives 06:00.
  const std::int64_t seconds = days_from_civil(*year, *month, *day) * 86'400 + *hour * 3'600 + *minute * 60 +
                               *second - std::int64_t{offset_minutes} * 60;
  return seconds * 1'000 + millis;
}

}  // namespace plovern_core::text
