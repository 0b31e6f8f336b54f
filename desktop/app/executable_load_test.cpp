// The real executable, signed in against the stand-in cloud (every answer
// 200 ms late), under 200 tool calls at once over one and over twenty MCP
// sessions, with and without six clients that never read: every call is
// answered exactly once, the memory stays bounded, and SIGTERM still ends the
// process at once; so it does while the cloud holds a save, SIGTERM, SIGINT
// and SIGHUP each quit with a collection run's finish sent, and a start made
// while one ends, also while it finishes its collection run, serves MCP. Run
// by CTest with PLOVERN_EXECUTABLE set; skipped alone.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "desktop/agent/chat_test_fixture.h"
#include "desktop/app/running_app.h"
#include "desktop/mcp/socket_test_support.h"
#include "desktop/platform/local_socket.h"
#include "desktop/skills/test_skills.h"
#include "desktop/state/test_board.h"
#include "json/json.h"
#include "testing/cloud_server.h"
#include "testing/eventually.h"
#include "testing/executable_test.h"
#include "testing/fake_claude.h"
#include "testing/file_locks.h"

namespace plovern_lib {
namespace {

using namespace std::chrono_literals;
using plovern_core::json::Json;

// What follows `field` ("VmRSS:") in the process's status; none without it.
std::optional<std::string> status_field(pid_t pid, std::string_view field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field)) return line.substr(field.size());
  return std::nullopt;
}

// The resident memory of a process, in kB.
long resident_kb(pid_t pid) {
  const auto kb = status_field(pid, "VmRSS:");
  return kb ? std::strtol(kb->c_str(), nullptr, 10) : -1;
}

using Running = testing::RunningApp;
using ExecutableLoad = plovern_testing::ExecutableTest;

// One MCP session of the test: it sends its calls and counts the answers by id.
struct Client {
  platform::Fd fd;
  std::mutex lock;
  std::map<int, int> answered;
  std::thread reader;

  void start_reading() {
    reader = std::thread([this] {
      platform::LineReader lines(fd.get(), std::size_t{64} << 20);
      while (auto line = lines.next()) {
        const Json answer = Json::parse(*line, nullptr, false);
        if (!answer.is_object() || !answer["id"].is_number_integer()) continue;
        std::lock_guard hold(lock);
        ++answered[answer["id"].get<int>()];
      }
    });
  }
  std::size_t count() {
    std::lock_guard hold(lock);
    return answered.size();
  }
};

std::string call_line(int id) {
  // A mix of the listing, local reads, cloud reads and the protocol's own.
  const std::string head = R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + ",";
  switch (id % 4) {
    case 0:
      return head + R"("method":"tools/list"})";
    case 1:
      return head + R"("method":"tools/call","params":{"name":"list_org_members","arguments":{"orgId":"o)" +
             std::to_string(id % 20) + R"("}}})";
    case 2:
      return head + R"("method":"tools/call","params":{"name":"get_logs","arguments":{"limit":5}}})";
    default:
      return head + R"("method":"ping"})";
  }
}

