/*
 * Checks that saving the time zone sends nothing until the client holds both a token and a working
 * org, and then sends one request with the zone in its body. The three calls share one server, so
 * the request count runs on across them and their order matters.
 */
#include "desktop/state/time_zone.h"

#include <gtest/gtest.h>

#include "desktop/state/test_state.h"
#include "testing/cloud_server.h"

namespace plovern_lib {
namespace {

TEST(TimeZone, SendsOneSettingsChangeOnlyWhenSignedInToAnOrg) {
  plovern_testing::CloudServer server;
  // Answering 500 lets the single recorded request also show that a failure is not retried.
  server.on("PUT", "/v1/orgs/o1/me/settings", plovern_testing::Reply::json(500, "{}"));
  auto cloud = std::make_shared<CloudClient>(std::make_shared<cloud::CloudConnection>(server.url()), "d",
                                             std::make_unique<cloud::MemorySessionStore>());
  auto state = testing::make_test_state(cloud);
  ::setenv("TZ", "Europe/Paris", 1);
  state::save_time_zone(*state);  // signed out
  EXPECT_EQ(server.requests().size(), 0u);
  cloud->start_session(cloud::Saved{.token = "t1", .org = std::nullopt});
  state::save_time_zone(*state);  // no working organisation
  EXPECT_EQ(server.requests().size(), 0u);
  cloud->start_session(cloud::Saved{.token = "t1", .org = "o1"});
  state::save_time_zone(*state);  // refused: not tried again, nothing said
  auto sent = server.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"timeZone":"Europe/Paris"})");
  ::unsetenv("TZ");
}

}  // namespace
}  // namespace plovern_lib
