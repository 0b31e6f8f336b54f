/*
 * Checks the exit step by calling on_exit_event on an App built over a headless shell, with just
 * the managed parts a case needs. A part that is not managed makes its share of the exit a no-op,
 * so a case chooses what runs by what it puts in app.managed. The later cases share a fixture that
 * imitates a monitor run in progress: a held run lock, a marker naming r1 and a signed-in cloud
 * client. What the exit did is then read from the marker file and from the requests the server
 * got.
 */
#include "desktop/app/run_events.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "desktop/mcp/server.h"
#include "desktop/mcp/test_host.h"
#include "desktop/monitor/leftover_run.h"
#include "desktop/platform/local_socket.h"
#include "desktop/shell/headless_shell.h"
#include "desktop/tasks/keyed_gate.h"
#include "testing/cloud_server.h"
#include "testing/eventually.h"
#include "testing/test_folder.h"

namespace plovern_lib {
namespace {

TEST(RunEvents, RunMarkerIsTrimmedOrNothing) {
  testing::TestFolder folder;
  auto path = folder.path() / "run";
  EXPECT_FALSE(monitor::read_run_marker(path));
  struct Case {
    std::string text;
    std::optional<std::string> want;
  };
  // Trimming follows Unicode white space, not just ASCII: the last case is wrapped in a no-break
  // space and an em space and still gives r3. White space alone, an empty file and bytes that are
  // not UTF-8 give none, as the missing file above does.
  const Case cases[] = {{"run-1", "run-1"}, {"  run-2\n", "run-2"},     {"\r\n\t", std::nullopt},
                        {"", std::nullopt}, {"\xff\xfe", std::nullopt}, {"\u00a0r3\u2003", "r3"}};
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_EQ(monitor::read_run_marker(path), c.want) << c.text;
  }
}

TEST(RunEvents, ExitWithoutSetUpOrRunDoesNothing) {
  shell::HeadlessShell shell;
  AppContext context = make_app_context(AssetSet::embedded());
  App app{shell, context, {"plovern"}, {}, {}, {}, {}};
  int released = 0;
  on_exit_event(app, [&] { ++released; });
  // With nothing managed, the finish, the transfers, the socket and the restart are all skipped,
  // yet the guard is still given up.
  EXPECT_EQ(released, 1);

  testing::TestFolder folder;
  auto monitor = std::make_shared<MonitorHandle>();
  monitor->run_marker = folder.path() / "run";
  monitor->cloud = std::make_shared<CloudClient>(
      std::make_shared<cloud::CloudConnection>("http://127.0.0.1:9"), "d", nullptr);
  // A readable marker alone does not make an interrupted run: the lock is free here, so the exit
  // returns before it reads this file or asks for a session.
  std::ofstream(monitor->run_marker) << "r1";
  app.managed.manage(monitor);
  // A development build's updater never installs, so nothing asks for a restart.
  app.managed.manage(updates::start_updates(updates::UpdatesSettings{}));
  on_exit_event(app, [&] { ++released; });
  EXPECT_EQ(released, 2);
  EXPECT_TRUE(std::filesystem::exists(monitor->run_marker));  // no run held the lock
}

// A start that takes the guard once the exit gives it up must find the MCP
// socket free, or it would run without an MCP server.
TEST(RunEvents, TheMcpSocketIsFreeOnceTheGuardGoes) {
  testing::TestFolder folder;
  const auto socket = folder.path() / "net.tamrick.plovern.mcp.test";
  shell::HeadlessShell shell;
  AppContext context = make_app_context(AssetSet::embedded());
  App app{shell, context, {"plovern"}, {}, {}, {}, {}};
  app.managed.manage(mcp::McpListener::spawn(std::make_shared<testing::PoolHost>(nullptr), socket));
  // The listener has to answer first, so that the socket is really in use when the exit must free
  // it.
  ASSERT_TRUE(testing::eventually([&] { return platform::connect_socket(socket).has_value(); }));
  std::optional<std::string> taken;
  // The socket is opened from inside the release, the earliest moment another start could hold the
  // guard. If the release came before stop_listening, this open could find the socket still taken.
  on_exit_event(app, [&] {
    auto opened = platform::SocketListener::open(socket);
    taken = opened ? "taken" : opened.error();
  });
  EXPECT_EQ(taken, "taken");
}

}  // namespace
}  // namespace plovern_lib

namespace plovern_lib {
namespace {

constexpr const char* finished_run =
    R"({"id":"r1","trigger":"manual","slot":null,"status":"partial","startedAt":1,"finishedAt":2})";

// A monitor run in progress (its lock held, its id in the marker) when the
// application exits, against a stand-in server.
class InterruptedRun : public ::testing::Test {
 protected:
  InterruptedRun() {
    monitor->run_marker = folder.path() / "run";
    std::ofstream(monitor->run_marker) << " r1\n";
    monitor->cloud =
        std::make_shared<CloudClient>(std::make_shared<cloud::CloudConnection>(server.url()), "d", nullptr);
    monitor->cloud->start_session(cloud::Saved{.token = "t1", .org = "o1"});
    // Locked on the test's own thread while the exit probes from a pool task, so try_lock fails
    // there as it would during a real run.
    monitor->run_lock.lock();
    app.managed.manage(monitor);
  }
  ~InterruptedRun() override {
    // A mutex must not be destroyed while locked, so the lock goes before the members do.
    monitor->run_lock.unlock();
    server.release_held();
  }
  bool marker_left() const { return std::filesystem::exists(monitor->run_marker); }