TEST_F(ExecutableLoad, AnswersEveryCallOnceWithBoundedMemoryAndEndsAtOnce) {
  plovern_testing::CloudServer cloud(64);
  for (int org = 0; org < 20; ++org) {
    plovern_testing::Reply late = plovern_testing::Reply::json(200, "[]");
    late.delay = 200ms;
    cloud.on("GET", "/v1/orgs/o" + std::to_string(org) + "/members", late);
  }
  struct Case {
    int sessions, deaf;
  };
  const Case cases[] = {{1, 0}, {20, 0}, {1, 6}, {20, 6}};
  constexpr int calls = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sessions) + " sessions, " + std::to_string(c.deaf) + " that never read");
    Running app(exe, cloud.url());
    ASSERT_GT(app.pid(), 0);
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < c.sessions; ++i) {
      auto fd = app.connect();
      ASSERT_TRUE(fd) << app.log();
      clients.push_back(std::make_unique<Client>());
      clients.back()->fd = std::move(*fd);
      clients.back()->start_reading();
    }
    const long before = resident_kb(app.pid());
    // Those that never read ask for listings of half a megabyte each.
    std::vector<platform::Fd> deaf;
    std::vector<std::thread> deaf_writers;
    for (int i = 0; i < c.deaf; ++i) {
      auto fd = app.connect();
      ASSERT_TRUE(fd);
      deaf.push_back(std::move(*fd));
      deaf_writers.emplace_back([fd = deaf.back().get()] {
        std::string lines;
        for (int n = 0; n < 200; ++n)
          lines += R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"
                   "\n";
        (void)platform::send_all(fd, lines);
      });
    }
    // Every call written at once, spread over the sessions.
    std::vector<std::string> batches(c.sessions);
    for (int id = 1; id <= calls; ++id) batches[id % c.sessions] += call_line(id) + "\n";
    std::vector<std::thread> writers;
    for (int i = 0; i < c.sessions; ++i)
      writers.emplace_back([&, i] { (void)platform::send_all(clients[i]->fd.get(), batches[i]); });
    for (auto& w : writers) w.join();
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    auto answered = [&] {
      std::size_t n = 0;
      for (auto& client : clients) n += client->count();
      return n;
    };
    while (answered() < std::size_t{calls} && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    EXPECT_EQ(answered(), std::size_t{calls}) << app.log();
    const long after = resident_kb(app.pid());
    // Generous: the sanitizers' own memory grows with the work.
    EXPECT_LT(after - before, 1'500'000) << before << " kB before, " << after << " kB after";

    // Each that never read is let go with a line in the log, once it has
    // taken nothing for the longest stall.
    auto dropped = [&] {
      std::size_t n = 0;
      const std::string log = app.log();
      for (auto at = log.find(R"("event":"mcp-dropped")"); at != std::string::npos;
           at = log.find(R"("event":"mcp-dropped")", at + 1))
        ++n;
      return n;
    };
    const auto let_go_by = std::chrono::steady_clock::now() + 120s;
    while (dropped() < std::size_t(c.deaf) && std::chrono::steady_clock::now() < let_go_by)
      std::this_thread::sleep_for(100ms);
    EXPECT_EQ(dropped(), std::size_t(c.deaf));

    const auto [took, status] = app.terminate();
    EXPECT_LT(took, 5s);
    std::printf("%d sessions, %d that never read: %ld kB before, %ld kB after, SIGTERM took %lld ms\n",
                c.sessions, c.deaf, before, after, static_cast<long long>(took.count()));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (auto& client : clients) {
      client->reader.join();
      for (const auto& [id, times] : client->answered) EXPECT_EQ(times, 1) << "id " << id;
    }
    for (auto& fd : deaf) ::shutdown(fd.get(), SHUT_RDWR);
    for (auto& w : deaf_writers) w.join();
  }
}

// Quitting while the agent answers in a chat: the turn is stopped and ends
// (its Claude Code killed, its busy mark cleared and the window told) while
// the shell it tells is still there, and the application exits cleanly.
TEST_F(ExecutableLoad, AChatTurnRunningAtQuitEndsBeforeTheShellGoes) {
  using plovern_testing::Reply;
  plovern_testing::CloudServer cloud;
  const std::string o = "/v1/orgs/o1";
  cloud.on("GET", o + "/chats/c1", Reply::json(200, testing::shown_json()));
  cloud.on("POST", o + "/chats/c1/messages", Reply::json(200, testing::stored_message("m1", "user")));
  cloud.on("GET", o + "/me/settings", Reply::json(200, testing::member_settings_answer));
  cloud.on("GET", o + "/knowledge", Reply::json(200, R"({"files":[],"links":[]})"));
  cloud.on("GET", o + "/repositories", Reply::json(200, R"({"repositories":[]})"));
  cloud.on("GET", o + "/skills", Reply::json(200, skills::testing::skills_json({})));
  plovern_testing::FakeClaude claude;
  claude.script({plovern_testing::fake::hang});  // holds the turn until it is stopped
  const char* path = std::getenv("PATH");
  Running app(exe, cloud.url(), {"PATH=" + claude.folder().string() + ":" + (path ? path : "/usr/bin:/bin")});
  ASSERT_GT(app.pid(), 0);
  auto fd = app.connect();
  ASSERT_TRUE(fd) << app.log();
  // The chat tools are the extension's: the session must say it is that client.
  ASSERT_TRUE(platform::send_all(
      fd->get(), R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
                 R"("capabilities":{},"clientInfo":{"name":"plovern-extension","version":"1"}}})"
                 "\n"));
  platform::LineReader lines(fd->get(), std::size_t{1} << 20);
  ASSERT_TRUE(lines.next()) << app.log();
  ASSERT_TRUE(platform::send_all(
      fd->get(), R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"send_message",)"
                 R"("arguments":{"chatId":"c1","text":"Hello"}}})"
                 "\n"));
  const auto answer = lines.next();
  ASSERT_TRUE(answer) << app.log();
  EXPECT_EQ(Json::parse(*answer)["result"]["isError"], false) << *answer;
  // The turn runs: its Claude Code has started.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (claude.records().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  const auto records = claude.records();
  ASSERT_EQ(records.size(), 1u) << app.log();

  const auto [took, status] = app.terminate();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << app.log();
  EXPECT_TRUE(plovern_testing::process_ends(records[0]["pid"].get<pid_t>()));
}

