// Calls whose client cancelled them or hung up after they sent a save under
// an edit key (a skill's upload), over the real local socket and the
// application's own host, gate and pool: the calls give back their places
// and threads at once while the client carries the saves on, each holding
// only its item's key; another session's call is answered while they are
// still held, and the next edit of one of those items is stored after its
// given-up save.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "desktop/mcp/socket_test_support.h"
#include "desktop/platform/local_socket.h"
#include "desktop/skills/test_skills.h"
#include "desktop/state/test_board.h"
#include "desktop/tasks/pool.h"
#include "testing/cloud_server.h"
#include "testing/eventually.h"

namespace plovern_lib::mcp {
namespace {

using namespace std::chrono_literals;
using plovern_testing::Reply;

constexpr std::size_t sessions = 20, calls_each = 4;
constexpr const char* held_org = "/v1/orgs/o1";

std::string skill_of(std::size_t session, std::size_t n) {
  return "skill" + std::to_string(session) + "x" + std::to_string(n);
}
// Each save creates a skill: an upload, whose own time limit (ten minutes)
// outlasts the test on the most loaded machine, where a JSON save's 20 s
// could end some of them on their own.
std::string save_call(int id, const std::string& skill, const std::string& instructions = "Do it.") {
  return testing::tool_call_line(
      id, "create_skill",
      R"({"name":")" + skill + R"(","description":"d","instructions":")" + instructions + R"("})");
}
const std::string skills_at = std::string(held_org) + "/skills";

// The application over a stand-in cloud that holds every skill's upload
// until the test lets them go, and answers the read of idea "fresh" at once.
struct HeldSavesApp : testing::SocketApp {
  HeldSavesApp() : SocketApp(4 * sessions * calls_each) {
    server.on("GET", skills_at, Reply::json(200, skills::testing::skills_json({})));
    auto held = Reply::json(200, skills::testing::skill_json("s1", "skill", "v1"));
    held.hold = true;
    server.on("POST", skills_at, held);
    server.on("GET", std::string(held_org) + "/ideas/fresh", Reply::json(200, testing::board::served_idea));
    listen();
  }
  // The held saves that reached the cloud.
  std::size_t saves() const { return server.count("POST", skills_at); }
  // Those of one skill, in the order they came.
  std::vector<std::string> saves_of(const std::string& skill) const {
    std::vector<std::string> out;
    for (const auto& r : server.requests())
      if (r.method == "POST" && r.path() == skills_at &&
          r.target.find("name=" + skill + "&") != std::string::npos)
        out.push_back(r.body);
    return out;
  }
  std::size_t carried() const { return state->cloud->connection().http().carried(); }
};

Json answer_to(platform::Fd& fd, const std::string& line) {
  EXPECT_TRUE(platform::send_all(fd.get(), line));
  const auto answer = testing::next_line(fd.get());
  if (!answer) return Json();
  return Json::parse(*answer)["result"];
}

TEST(AbandonedSaves, CallsLeftByTheirClientAfterTheirSaveHoldNoPlaceOnlyTheirKeys) {
  using testing::Leaving;
  for (Leaving leaving : testing::ways_of_leaving) {
    SCOPED_TRACE(testing::leaving_name(leaving));
    HeldSavesApp app;
    // Each session in turn sends its four saves, and once the client has
    // them all (sent, or past the first 64 waiting for room) cancels them or
    // hangs up.
    std::vector<platform::Fd> kept_open;
    for (std::size_t s = 0; s < sessions; ++s) {
      auto fd = app.connect();
      ASSERT_TRUE(fd);
      const std::size_t before = app.carried();
      for (std::size_t n = 0; n < calls_each; ++n)
        ASSERT_TRUE(platform::send_all(fd->get(), save_call(static_cast<int>(n) + 1, skill_of(s, n))));
      // Those there is room for have reached the cloud: one left before the
      // client's thread sent it would be dropped unsent.
      const std::size_t sent_so_far = std::min((s + 1) * calls_each, cloud::HttpClient::carried_at_once);
      ASSERT_TRUE(testing::eventually(
          [&] { return app.carried() == before + calls_each && app.saves() == sent_so_far; }, 120s))
          << "session " << s << ": " << app.carried() << " carried, " << before << " before, " << app.saves()
          << " sent";
      if (leaving == Leaving::cancelled) {
        for (std::size_t n = 0; n < calls_each; ++n)
          ASSERT_TRUE(platform::send_all(fd->get(), testing::cancel_line(static_cast<int>(n) + 1)));
        kept_open.push_back(std::move(*fd));
      }
      fd.reset();  // a hang-up
      // What it sent goes on; what waited for room is dropped unsent.
      ASSERT_TRUE(testing::eventually([&] { return app.carried() == sent_so_far; }))
          << "session " << s << ": " << app.carried() << " carried";
    }
    const std::size_t sent = std::min(sessions * calls_each, cloud::HttpClient::carried_at_once);
    EXPECT_EQ(app.saves(), sent);

    // Answered while every sent save is still held.
    auto fresh = app.connect();
    ASSERT_TRUE(fresh);
    const Json read = answer_to(*fresh, testing::tool_call_line(1, "get_idea", R"({"id":"fresh"})"));
    EXPECT_FALSE(read.value("isError", true)) << read.dump();
    EXPECT_EQ(app.saves(), sent);
    // The sent ones hold no thread of the pool (the client's one thread
    // carries them all).
    EXPECT_TRUE(testing::eventually([&] { return tasks::pool().working() == 0; })) << tasks::pool().working();

    // The next change of an item whose save was given up waits for that
    // save's end, then is sent.
    const std::string first = skill_of(0, 0);
    ASSERT_EQ(app.saves_of(first).size(), 1u);
    Json changed;
    std::thread changing([&] { changed = answer_to(*fresh, save_call(2, first, "Do it again.")); });
    EXPECT_TRUE(testing::eventually([&] { return app.state->edits.waiting() == 1; }));
    EXPECT_EQ(app.saves_of(first).size(), 1u) << "sent before the given-up save ended";
    app.server.release_held();
    changing.join();
    EXPECT_FALSE(changed.value("isError", true)) << changed.dump();
    EXPECT_EQ(app.saves_of(first).size(), 2u);
    EXPECT_TRUE(testing::eventually([&] { return app.carried() == 0; }, 60s)) << app.carried();
  }
}

}  // namespace
}  // namespace plovern_lib::mcp
