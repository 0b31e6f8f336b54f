#pragma once

// Cards, activities and the server's answers naming them, for the review
// tests; with a signed-in state against the stand-in server.

#include <string>
#include <string_view>
#include <vector>

#include "desktop/state/account_test_fixture.h"
#include "json/json.h"

namespace plovern_lib::testing::cards {

inline std::string activity_json(std::string_view id, std::string_view kind = "post") {
  return R"({"id":")" + std::string(id) + R"(","leadId":"l1","leadUrl":"https://in/l1","kind":")" +
         std::string(kind) + R"(","url":"https://p/1","media":{"images":[]},"tags":[],"createdAt":5})";
}
inline std::string card_json(std::string_view id, std::string_view kind = "post") {
  return R"({"activity":)" + activity_json(id, kind) + R"(,"schedules":[],"engagements":[],"responses":[]})";
}
// The flattened answer of a change of one activity.
inline std::string acted_json(std::string_view id, std::string_view kind = "post") {
  std::string activity = activity_json(id, kind);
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

// Signed in to the org "o.1" (sent as "o%2E1").
class SignedInTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    keep_session(R"({"token":"tok","org":"o.1"})");
  }
  cloud::OrgSession session() { return *cloud::require_org_session(cloud); }
};

}  // namespace plovern_lib::testing::cards