constexpr const char* org = "/v1/orgs/o1";

// Whether `app` itself holds the MCP socket, within `limit`, and answers a
// ping there.
::testing::AssertionResult serves_mcp(const Running& app, std::chrono::milliseconds limit) {
  const auto socket = app.home().mcp_socket();
  if (!socket) return ::testing::AssertionFailure() << "no MCP socket path";
  auto own = [&] {
    auto client = platform::connect_socket(*socket);
    return client && testing::peer_process(client->get()) == app.pid();
  };
  if (!testing::eventually(own, limit))
    return ::testing::AssertionFailure()
           << "another process serves the MCP socket, or none: " << app.errors();
  auto client = app.connect(10s);
  if (!client) return ::testing::AssertionFailure() << "no connection";
  if (!platform::send_all(client->get(), R"({"jsonrpc":"2.0","id":1,"method":"ping"})"
                                         "\n"))
    return ::testing::AssertionFailure() << "the ping could not be sent";
  platform::LineReader lines(client->get(), std::size_t{1} << 20);
  const auto pong = lines.next();
  if (!pong || Json::parse(*pong)["id"] != 1)
    return ::testing::AssertionFailure() << "the ping answered " << pong.value_or("nothing");
  return ::testing::AssertionSuccess();
}

// A save the stand-in cloud holds, and what the tool reads before it.
struct HeldSave {
  std::string tool, arguments;
  std::string method, path;
  std::vector<std::pair<std::string, std::string>> reads = {};

  // Serves the reads and holds the save.
  void serve(plovern_testing::CloudServer& cloud) const {
    for (const auto& [at, body] : reads) cloud.on("GET", org + at, plovern_testing::Reply::json(200, body));
    auto held = plovern_testing::Reply::json(200, "{}");
    held.hold = true;
    cloud.on(method, org + path, held);
  }
  // Sends the call on `fd` and waits until the save has reached the cloud.
  bool send(int fd, const plovern_testing::CloudServer& cloud) const {
    if (!platform::send_all(fd, testing::tool_call_line(7, tool, arguments))) return false;
    return testing::eventually([&] { return cloud.count(method, org + path) == 1; }, 60s);
  }
};

const HeldSave edited_idea{"edit_idea",
                           R"({"id":"i1","edits":[{"old":"hire","new":"HIRE"}]})",
                           "PUT",
                           "/ideas/i1",
                           {{"/ideas/i1", testing::board::served_idea}}};
const HeldSave updated_idea{"update_idea", R"({"id":"i1","tagIds":["t1"]})", "PUT", "/ideas/i1"};
const HeldSave created_skill{"create_skill",
                             R"({"name":"pdf","description":"Reads PDFs.","instructions":"Read it."})",
                             "POST",
                             "/skills",
                             {{"/skills", skills::testing::skills_json({})}}};

