#pragma once

// A state signed in to org "o1" with token "tok" against the stand-in cloud
// server; what the window is told is recorded.

#include "desktop/state/account_test_fixture.h"

namespace plovern_lib::testing {

class SignedInTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    keep_session(R"({"token":"tok","org":"o1"})");
  }
  // The targets of the requests so far, as "METHOD target".
  std::vector<std::string> sent() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) out.push_back(r.method + " " + r.target);
    return out;
  }
  bool writer_woken() { return state->workers.writer->wake.take(); }
};

inline constexpr const char* signed_out = "You're signed out. Sign in again.";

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
