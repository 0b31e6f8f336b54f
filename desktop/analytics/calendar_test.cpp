// The local calendar across zones: day keys, weeks, months, `since`,
// `offset`, the local day of an instant and runs of periods.
#include "desktop/analytics/calendar.h"

#include <gtest/gtest.h>

#include "desktop/remote/test_cards.h"

namespace plovern_lib::analytics {
namespace {

using namespace std::chrono;
using testing::cards::utc;

Date ymd(int y, unsigned m, unsigned d) {
  return Date{year{y} / month{m} / day{d}};
}

// EXPECT_TRUE records an unknown zone and goes on, so UTC stands in to keep the test running.
// value_or evaluates its argument even when the zone was found, so UTC must be known too.
Calendar calendar_in(const char* zone, std::int64_t now) {
  auto named = schedule::Zone::named(zone);
  EXPECT_TRUE(named) << zone;
  return Calendar(named.value_or(*schedule::Zone::named("UTC")), now);
}

// Rows with a date are checked both ways; the others only have to be refused. 2000-02-29 is real
// because 2000 divides by 400, while 1900 divides by 100 but not 400. "+026-01-05" has ten
// characters and its dashes in place, so it takes the digit check to refuse it.
TEST(AnalyticsCalendar, DayKeysAndTheirReading) {
  struct Row {
    const char* text;
    std::optional<Date> date;
  };
  const std::vector<Row> rows = {
      {"2026-10-21", ymd(2026, 10, 21)},
      {"2028-02-29", ymd(2028, 2, 29)},
      {"2000-02-29", ymd(2000, 2, 29)},
      {"1969-12-31", ymd(1969, 12, 31)},
      {"0000-01-01", first_date},
      {"9999-12-31", last_date},
      {"2026-02-29", std::nullopt},
      {"1900-02-29", std::nullopt},
      {"2026-02-30", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-00-10", std::nullopt},
      {"2026-01-00", std::nullopt},
      {"", std::nullopt},
      {"yesterday", std::nullopt},
      {"2026-1-05", std::nullopt},
      {"2026-01-05 ", std::nullopt},
      {"+026-01-05", std::nullopt},
      {"2026/01/05", std::nullopt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(read_day_key(row.text), row.date) << row.text;
    if (row.date) {
      EXPECT_EQ(day_key(*row.date), row.text);
    }
  }
  // Years below 1000 keep their leading zeros, which hold the key at ten characters.
  EXPECT_EQ(day_key(ymd(7, 3, 4)), "0007-03-04");
}

// The step is taken from start, not from date: a week stepped from Friday 2027-01-01 would land on
// another Friday instead of Sunday 2027-01-03.
TEST(AnalyticsCalendar, PeriodStartsAndSteps) {
  struct Row {
    PeriodKind kind;
    Date date, start, next;
  };
  const std::vector<Row> rows = {
      {PeriodKind::day, ymd(2026, 12, 31), ymd(2026, 12, 31), ymd(2027, 1, 1)},
      {PeriodKind::week, ymd(2027, 1, 1), ymd(2026, 12, 27),
       ymd(2027, 1, 3)},  // a Friday across the year end
      {PeriodKind::week, ymd(2026, 10, 11), ymd(2026, 10, 11),
       ymd(2026, 10, 18)},  // a Sunday starts its week
      {PeriodKind::week, ymd(2026, 10, 17), ymd(2026, 10, 11),
       ymd(2026, 10, 18)},  // a Saturday goes back six
      {PeriodKind::week, ymd(2026, 10, 12), ymd(2026, 10, 11), ymd(2026, 10, 18)},  // a Monday goes back one
      {PeriodKind::week, ymd(1970, 1, 1), ymd(1969, 12, 28), ymd(1970, 1, 4)},
      {PeriodKind::month, ymd(2026, 12, 31), ymd(2026, 12, 1), ymd(2027, 1, 1)},
      {PeriodKind::month, ymd(2028, 2, 29), ymd(2028, 2, 1), ymd(2028, 3, 1)},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(period_start(row.kind, row.date), row.start) << day_key(row.date);
    EXPECT_EQ(next_period(row.kind, row.start), row.next) << day_key(row.date);
  }
}

// Covers both ways a run comes out empty: a first date in a later period than today's, and a keep
// of 0. 2026-10-30 lies after today yet gives one month, because period starts are compared and
// both dates start at 2026-10-01.
TEST(AnalyticsCalendar, PeriodRuns) {
  const Date today = ymd(2026, 10, 21);  // a Wednesday
  struct Row {
    const char* name;
    PeriodKind kind;
    Date first;
    std::size_t keep;
    std::vector<Date> run;
  };
  const std::vector<Row> rows = {
      {"today's period alone", PeriodKind::day, today, 30, {today}},
      {"a first date in today's week", PeriodKind::week, ymd(2026, 10, 18), 12, {ymd(2026, 10, 18)}},
      {"after today's period", PeriodKind::day, ymd(2026, 10, 22), 30, {}},
      {"after today's week", PeriodKind::week, ymd(2026, 10, 25), 12, {}},
      {"later in today's month", PeriodKind::month, ymd(2026, 10, 30), 12, {ymd(2026, 10, 1)}},
      {"nothing kept", PeriodKind::day, ymd(2026, 10, 1), 0, {}},
      {"three days", PeriodKind::day, ymd(2026, 10, 19), 30, {ymd(2026, 10, 19), ymd(2026, 10, 20), today}},
      {"months across a year end",
       PeriodKind::month,
       ymd(2025, 11, 15),
       12,
       {ymd(2025, 11, 1), ymd(2025, 12, 1), ymd(2026, 1, 1), ymd(2026, 2, 1), ymd(2026, 3, 1),
        ymd(2026, 4, 1), ymd(2026, 5, 1), ymd(2026, 6, 1), ymd(2026, 7, 1), ymd(2026, 8, 1), ymd(2026, 9, 1),
        ymd(2026, 10, 1)}},
      {"the last two months of many",
       PeriodKind::month,
       ymd(1, 1, 1),
       2,
       {ymd(2026, 9, 1), ymd(2026, 10, 1)}},
      {"the last two weeks of a century",
       PeriodKind::week,
       first_date,
       2,
       {ymd(2026, 10, 11), ymd(2026, 10, 18)}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(period_run(row.kind, row.first, today, row.keep), row.run) << row.name;

  // From 39 days back through today makes 40 days, so a keep of 30 drops the ten oldest. The size
  // is asserted first because front() and back() on an empty vector are undefined.
  const auto forty = period_run(PeriodKind::day, today - days{39}, today, 30);
  ASSERT_EQ(forty.size(), 30u);
  EXPECT_EQ(forty.front(), today - days{29});
  EXPECT_EQ(forty.back(), today);
}

// Etc zone names carry the opposite sign: Etc/GMT-1 is an hour east of UTC. Rows one minute or one
// millisecond apart stand on either side of a local midnight. -86'400'001 ms must floor to second
// -86'401, on 1969-12-30; truncation would give -86'400 and the 31st.
TEST(AnalyticsCalendar, LocalDaysAcrossZones) {
  struct Row {
    const char* zone;
    std::int64_t at;
    std::optional<Date> day;
  };
  const std::vector<Row> rows = {
      {"UTC", utc(2026, 3, 1, 23, 30), ymd(2026, 3, 1)},
      {"Etc/GMT-1", utc(2026, 3, 1, 23, 30), ymd(2026, 3, 2)},  // UTC+01:00
      {"Etc/GMT+5", utc(2026, 3, 1, 23, 30), ymd(2026, 3, 1)},  // UTC-05:00
      {"Etc/GMT+5", utc(2026, 3, 2, 4, 59), ymd(2026, 3, 1)},
      {"Etc/GMT+5", utc(2026, 3, 2, 5, 0), ymd(2026, 3, 2)},
      {"Asia/Kolkata", utc(2026, 3, 1, 18, 29), ymd(2026, 3, 1)},
      {"Asia/Kolkata", utc(2026, 3, 1, 18, 30), ymd(2026, 3, 2)},
      {"America/St_Johns", utc(2026, 1, 10, 3, 29), ymd(2026, 1, 9)},  // -03:30 in winter
      {"America/St_Johns", utc(2026, 1, 10, 3, 30), ymd(2026, 1, 10)},
      {"UTC", -1, ymd(1969, 12, 31)},
      {"UTC", -86'400'000, ymd(1969, 12, 31)},
      {"UTC", -86'400'001, ymd(1969, 12, 30)},
      {"Etc/GMT-1", -3'600'000, ymd(1970, 1, 1)},
      {"Etc/GMT-1", -3'600'001, ymd(1969, 12, 31)},
      {"UTC", utc(1950, 7, 4, 12), ymd(1950, 7, 4)},
      // Berlin at 23:30 local: summer is UTC+2, winter UTC+1, whenever asked.
      {"Europe/Berlin", utc(2026, 7, 1, 21, 30), ymd(2026, 7, 1)},
      {"Europe/Berlin", utc(2026, 7, 1, 22, 30), ymd(2026, 7, 2)},
      {"Europe/Berlin", utc(2026, 1, 1, 22, 30), ymd(2026, 1, 1)},
      {"UTC", utc(9999, 12, 31, 23, 59), last_date},
      {"Etc/GMT-1", utc(9999, 12, 31, 23, 30), std::nullopt},  // the next day is past the calendar
      {"UTC", std::numeric_limits<std::int64_t>::max(), std::nullopt},
      {"UTC", std::numeric_limits<std::int64_t>::min(), std::nullopt},
  };
  // Building the calendar works out today in January and so leaves the winter offset cached.
  // Berlin's July rows fall outside that span and must fetch their own: with the winter offset,
  // 22:30 UTC would read 23:30 on July 1 instead of 00:30 on July 2.
  for (const auto& row : rows) {
    // Read in winter: the instant's own offset still decides.
    const Calendar calendar = calendar_in(row.zone, utc(2026, 1, 15, 12));
    EXPECT_EQ(calendar.local_day_of(row.at), row.day) << row.zone << " " << row.at;
  }
}

// The other columns follow from now, a UTC instant. For Etc/GMT+5, 03:00 UTC on the 21st is 22:00
// on the 20th, so today is the 20th and began at 05:00 UTC. Santiago's day begins at 01:00 local,
// UTC-3, hence 04:00 UTC.
TEST(AnalyticsCalendar, TodayOffsetAndSince) {
  struct Row {
    const char* zone;
    std::int64_t now;
    Date today;
    std::int64_t offset;
    std::int64_t since_today;
  };
  const std::vector<Row> rows = {
      {"UTC", utc(2026, 10, 21, 23, 59), ymd(2026, 10, 21), 0, utc(2026, 10, 21, 0)},
      {"Etc/GMT-1", utc(2026, 10, 21, 23, 0), ymd(2026, 10, 22), 60, utc(2026, 10, 21, 23)},
      {"Etc/GMT+5", utc(2026, 10, 21, 3, 0), ymd(2026, 10, 20), -300, utc(2026, 10, 20, 5)},
      {"Asia/Kolkata", utc(2026, 10, 21, 12), ymd(2026, 10, 21), 330, utc(2026, 10, 20, 18, 30)},
      {"America/St_Johns", utc(2026, 1, 21, 12), ymd(2026, 1, 21), -210, utc(2026, 1, 21, 3, 30)},
      {"Europe/Berlin", utc(2026, 7, 1, 12), ymd(2026, 7, 1), 120, utc(2026, 6, 30, 22)},
      // Santiago's clocks skip from 00:00 to 01:00 on 2026-09-06.
      {"America/Santiago", utc(2026, 9, 6, 12), ymd(2026, 9, 6), -180, utc(2026, 9, 6, 4)},
  };
  for (const auto& row : rows) {
    const Calendar calendar = calendar_in(row.zone, row.now);
    EXPECT_EQ(calendar.today(), row.today) << row.zone;
    EXPECT_EQ(calendar.utc_offset_minutes(), row.offset) << row.zone;
    EXPECT_EQ(calendar.since_of(calendar.today()), row.since_today) << row.zone;
  }
  const Calendar utc_calendar = calendar_in("UTC", utc(2026, 10, 21, 12));
  EXPECT_EQ(utc_calendar.since_of(ymd(1969, 12, 31)), 0);  // never below 0
  EXPECT_EQ(utc_calendar.since_of(ymd(1970, 1, 1)), 0);
  EXPECT_EQ(utc_calendar.since_of(ymd(1970, 1, 2)), 86'400'000);
}

TEST(AnalyticsCalendar, SpansAcrossADaylightSavingChange) {
  // Berlin moves to summer time on Sunday 2026-03-29: that week's midnights
  // lie 24 hours apart except across the change.
  const Calendar calendar = calendar_in("Europe/Berlin", utc(2026, 4, 1, 12));
  // The midnight of the 29th is still at UTC+1 and the next one at UTC+2, so the two lie 23 hours
  // apart.
  EXPECT_EQ(calendar.since_of(ymd(2026, 3, 29)), utc(2026, 3, 28, 23));
  EXPECT_EQ(calendar.since_of(ymd(2026, 3, 30)), utc(2026, 3, 29, 22));
  // Calendar days are counted, not 24-hour spans, so the short day does not move the start: April
  // 1 minus 6 is March 26.
  EXPECT_EQ(calendar.days_back_start(7), ymd(2026, 3, 26));
  EXPECT_EQ(calendar.local_day_of(utc(2026, 3, 28, 23, 30)), ymd(2026, 3, 29));
  EXPECT_EQ(calendar.local_day_of(utc(2026, 3, 29, 21, 59)), ymd(2026, 3, 29));
  // 22:00 UTC is midnight at UTC+2; the offset from before the change would still say 23:00 on the
  // 29th.
  EXPECT_EQ(calendar.local_day_of(utc(2026, 3, 29, 22, 0)), ymd(2026, 3, 30));
}

// The count includes today, so 30 days start 29 back, on 2026-09-22. 800'000 days is about 2'190
// years, which from 2026 passes year 0.
TEST(AnalyticsCalendar, DaysBackStart) {
  const Calendar calendar = calendar_in("UTC", utc(2026, 10, 21, 12));
  const Date today = ymd(2026, 10, 21);
  EXPECT_EQ(calendar.days_back_start(0), today);
  EXPECT_EQ(calendar.days_back_start(1), today);
  EXPECT_EQ(calendar.days_back_start(30), ymd(2026, 9, 22));
  EXPECT_EQ(calendar.days_back_start(365), ymd(2025, 10, 22));
  // Further back than the calendar reaches, or 2^31 days and more: today.
  EXPECT_EQ(calendar.days_back_start(800'000), today);
  EXPECT_EQ(calendar.days_back_start(std::numeric_limits<std::uint32_t>::max()), today);
  // Both ends are included, so equal dates give one day, and a first date past the last gives
  // none.
  EXPECT_EQ(dates_through(today, today), std::vector<Date>{today});
  EXPECT_TRUE(dates_through(today + days{1}, today).empty());
}

}  // namespace
}  // namespace plovern_lib::analytics