// Saves sent under an edit key (and an upload) run to their end whatever
// the call's stop says; the quit stops them with every transfer, so their
// calls end as stopped and the process ends within seconds whatever the
// cloud holds, far before the save's own limit (20 s for JSON, 600 s for an
// upload).
TEST_F(ExecutableLoad, AQuitStopsASaveTheCloudHoldsAndEndsWithinSeconds) {
  for (const auto* save : {&edited_idea, &updated_idea, &created_skill}) {
    SCOPED_TRACE(save->tool);
    plovern_testing::CloudServer cloud;
    save->serve(cloud);
    Running app(exe, cloud.url());
    ASSERT_GT(app.pid(), 0);
    auto fd = app.connect();
    ASSERT_TRUE(fd) << app.log();
    ASSERT_TRUE(save->send(fd->get(), cloud)) << app.log();
    const auto start = std::chrono::steady_clock::now();
    ::kill(app.pid(), SIGTERM);
    const auto status = app.wait_for_end(60s);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(status) << "still running a minute after SIGTERM\n" << app.log();
    EXPECT_LT(took, 10s) << app.log();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    std::printf("%s: SIGTERM took %lld ms\n", save->tool.c_str(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    // The call is answered as stopped, before its session ends with the
    // process; the cloud had the save, so the answer says it may have been
    // applied, and not that the server could not be reached.
    platform::LineReader lines(fd->get(), std::size_t{1} << 20);
    const auto answer = lines.next();
    ASSERT_TRUE(answer);
    const Json result = Json::parse(*answer)["result"];
    EXPECT_EQ(result["isError"], true) << *answer;
    EXPECT_NE(answer->find("Plovern stopped the request after it was sent, so the server may have applied it."),
              std::string::npos)
        << *answer;
    EXPECT_EQ(answer->find("couldn't reach"), std::string::npos) << *answer;
  }
}

// The ending process lets go of its guard while its tasks still end, and a
// start may take the guard then. It must find the MCP socket free by then,
// or it would run without an MCP server for its whole life. The ending one is
// frozen (SIGSTOP) once it has let go of the guard, and goes on only after
// the new one has tried the socket.
TEST_F(ExecutableLoad, AStartWhileAnotherEndsServesMcpOnceThatOneHasEnded) {
  plovern_testing::CloudServer cloud;
  updated_idea.serve(cloud);
  auto home = std::make_shared<const testing::SignedInHome>();
  Running ending(exe, cloud.url(), {}, home);
  ASSERT_GT(ending.pid(), 0);
  auto fd = ending.connect();
  ASSERT_TRUE(fd) << ending.log();
  ASSERT_TRUE(updated_idea.send(fd->get(), cloud)) << ending.log();
  ::kill(ending.pid(), SIGTERM);
  const auto data_lock = home->data() / "instance.lock";
  ASSERT_TRUE(testing::eventually([&] { return testing::lock_is_free(data_lock); }, 60s, 1ms));
  ::kill(ending.pid(), SIGSTOP);

  Running starting(exe, cloud.url(), {}, home);
  ASSERT_GT(starting.pid(), 0);
  const auto socket = home->mcp_socket();
  ASSERT_TRUE(socket);
  // It has tried the socket: it holds the socket's lock, or it said why not.
  // Not by connecting: the frozen one's queue of clients would fill, and a
  // connection then wait.
  auto listens = [&] { return testing::holds_open(starting.pid(), socket->string() + ".lock"); };
  auto said_stopped = [&] { return starting.errors().find("the MCP server stopped") != std::string::npos; };
  const bool tried = testing::eventually([&] { return listens() || said_stopped(); }, 60s);
  ::kill(ending.pid(), SIGCONT);
  ASSERT_TRUE(tried) << starting.log();
  ASSERT_TRUE(ending.wait_for_end(60s)) << ending.log();

  EXPECT_TRUE(serves_mcp(starting, 10s));
}

// A collection run under way: one lead, whose check's first scrape the cloud
// holds, so that the run holds on until the quit; the quit's finish of the
// run is answered with `finish`.
struct RunUnderWay {
  explicit RunUnderWay(plovern_testing::CloudServer& cloud, plovern_testing::Reply finish) : cloud(cloud) {
    using plovern_testing::Reply;
    const std::string running =
        R"({"id":"r1","trigger":"manual","slot":null,"status":"running","planned":1,"startedAt":1})";
    cloud.on("GET", at("/secrets/apify-token"), Reply::json(200, R"({"token":"apify-token"})"));
    cloud.on("GET", at("/leads/all"),
             Reply::json(200, R"({"leads":[{"id":"l1","ownerId":"u1",)"
                              R"("linkedinUrl":"https://www.linkedin.com/in/l1","createdAt":1}]})"));
    cloud.on("GET", at("/settings"),
             Reply::json(200, R"({"runBudgetCents":100000,"postsPerLead":2,"collectComments":false,)"
                              R"("importance":{},"mockPublora":false,"secrets":{}})"));
    cloud.on("GET", at("/runs/candidates"),
             Reply::json(200, R"({"leads":[{"leadId":"l1","lookedUp":true,"high":0,"medium":0,"tags":[],)"
                              R"("postedAt":1}]})"));
    cloud.on("GET", at("/tags"), Reply::json(200, R"({"tags":[]})"));
    cloud.on("POST", at("/runs"), Reply::json(200, running));
    cloud.on("POST", at("/runs/r1/lease"), Reply::json(200, running));
    auto held = Reply::json(200, "{}");
    held.hold = true;
    cloud.on("POST", at("/runs/r1/scrapes"), held);
    cloud.on("POST", at("/runs/r1/finish"), std::move(finish));
  }
  static std::string at(std::string_view path) { return org + std::string(path); }

  // Starts the run through the tool and waits until its check reached the cloud.
  bool start(const Running& app) const {
    auto fd = app.connect();
    if (!fd || !platform::send_all(fd->get(), testing::tool_call_line(1, "run_now", "{}"))) return false;
    return testing::eventually([&] { return cloud.count("POST", at("/runs/r1/scrapes")) == 1; }, 60s);
  }
  std::size_t finishes() const { return cloud.count("POST", at("/runs/r1/finish")); }

  plovern_testing::CloudServer& cloud;
};

const std::string finished_run =
    R"({"id":"r1","trigger":"manual","slot":null,"status":"partial","startedAt":1,"finishedAt":2})";

// Whether `signal` is among those the process ignores, as its status lists them.
bool ignores(pid_t pid, int signal) {
  const auto mask = status_field(pid, "SigIgn:");
  return mask && (std::strtoull(mask->c_str(), nullptr, 16) >> (signal - 1)) & 1;
}

// The terminal that started it closing (SIGHUP) quits it as SIGTERM and
// SIGINT do: the collection run under way is marked finished, and the
// sockets go. A start that asked to outlive its terminal (nohup, SIGHUP
// ignored) keeps ignoring it, and quits on SIGTERM.
TEST_F(ExecutableLoad, EachEndingSignalQuitsWithTheRunFinishedAndTheSocketsGone) {
  const struct {
    const char* name;
    int signal;
    bool hang_up_ignored;
  } cases[] = {
      {"SIGTERM", SIGTERM, false},
      {"SIGINT", SIGINT, false},
      {"SIGHUP", SIGHUP, false},
      {"SIGHUP ignored from the start, then SIGTERM", SIGTERM, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plovern_testing::CloudServer cloud;
    const RunUnderWay run(cloud, plovern_testing::Reply::json(200, finished_run));
    const auto inherited = ::signal(SIGHUP, c.hang_up_ignored ? SIG_IGN : SIG_DFL);
    Running app(exe, cloud.url());
    ::signal(SIGHUP, inherited);
    ASSERT_GT(app.pid(), 0);
    ASSERT_TRUE(run.start(app)) << app.log();
    EXPECT_EQ(ignores(app.pid(), SIGHUP), c.hang_up_ignored);
    if (c.hang_up_ignored) {
      ::kill(app.pid(), SIGHUP);
      EXPECT_TRUE(serves_mcp(app, 10s)) << "a SIGHUP it was started ignoring ended it";
      EXPECT_EQ(run.finishes(), 0u);
    }
    ::kill(app.pid(), c.signal);
    const auto status = app.wait_for_end(60s);
    ASSERT_TRUE(status) << "still running a minute after the signal\n" << app.log();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_EQ(run.finishes(), 1u) << app.log();
    const auto socket = app.home().mcp_socket();
    ASSERT_TRUE(socket);
    EXPECT_FALSE(std::filesystem::exists(*socket));
    EXPECT_FALSE(std::filesystem::exists(app.home().runtime() / "net.tamrick.plovern.instance"));
  }
}

// A start made while the last run marks its collection run finished (up to
// 3 s at quit) finds no one to take it over, since an ending run takes no
// more starts: it waits for the data folder and then serves MCP itself.
TEST_F(ExecutableLoad, AStartWhileTheLastRunFinishesItsCollectionRunServesMcp) {
  plovern_testing::CloudServer cloud;
  auto held = plovern_testing::Reply::json(200, finished_run);
  held.hold = true;
  const RunUnderWay run(cloud, held);
  auto home = std::make_shared<const testing::SignedInHome>();
  Running ending(exe, cloud.url(), {}, home);
  ASSERT_GT(ending.pid(), 0);
  ASSERT_TRUE(run.start(ending)) << ending.log();
  ::kill(ending.pid(), SIGTERM);
  // The finish is out and held: the ending run waits for it.
  ASSERT_TRUE(testing::eventually([&] { return run.finishes() == 1; }, 60s)) << ending.log();

  Running starting(exe, cloud.url(), {}, home);
  ASSERT_GT(starting.pid(), 0);
  ASSERT_TRUE(ending.wait_for_end(60s)) << ending.log();
  EXPECT_TRUE(serves_mcp(starting, 60s)) << starting.log();
  cloud.release_held();
}

}  // namespace
}  // namespace plovern_lib
