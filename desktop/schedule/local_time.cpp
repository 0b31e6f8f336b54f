#include "desktop/schedule/local_time.h"

#include <date/tz.h>

#include <exception>

#include "desktop/platform/time_zone.h"
#include "desktop/result.h"

namespace plovern_lib::schedule {

namespace {

using namespace std::chrono;

constexpr std::string_view no_tomorrow = "no tomorrow to snooze until";

// The instant, when the local time has one or two in the zone.
std::optional<sys_seconds> place(const date::local_seconds& local, const date::time_zone& zone) {
  const date::local_info info = zone.get_info(local);
  switch (info.result) {
    case date::local_info::unique:
    case date::local_info::ambiguous:
      // `first` is the period in force before the change, so its instant is
      // the earlier of the two.
      return sys_seconds{local.time_since_epoch() - info.first.offset};
    case date::local_info::nonexistent:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Zone> Zone::named(std::string_view name) {
  try {
    return Zone(date::locate_zone(name));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

Zone Zone::computer() {
  if (auto name = platform::system_time_zone())
    if (auto zone = named(*name)) return *zone;
  return *named("UTC");
}

std::string_view Zone::name() const {
  return zone_->name();
}

std::optional<std::int64_t> local_time_to_millis(const LocalDateTime& local, const Zone& zone) {
  if (!local.date.ok() || local.time < seconds{0} || local.time >= days{1}) return std::nullopt;
  const date::local_seconds wall{sys_days{local.date}.time_since_epoch() + local.time};
  auto instant = place(wall, zone.get());
  if (!instant) instant = place(wall + hours{1}, zone.get());
  if (!instant) return std::nullopt;
  return duration_cast<milliseconds>(instant->time_since_epoch()).count();
}

std::optional<std::int64_t> local_time_to_millis(const LocalDateTime& local) {
  return local_time_to_millis(local, Zone::computer());
}

LocalDateTime local_date_time(std::int64_t unix_ms, const Zone& zone) {
  const sys_seconds instant = floor<seconds>(sys_time<milliseconds>{milliseconds{unix_ms}});
  const auto wall = zone.get().to_local(instant);
  const auto day = floor<days>(wall);
  return {year_month_day{sys_days{day.time_since_epoch()}}, wall - day};
}

Result<std::int64_t> next_local_day_start(std::int64_t now_ms, const Zone& zone) {
  try {
    const LocalDateTime now = local_date_time(now_ms, zone);
    const year_month_day tomorrow{sys_days{now.date} + days{1}};
    if (!tomorrow.ok()) return std::unexpected(std::string(no_tomorrow));
    if (auto start = local_time_to_millis({tomorrow, seconds{0}}, zone)) return *start;
  } catch (const std::exception&) {
    // An instant outside what the zone's rules can place.
  }
  return std::unexpected(std::string(no_tomorrow));
}

Result<std::int64_t> next_local_day_start() {
  const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return next_local_day_start(now, Zone::computer());
}

}  // namespace plovern_lib::schedule
