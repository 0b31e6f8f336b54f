#include "desktop/schedule/local_time.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace plovern_lib::schedule {
namespace {

using namespace std::chrono;

// Unix milliseconds of a UTC reading.
std::int64_t utc(int y, unsigned m, unsigned d, int hh, int mm = 0) {
  const sys_seconds t = sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm};
  return duration_cast<milliseconds>(t.time_since_epoch()).count();
}

LocalDateTime wall(int y, unsigned m, unsigned d, int hh, int mm = 0) {
  return {year{y} / month{m} / day{d}, hours{hh} + minutes{mm}};
}

Zone zone(std::string_view name) {
  auto z = Zone::named(name);
  EXPECT_TRUE(z) << name;
  return *z;
}

TEST(LocalTime, PlacesWallClockTimes) {
  const struct {
    std::string_view zone;
    LocalDateTime local;
    std::optional<std::int64_t> instant;
  } cases[] = {
      // Ordinary times, in and out of summer time.
      {"Europe/Berlin", wall(2026, 1, 15, 8), utc(2026, 1, 15, 7)},
      {"Europe/Berlin", wall(2026, 7, 15, 13), utc(2026, 7, 15, 11)},
      {"UTC", wall(2026, 10, 10, 0), utc(2026, 10, 10, 0)},
      // Clocks forward at 02:00: the skipped hour moves one hour later.
      {"Europe/Berlin", wall(2026, 3, 29, 2, 30), utc(2026, 3, 29, 1, 30)},
      {"Europe/Berlin", wall(2026, 3, 29, 8), utc(2026, 3, 29, 6)},
      // Clocks back at 03:00: the repeated hour is its first occurrence.
      {"Europe/Berlin", wall(2026, 10, 25, 2, 30), utc(2026, 10, 25, 0, 30)},
      {"Europe/Berlin", wall(2026, 10, 25, 3), utc(2026, 10, 25, 2)},
      // Havana skips midnight in March and repeats it in November.
      {"America/Havana", wall(2026, 3, 8, 0), utc(2026, 3, 8, 5)},
      {"America/Havana", wall(2026, 3, 8, 0, 59), utc(2026, 3, 8, 5, 59)},
      {"America/Havana", wall(2026, 3, 8, 1), utc(2026, 3, 8, 5)},
      {"America/Havana", wall(2026, 11, 1, 0), utc(2026, 11, 1, 4)},
      {"America/Havana", wall(2026, 11, 1, 8), utc(2026, 11, 1, 13)},
      // Santiago skips midnight in September and repeats 23:00 in April.
      {"America/Santiago", wall(2026, 9, 6, 0), utc(2026, 9, 6, 4)},
      {"America/Santiago", wall(2026, 4, 4, 23, 30), utc(2026, 4, 5, 2, 30)},
      {"America/Santiago", wall(2026, 4, 5, 0), utc(2026, 4, 5, 4)},
      // Not a date, or not a time of the day.
      {"UTC", {year{2026} / month{2} / day{30}, seconds{0}}, std::nullopt},
      {"UTC", {year{2026} / month{2} / day{1}, hours{24}}, std::nullopt},
      {"UTC", {year{2026} / month{2} / day{1}, seconds{-1}}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(local_time_to_millis(c.local, zone(c.zone)), c.instant)
        << c.zone << " " << static_cast<int>(c.local.date.year()) << "-"
        << static_cast<unsigned>(c.local.date.month()) << "-" << static_cast<unsigned>(c.local.date.day())
        << " " << c.local.time.count();
  }
}

TEST(LocalTime, ReadsTheClocksOfAZone) {
  EXPECT_EQ(local_date_time(utc(2026, 3, 8, 5), zone("America/Havana")), wall(2026, 3, 8, 1));
  EXPECT_EQ(local_date_time(utc(2026, 10, 25, 0, 30), zone("Europe/Berlin")), wall(2026, 10, 25, 2, 30));
  EXPECT_EQ(local_date_time(utc(2026, 10, 25, 1, 30), zone("Europe/Berlin")), wall(2026, 10, 25, 2, 30));
  EXPECT_EQ(local_date_time(utc(1969, 12, 31, 23) + 999, zone("UTC")), wall(1969, 12, 31, 23));
}

TEST(LocalTime, TomorrowStartsAtTheComingMidnight) {
  const struct {
    std::string_view zone;
    std::int64_t now;
    std::int64_t start;
  } cases[] = {
      {"Europe/Berlin", utc(2026, 10, 10, 12), utc(2026, 10, 10, 22)},
      // Just before midnight, and at midnight itself: the next one.
      {"Europe/Berlin", utc(2026, 10, 10, 21, 59), utc(2026, 10, 10, 22)},
      {"Europe/Berlin", utc(2026, 10, 10, 22), utc(2026, 10, 11, 22)},
      // The day clocks go back is 25 hours long.
      {"Europe/Berlin", utc(2026, 10, 24, 22), utc(2026, 10, 25, 23)},
      // Tomorrow's midnight is skipped: it starts at 01:00.
      {"America/Havana", utc(2026, 3, 7, 17), utc(2026, 3, 8, 5)},
      {"America/Santiago", utc(2026, 9, 5, 14), utc(2026, 9, 6, 4)},
      // Tomorrow's midnight happens twice: the first.
      {"America/Havana", utc(2026, 10, 31, 16), utc(2026, 11, 1, 4)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(next_local_day_start(c.now, zone(c.zone)), c.start) << c.zone << c.now;
}

TEST(LocalTime, TheComputersZoneComesFromTheEnvironment) {
  const char* old = ::getenv("TZ");
  const std::string kept = old ? old : "";
  ::setenv("TZ", "America/Havana", 1);
  EXPECT_EQ(Zone::computer().name(), "America/Havana");
  EXPECT_EQ(local_time_to_millis(wall(2026, 3, 8, 0)), utc(2026, 3, 8, 5));
  ::setenv("TZ", "Not/AZone", 1);
  EXPECT_TRUE(Zone::computer().name() == "UTC" || Zone::named(Zone::computer().name()));
  if (old)
    ::setenv("TZ", kept.c_str(), 1);
  else
    ::unsetenv("TZ");
  EXPECT_TRUE(next_local_day_start());
  EXPECT_FALSE(Zone::named("Europe/Nowhere"));
  EXPECT_FALSE(Zone::named("../../etc/passwd"));
}

}  // namespace
}  // namespace plovern_lib::schedule