  testing::TestFolder folder;
  plovern_testing::CloudServer server;
  shell::HeadlessShell shell;
  AppContext context = make_app_context(AssetSet::embedded());
  App app{shell, context, {"plovern"}, {}, {}, {}, {}};
  std::shared_ptr<MonitorHandle> monitor = std::make_shared<MonitorHandle>();
};

TEST_F(InterruptedRun, AcceptedOrConflictingFinishRemovesTheMarker) {
  for (int status : {200, 409}) {
    // The pass before removed the marker, so it is written anew for the second status.
    std::ofstream(monitor->run_marker) << " r1\n";
    server.once("POST", "/v1/orgs/o1/runs/r1/finish",
                status == 200 ? plovern_testing::Reply::json(200, finished_run)
                              : plovern_testing::Reply::refusal(409, "already finished"));
    on_exit_event(app, [] {});
    EXPECT_FALSE(marker_left()) << status;
  }
  // Both finishes went out although on_exit_event ran twice: the fixture manages the monitor but
  // not its cloud client, so the first exit stopped no transfers.
  auto sent = server.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].body, "{}");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer t1");
}

// The finish still goes out; once it is done, a save sent under an edit key
// (which no caller's stop ends) stops with every other transfer.
TEST_F(InterruptedRun, TheFinishGoesOutThenEveryTransferStops) {
  server.on("POST", "/v1/orgs/o1/runs/r1/finish", plovern_testing::Reply::json(200, finished_run));
  auto held = plovern_testing::Reply::json(200, "{}");
  held.hold = true;
  server.on("PUT", "/v1/orgs/o1/ideas/i1", held);
  // Managing the client is what lets stop_cloud_transfers find it; without this line the held save
  // would outlast the exit.
  app.managed.manage(monitor->cloud);
  tasks::KeyedGate keys;
  auto saving = std::async(std::launch::async, [&] {
    auto key = keys.enter("idea/i1", {});
    const cloud::CloudRequest save{.body = plovern_core::json::Json::object(),
                                   .method = cloud::Method::put,
                                   .path = "/v1/orgs/o1/ideas/i1",
                                   .token = "t1"};
    return cloud::send_cloud_request(monitor->cloud->connection(), save);
  });
  // The save must have reached the server before the exit begins, or the stop could come before
  // anything was sent and the error below would differ.
  ASSERT_TRUE(server.wait_for_requests(1));
  on_exit_event(app, [] {});
  EXPECT_FALSE(marker_left());
  // Well before the save's own 20 s limit.
  const bool ended = saving.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // Released before the assertion: a failed one returns at once, and the destructor of a
  // std::async future blocks until the save ends.
  server.release_held();
  ASSERT_TRUE(ended);
  const auto outcome = saving.get();
  ASSERT_FALSE(outcome);
  // The cloud had the save whole when the quit stopped it.
  EXPECT_EQ(outcome.error(), cloud::stopped_error(cloud::Sent::some));
}

TEST_F(InterruptedRun, OtherFailuresKeepTheMarker) {
  server.on("POST", "/v1/orgs/o1/runs/r1/finish", plovern_testing::Reply::json(500, "{}"));
  on_exit_event(app, [] {});
  EXPECT_TRUE(marker_left());
}

// Covers two early returns of finish_interrupted_run: first a good marker without a session, then
// a session with a marker that trims to nothing.
TEST_F(InterruptedRun, SignedOutOrBlankMarkerSendsNothing) {
  (void)cloud::forget_session(*monitor->cloud);
  on_exit_event(app, [] {});
  EXPECT_TRUE(marker_left());
  monitor->cloud->start_session(cloud::Saved{.token = "t1", .org = "o1"});
  std::ofstream(monitor->run_marker, std::ios::trunc) << " \n";
  on_exit_event(app, [] {});
  EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(InterruptedRun, ASlowServerIsAbandonedAtTheLimit) {
  auto reply = plovern_testing::Reply::json(200, R"({"id":"r1"})");
  reply.hold = true;
  server.on("POST", "/v1/orgs/o1/runs/r1/finish", reply);
  auto start = std::chrono::steady_clock::now();
  on_exit_event(
      app, [] {}, std::chrono::milliseconds(300));
  auto took = std::chrono::steady_clock::now() - start;
  // The slack is wide for a busy machine but still under the default limit of 3 seconds, so the
  // test also fails if the 300 ms passed in are ignored.
  EXPECT_LT(took, std::chrono::milliseconds(2000));
  EXPECT_TRUE(marker_left());
}

}  // namespace
}  // namespace plovern_lib
