// Calls whose client cancelled them or hung up after they sent a save under
// an edit key (a skill's upload), over the real local socket and the
// application's own host, gate and pool: the calls give back their places
// and threads at once while the client carries the saves on, each holding
// only its item's key; other sessions' calls, edits among them, are
// answered while they are still held, however many were given up, and the
// next edit of one of those items is stored after its given-up save.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "desktop/mcp/kept_item_test_support.h"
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
  // `held_at_most`: the uploads the cloud will hold at once. `ideas`: kept
  // by the cloud as it is sent them, each answered at once.
  explicit HeldSavesApp(std::size_t held_at_most = sessions * calls_each, std::vector<std::string> ideas = {})
      : SocketApp(held_at_most + 128) {
    server.on("GET", skills_at, Reply::json(200, skills::testing::skills_json({})));
    auto held = Reply::json(200, skills::testing::skill_json("s1", "skill", "v1"));
    held.hold = true;
    server.on("POST", skills_at, held);
    server.on("GET", std::string(held_org) + "/ideas/fresh", Reply::json(200, testing::board::served_idea));
    for (const auto& id : ideas) {
      Json idea = Json::parse(testing::board::served_idea);
      idea["id"] = id;
      idea["body"] = "one two";
      kept.push_back(std::make_unique<testing::KeptItem>(idea, testing::merged));
      kept.back()->serve(server, std::string(held_org) + "/ideas/" + id);
    }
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
  std::size_t kept_after_cut() const { return state->cloud->connection().http().kept_after_cut(); }
  std::vector<std::unique_ptr<testing::KeptItem>> kept;
};

// Sessions `first` to `first + count - 1` in turn each send their four
// saves, and once the cloud has them cancel them or hang up: each save goes
// on without its call, and past the bound of given-up saves the one given up
// is cut off, only its key kept. Cancelled sessions stay open in `kept_open`.
void give_up_saves(HeldSavesApp& app, std::size_t first, std::size_t count, testing::Leaving leaving,
                   std::vector<platform::Fd>& kept_open) {
  for (std::size_t s = first; s < first + count; ++s) {
    auto fd = app.connect();
    ASSERT_TRUE(fd);
    const std::size_t before = app.saves();
    for (std::size_t n = 0; n < calls_each; ++n)
      ASSERT_TRUE(platform::send_all(fd->get(), save_call(static_cast<int>(n) + 1, skill_of(s, n))));
    // A call left before the client sent its save would send none.
    ASSERT_TRUE(testing::eventually([&] { return app.saves() == before + calls_each; }, 120s))
        << "session " << s << ": " << app.saves() << " sent, " << before << " before";
    if (leaving == testing::Leaving::cancelled) {
      for (std::size_t n = 0; n < calls_each; ++n)
        ASSERT_TRUE(platform::send_all(fd->get(), testing::cancel_line(static_cast<int>(n) + 1)));
      kept_open.push_back(std::move(*fd));
    }
    fd.reset();  // a hang-up
    const std::size_t given_up = before + calls_each;
    const std::size_t going_on = std::min(given_up, cloud::HttpClient::carried_at_once);
    ASSERT_TRUE(testing::eventually([&] {
      return app.carried() == going_on && app.kept_after_cut() == given_up - going_on;
    })) << "session "
        << s << ": " << app.carried() << " carried, " << app.kept_after_cut() << " kept";
  }
}

// Sends `line` and reads its answer's result.
Json answer_to(platform::Fd& fd, const std::string& line) {
  EXPECT_TRUE(platform::send_all(fd.get(), line));
  const auto answer = testing::next_line(fd.get());
  if (!answer) return Json();
  return Json::parse(*answer)["result"];
}

std::string edit_call(int id, const std::string& idea) {
  return testing::tool_call_line(id, "edit_idea",
                                 R"({"id":")" + idea + R"(","edits":[{"old":"one","new":"ONE"}]})");
}

