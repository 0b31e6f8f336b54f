// Calls whose client cancelled them or hung up take their cloud reads with
// them, over the real local socket and the application's own host and pool:
// with 64 such reads held by the stand-in cloud, as many as the pool has
// threads, another session's call is answered while they are still held,
// and the stand-in sees their connections closed.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "desktop/mcp/socket_test_support.h"
#include "desktop/platform/local_socket.h"
#include "desktop/tasks/pool.h"
#include "testing/cloud_server.h"
#include "testing/eventually.h"

namespace plovern_lib::mcp {
namespace {

using namespace std::chrono_literals;
using plovern_testing::Reply;

// As many reads as the application's pool has threads.
constexpr std::size_t abandoned = tasks::Pool::default_cap;

std::string item_path(const std::string& activity) {
  return "/v1/orgs/o1/activities/" + activity + "/raw";
}

std::string item_call(int id, const std::string& activity) {
  return testing::tool_call_line(id, "get_activity_item", R"({"activityId":")" + activity + "\"}");
}

// The connections to 127.0.0.1:`port` whose peer has closed them while this
// end stays open (CLOSE_WAIT), as the system counts them.
std::size_t closed_by_peer(int port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  std::size_t n = 0;
  while (std::getline(table, line)) {
    unsigned local_port = 0, state = 0;
    char local[64], remote[64];
    if (std::sscanf(line.c_str(), " %*d: %63[0-9A-Fa-f:] %63[0-9A-Fa-f:] %x", local, remote, &state) != 3)
      continue;
    const std::string at(local);
    local_port = static_cast<unsigned>(std::stoul(at.substr(at.find(':') + 1), nullptr, 16));
    if (local_port == static_cast<unsigned>(port) && state == 0x08) ++n;
  }
  return n;
}

// The application over a stand-in cloud that holds the reads of activities
// "held0" to "held63" until it goes, and answers that of "fresh" at once.
struct HeldReadsApp : testing::SocketApp {
  HeldReadsApp() : SocketApp(3 * abandoned) {
    auto held = Reply::json(200, R"({"text":"held"})");
    held.hold = true;
    for (std::size_t i = 0; i < abandoned; ++i) server.on("GET", item_path(held_activity(i)), held);
    server.on("GET", item_path("fresh"), Reply::json(200, R"({"text":"fresh"})"));
    listen();
  }
  static std::string held_activity(std::size_t i) { return "held" + std::to_string(i); }
  // The held reads sent so far, repeats included.
  std::size_t held_requests() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < abandoned; ++i) n += server.count("GET", item_path(held_activity(i)));
    return n;
  }
};

TEST(AbandonedReads, CallsCancelledOrLeftByTheirClientLeaveNoReadOnThePool) {
  using testing::Leaving;
  for (Leaving leaving : testing::ways_of_leaving) {
    SCOPED_TRACE(testing::leaving_name(leaving));
    HeldReadsApp app;
    // One session cancels each call once its read is held; or each call has
    // a session of its own, which hangs up then.
    std::optional<platform::Fd> cancelling;
    if (leaving == Leaving::cancelled) {
      ASSERT_TRUE(cancelling = app.connect());
    }
    for (std::size_t i = 0; i < abandoned; ++i) {
      std::optional<platform::Fd> own;
      if (leaving == Leaving::hung_up) {
        ASSERT_TRUE(own = app.connect());
      }
      const int fd = own ? own->get() : cancelling->get();
      const int id = static_cast<int>(i) + 1;
      ASSERT_TRUE(platform::send_all(fd, item_call(id, HeldReadsApp::held_activity(i))));
      ASSERT_TRUE(testing::eventually([&] { return app.held_requests() == i + 1; }, 120s)) << i;
      if (leaving == Leaving::cancelled) {
        ASSERT_TRUE(platform::send_all(fd, testing::cancel_line(id)));
      }
    }
    // Answered while every abandoned read is still held and none has been
    // repeated past its time limit, as a read left on the pool would be
    // before its thread came free.
    auto fresh = app.connect();
    ASSERT_TRUE(fresh);
    ASSERT_TRUE(platform::send_all(fresh->get(), item_call(1, "fresh")));
    const auto answer = testing::next_line(fresh->get());
    ASSERT_TRUE(answer);
    const Json result = Json::parse(*answer)["result"];
    EXPECT_FALSE(result.value("isError", false)) << *answer;
    EXPECT_NE(result.dump().find("fresh"), std::string::npos) << *answer;
    EXPECT_EQ(app.held_requests(), abandoned);
    // Their transfers were stopped, not left to time out.
    EXPECT_TRUE(testing::eventually([&] { return closed_by_peer(app.server.port()) >= abandoned; }, 120s))
        << closed_by_peer(app.server.port());
    EXPECT_EQ(app.held_requests(), abandoned);
  }
}

}  // namespace
}  // namespace plovern_lib::mcp
