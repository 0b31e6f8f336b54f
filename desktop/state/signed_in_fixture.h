#pragma once

// A state signed in to org "o1" with token "tok-signed-in" against the stand-in cloud
// server; what the window is told is recorded.

#include "desktop/log/log.h"
#include "desktop/state/account_test_fixture.h"

namespace plovern_lib::testing {

class SignedInTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    keep_session(R"({"token":"tok-signed-in","org":"o1"})");
  }
  // The targets of the requests so far, as "METHOD target".
  std::vector<std::string> sent() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) out.push_back(r.method + " " + r.target);
    return out;
  }
  bool writer_woken() { return state->workers.writer->wake.take(); }
  // The entries of the data folder's log with this event, oldest first.
  std::vector<logs::Entry> logged(std::string_view event) const {
    std::vector<logs::Entry> out;
    if (auto all = logs::read_log_entries(folder.path() / "logs.jsonl"))
      for (auto& e : *all)
        if (e.event == event) out.push_back(e);
    return out;
  }
};

inline constexpr const char* signed_out = "You're signed out. Sign in again.";

// A member's visit counts as the server answers them, without engagements.
inline constexpr const char* member_visits_answer =
    R"({"plan":"premium","profiles":{"day":{"plovern":1,"own":2},"week":{"plovern":3,"own":4},)"
    R"("month":{"plovern":5,"own":6}},"limits":{"day":200,"week":1000,"month":null},)"
    R"("levels":{"day":"calm","week":"calm","month":"calm","worst":"calm"},"byKind":[],"days":[]})";

// The member's settings as the server answers a change of them.
inline constexpr const char* member_settings_answer =
    R"({"model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,"scheduling":true,)"
    R"("advanced":false,"timeZone":"Europe/Berlin","folders":[],)"
    R"("pace":{"pausedUntil":null,"minGapMinutes":10,"maxGapMinutes":20,"mostADay":null,"strikes":0}})";

// An activity of the page, answering proposal `proposal` (or none).
inline std::string activity_json(std::string_view id, std::string_view proposal = {}) {
  std::string out =
      R"({"id":")" + std::string(id) +
      R"(","leadId":"l1","leadUrl":"u","kind":"post","url":"v","media":{"images":[]},"tags":[],)"
      R"("createdAt":5)";
  if (!proposal.empty()) out += R"(,"proposalId":")" + std::string(proposal) + "\"";
  return out + "}";
}

}  // namespace plovern_lib::testing