TEST(AbandonedSaves, CallsLeftByTheirClientAfterTheirSaveHoldNoPlaceOnlyTheirKeys) {
  using testing::Leaving;
  for (Leaving leaving : testing::ways_of_leaving) {
    SCOPED_TRACE(testing::leaving_name(leaving));
    HeldSavesApp app;
    std::vector<platform::Fd> kept_open;
    give_up_saves(app, 0, sessions, leaving, kept_open);
    if (HasFatalFailure()) return;
    const std::size_t sent = sessions * calls_each;
    EXPECT_EQ(app.saves(), sent);

    // Answered while every sent save is still held.
    auto fresh = app.connect();
    ASSERT_TRUE(fresh);
    const Json read = answer_to(*fresh, testing::tool_call_line(1, "get_idea", R"({"id":"fresh"})"));
    EXPECT_FALSE(read.value("isError", true)) << read.dump();
    EXPECT_EQ(app.saves(), sent);
    // The given-up ones hold no thread of the pool (the client's one thread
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

// Fresh sessions' edits, answered at once by the cloud, are answered while
// 64 given-up uploads are held, and so is a further session's read: they
// neither wait behind them nor keep the calls' places meanwhile.
TEST(AbandonedSaves, FreshEditsAreAnsweredWhileGivenUpUploadsAreHeld) {
  constexpr std::size_t editors = 16;
  std::vector<std::string> ideas;
  for (std::size_t i = 0; i < editors; ++i) ideas.push_back("e" + std::to_string(i));
  HeldSavesApp app(cloud::HttpClient::carried_at_once, ideas);
  std::vector<platform::Fd> kept_open;
  give_up_saves(app, 0, cloud::HttpClient::carried_at_once / calls_each, testing::Leaving::cancelled,
                kept_open);
  if (HasFatalFailure()) return;

  std::vector<platform::Fd> sessions_editing;
  for (const auto& idea : ideas) {
    auto fd = app.connect();
    ASSERT_TRUE(fd);
    ASSERT_TRUE(platform::send_all(fd->get(), edit_call(1, idea)));
    sessions_editing.push_back(std::move(*fd));
  }
  // Each edit's save reaches the cloud while the uploads are held (a bound,
  // not a time: one behind them would wait ten minutes).
  ASSERT_TRUE(testing::eventually([&] {
    std::size_t saved = 0;
    for (const auto& idea : app.kept) saved += idea->seen().size() == 3;  // GET, PUT, saved
    return saved == editors;
  })) << "the edits wait behind the given-up uploads";
  for (std::size_t i = 0; i < editors; ++i) {
    const auto line = testing::next_line(sessions_editing[i].get());
    ASSERT_TRUE(line) << ideas[i];
    EXPECT_FALSE(Json::parse(*line)["result"].value("isError", true)) << *line;
    EXPECT_EQ(app.kept[i]->now()["body"], "ONE two") << ideas[i];
  }
  auto reader = app.connect();
  ASSERT_TRUE(reader);
  const Json read = answer_to(*reader, testing::tool_call_line(1, "get_idea", R"({"id":"fresh"})"));
  EXPECT_FALSE(read.value("isError", true)) << read.dump();
  // All of that while the given-up uploads are still held.
  EXPECT_EQ(app.saves(), cloud::HttpClient::carried_at_once);
  EXPECT_EQ(app.carried(), cloud::HttpClient::carried_at_once);

  app.server.release_held();
  EXPECT_TRUE(testing::eventually([&] { return app.carried() == 0; }, 60s)) << app.carried();
  EXPECT_EQ(app.saves(), cloud::HttpClient::carried_at_once);
}

// Far more given-up uploads than the bound: past it each one given up is cut
// off (its connection gone, its key kept), and fresh edits of other ideas
// are answered while all of them are held. Every save given up was sent
// once, and nothing more lands once the cloud lets them go.
TEST(AbandonedSaves, PastTheBoundGivenUpUploadsAreCutOffAndFreshEditsAnswered) {
  constexpr std::size_t many = 104;
  HeldSavesApp app(many * calls_each, {"a", "b"});
  std::vector<platform::Fd> kept_open;
  give_up_saves(app, 0, many / 2, testing::Leaving::cancelled, kept_open);
  if (HasFatalFailure()) return;
  give_up_saves(app, many / 2, many - many / 2, testing::Leaving::hung_up, kept_open);
  if (HasFatalFailure()) return;
  EXPECT_EQ(app.saves(), many * calls_each);

  auto fresh = app.connect();
  ASSERT_TRUE(fresh);
  const Json edited = answer_to(*fresh, edit_call(1, "a"));
  EXPECT_FALSE(edited.value("isError", true)) << edited.dump();
  const Json updated =
      answer_to(*fresh, testing::tool_call_line(2, "update_idea", R"({"id":"b","refIds":["r2"]})"));
  EXPECT_FALSE(updated.value("isError", true)) << updated.dump();
  EXPECT_EQ(app.kept[0]->now()["body"], "ONE two");
  EXPECT_EQ(app.kept[1]->now()["refIds"], Json::array({"r2"}));
  // While every given-up upload is held: those past the bound kept only
  // as their keys.
  EXPECT_EQ(app.carried(), cloud::HttpClient::carried_at_once);
  EXPECT_EQ(app.kept_after_cut(), many * calls_each - cloud::HttpClient::carried_at_once);
  EXPECT_EQ(app.saves(), many * calls_each);

  app.server.release_held();
  EXPECT_TRUE(testing::eventually([&] { return app.carried() == 0; }, 60s)) << app.carried();
  EXPECT_EQ(app.saves(), many * calls_each);
  for (std::size_t s = 0; s < many; ++s)
    for (std::size_t n = 0; n < calls_each; ++n) EXPECT_EQ(app.saves_of(skill_of(s, n)).size(), 1u) << s << n;
}

}  // namespace
}  // namespace plovern_lib::mcp
