// A tool call stops the work under way when its client cancels it and when
// the application shuts down, whatever the cloud is still doing.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "desktop/mcp/host.h"
#include "desktop/mcp/session.h"
#include "desktop/state/signed_in_fixture.h"
#include "desktop/tasks/pool.h"

namespace plovern_lib::mcp {
namespace {

using namespace std::chrono_literals;
using plovern_testing::Reply;

// Calls run on a pool of the test's own, which the test may shut down.
class OwnPoolHost final : public Host {
 public:
  OwnPoolHost(std::shared_ptr<AppState> state, tasks::Pool& pool) : pool(pool), state_(std::move(state)) {}
  AppState& state() override { return *state_; }
  bool signed_in() const override { return true; }
  bool moving_to_cloud() const override { return false; }
  void submit(std::function<void(std::stop_token)> task) override { pool.submit(std::move(task)); }
  std::string version() const override { return "9.9.9"; }
  void log(logs::Level, std::string_view, std::string_view, logs::Json) override {}
  tasks::Pool& pool;

 private:
  std::shared_ptr<AppState> state_;
};

class CallStop : public testing::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    // Far longer than any check waits: only a stop ends the call in time.
    server.on("GET", "/v1/orgs/o1/leads/l1/notes",
              Reply{.status = 200, .body = R"({"notes":[]})", .delay = 10s});
    host = std::make_shared<OwnPoolHost>(state, pool);
    session = Session::make(host, [this](std::string_view line) {
      std::lock_guard hold(lock);
      lines.emplace_back(line);
    });
  }
  // Starts the slow call and waits until its request reached the server.
  void start_call() {
    session->handle_line(
        R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"get_lead_notes","arguments":{"leadId":"l1"}}})");
    ASSERT_TRUE(server.wait_for_requests(1, 30s));
  }
  std::vector<std::string> written() {
    std::lock_guard hold(lock);
    return lines;
  }

  std::shared_ptr<OwnPoolHost> host;
  std::shared_ptr<Session> session;
  std::mutex lock;
  std::vector<std::string> lines;
  // Joined first, before what its tasks touch goes: a call's task may hold
  // the session (and so the host) until its very end.
  tasks::Pool pool{4};
};

TEST_F(CallStop, ACancelledCallEndsItsWorkAndAnswersNothing) {
  start_call();
  const auto started = std::chrono::steady_clock::now();
  session->handle_line(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":3}})");
  session->wait_idle();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  EXPECT_TRUE(written().empty());
}

TEST_F(CallStop, ShutdownEndsACallAtWork) {
  start_call();
  const auto started = std::chrono::steady_clock::now();
  pool.shutdown();
  session->wait_idle();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  const auto answers = written();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(Json::parse(answers[0])["result"]["isError"], true) << answers[0];
}

}  // namespace
}  // namespace plovern_lib::mcp
