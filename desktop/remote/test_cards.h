#pragma once

// Cards, activities and the server's answers naming them, for the review
// tests; with a signed-in state against the stand-in server.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/state/account_test_fixture.h"
#include "json/json.h"

namespace plovern_lib::testing::cards {

inline std::string card_activity_json(std::string_view id, std::string_view kind = "post") {
  return R"({"id":")" + std::string(id) + R"(","leadId":"l1","leadUrl":"https://in/l1","kind":")" +
         std::string(kind) + R"(","url":"https://p/1","media":{"images":[]},"tags":[],"createdAt":5})";
}
inline std::string card_json(std::string_view id, std::string_view kind = "post") {
  return R"({"activity":)" + card_activity_json(id, kind) + R"(,"schedules":[],"engagements":[],"responses":[]})";
}
// The flattened answer of a change of one activity.
inline std::string acted_json(std::string_view id, std::string_view kind = "post") {
  std::string activity = card_activity_json(id, kind);
  activity.pop_back();
  return activity + R"(,"proposal":null,"schedules":[],"engagements":[],"responses":[]})";
}
inline std::string cards_json(const std::vector<std::string>& ids) {
  std::string out = R"({"cards":[)";
  for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + card_json(ids[i]);
  return out + "]}";
}
// The ids a card request asked for.
inline std::vector<std::string> asked(const plovern_testing::Recorded& r) {
  return plovern_core::json::Json::parse(r.body).at("ids").get<std::vector<std::string>>();
}

// Unix milliseconds of a UTC date and time.
inline std::int64_t utc(int y, unsigned m, unsigned d, int h, int min = 0) {
  using namespace std::chrono;
  const auto at = sys_days{year_month_day{year{y}, month{m}, day{d}}} + hours{h} + minutes{min};
  return duration_cast<milliseconds>(at.time_since_epoch()).count();
}

// A snooze made at `now` in `zone`, and the local midnight it asks for.
struct SnoozeCase {
  const char* zone;
  std::int64_t now;
  std::int64_t until;
};
inline std::vector<SnoozeCase> snooze_cases() {
  return {
      {"Europe/Berlin", utc(2026, 6, 10, 21, 59), utc(2026, 6, 10, 22)},  // 23:59 -> a minute later
      {"Europe/Berlin", utc(2026, 6, 10, 22), utc(2026, 6, 11, 22)},      // 00:00 -> a day later
      {"Europe/Berlin", utc(2026, 3, 28, 12), utc(2026, 3, 28, 23)},      // the night clocks go forward
      {"Europe/Berlin", utc(2026, 10, 24, 12), utc(2026, 10, 24, 22)},    // the night clocks go back
      {"America/Havana", utc(2026, 3, 7, 17), utc(2026, 3, 8, 5)},        // midnight skipped: 01:00
      {"America/Havana", utc(2026, 11, 1, 0), utc(2026, 11, 1, 4)},       // midnight twice: the first
      {"America/Santiago", utc(2026, 9, 5, 16), utc(2026, 9, 6, 4)},      // midnight skipped: 01:00
      {"America/Santiago", utc(2026, 4, 5, 3, 30), utc(2026, 4, 5, 4)},   // in the repeated hour
  };
}

// Where the dotted org's calls go: "o.1" is sent as "o%2E1".
inline constexpr const char* dotted_org = "/v1/orgs/o%2E1";

// Signed in to the org "o.1", whose id a path must escape.
class DottedOrgTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    keep_session(R"({"token":"tok","org":"o.1"})");
  }
  cloud::OrgSession session() { return *cloud::require_org_session(cloud); }
};

}  // namespace plovern_lib::testing::cards
