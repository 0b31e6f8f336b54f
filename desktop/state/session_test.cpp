/*
 * Walks one client through signed out, no org chosen, moving and ready, checking the sentence for
 * each; the steps build on each other, so their order matters.
 */
#include "desktop/state/session.h"

#include <gtest/gtest.h>

#include "desktop/state/test_state.h"

namespace plovern_lib {
namespace {

TEST(SessionChecks, SignedInMovingAndTheirSentences) {
  auto cloud = std::make_shared<CloudClient>(std::make_shared<cloud::CloudConnection>("http://127.0.0.1:1"),
                                             "d", nullptr);
  auto state = testing::make_test_state(cloud);
  EXPECT_FALSE(state::signed_in(*state));
  EXPECT_EQ(state::check_not_moving_to_cloud(*state).error(), "You're signed out. Sign in again.");
  // A token without an org counts as signed in, yet the check still refuses it.
  cloud->start_session({"t1", std::nullopt});
  EXPECT_TRUE(state::signed_in(*state));
  EXPECT_EQ(state::check_not_moving_to_cloud(*state).error(), "Choose the org you work in first.");
  // The org is still missing here, so this also shows that the moving sentence wins over the org
  // one.
  cloud->moving()->store(true);
  EXPECT_TRUE(state::moving_to_cloud(*state));
  EXPECT_EQ(state::check_not_moving_to_cloud(*state).error(),
            "Your data is moving to the cloud. Try again once it's done.");
  cloud->moving()->store(false);
  cloud->start_session({"t1", "o1"});
  auto session = state::check_not_moving_to_cloud(*state);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->org, "o1");
  EXPECT_EQ(session->token, "t1");
}

}  // namespace
}  // namespace plovern_lib
