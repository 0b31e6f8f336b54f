#pragma once

// The fixture of the cloud client's tests: a stand-in server, a connection
// to it with its log caught, and a client holding a session.

#include <gtest/gtest.h>

#include <memory>

#include "desktop/cloud/client.h"
#include "testing/cloud_server.h"
#include "testing/log_lines.h"

namespace plovern_lib::cloud {

// A small record for answers.
struct Thing {
  std::string id;
  std::int64_t n = 0;
  bool operator==(const Thing&) const = default;
};

}  // namespace plovern_lib::cloud

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::cloud::Thing> = record<plovern_lib::cloud::Thing>(
    "plovern_lib::cloud::Thing", json::open, "A thing.",
    field("id", &plovern_lib::cloud::Thing::id, json::required, "Its id."),
    field("n", &plovern_lib::cloud::Thing::n, json::defaulted, "A number."));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::cloud::Thing);
}  // namespace plovern_core::json

namespace plovern_lib::cloud {

inline constexpr const char* test_token = "tok-SECRET-123";

class CloudTest : public ::testing::Test {
 protected:
  CloudTest() {
    auto s = std::make_unique<MemorySessionStore>();
    s->keep(Saved{test_token, "org 1"});
    store = s.get();
    client = std::make_shared<CloudClient>(conn, "desk", std::move(s));
  }

  OrgSession session() { return *require_org_session(client); }
  std::vector<plovern_testing::Recorded> requests() const { return server.requests(); }

  plovern_testing::CloudServer server;
  plovern_testing::LogLines log;
  std::shared_ptr<CloudConnection> conn = std::make_shared<CloudConnection>(server.url(), log.hook());
  MemorySessionStore* store = nullptr;
  std::shared_ptr<CloudClient> client;
};

}  // namespace plovern_lib::cloud
