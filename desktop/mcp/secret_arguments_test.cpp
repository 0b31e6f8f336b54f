// A key or token given where a tool's arguments stand, through a whole
// session against the stand-in cloud: a bare string, a number, an array
// holding it. For every tool whose arguments hold a secret at any depth,
// neither the answer nor any log line shows it; every other tool still quotes
// a string so given, so that an agent can correct itself.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "desktop/mcp/session.h"
#include "desktop/mcp/tool_test_support.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {
namespace {

using plovern_testing::Reply;

constexpr std::string_view key = "sk-live-SECRET-7f3a";

// Runs each call at once over the fixture's state and keeps what is logged.
class LoggingHost final : public Host {
 public:
  explicit LoggingHost(std::shared_ptr<AppState> state) : state_(std::move(state)) {}
  AppState& state() override { return *state_; }
  bool signed_in() const override { return true; }
  bool moving_to_cloud() const override { return false; }
  void submit(std::function<void(std::stop_token)> task) override { task({}); }
  std::string version() const override { return "9.9.9"; }
  const ToolSet& tool_set(const std::string*) const override { return extension_tool_set(); }
  void log(logs::Level, std::string_view event, std::string_view message, logs::Json context) override {
    std::lock_guard hold(lock_);
    logged_ += std::string(event) + " " + std::string(message) + " " + context.dump() + "\n";
  }
  std::string logged() {
    std::lock_guard hold(lock_);
    return logged_;
  }

 private:
  std::shared_ptr<AppState> state_;
  std::mutex lock_;
  std::string logged_;
};

class SecretArguments : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    for (const char* secret : {"apify-token", "publora-key", "github-token"})
      server.on("PUT", std::string("/v1/orgs/o1/secrets/") + secret, Reply::json(200, R"({"hint":"sk…3a"})"));
    host = std::make_shared<LoggingHost>(state);
    session = Session::make(host, [this](std::string line) {
      std::lock_guard hold(lines_lock);
      lines.push_back(std::move(line));
    });
  }
  // The one line answering the call.
  std::string call(std::string_view tool, std::string_view arguments) {
    {
      std::lock_guard hold(lines_lock);
      lines.clear();
    }
    session->handle_line(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":")" +
                         std::string(tool) + R"(","arguments":)" + std::string(arguments) + "}}");
    session->wait_idle();
    std::lock_guard hold(lines_lock);
    return lines.size() == 1 ? lines[0] : "answered " + std::to_string(lines.size()) + " lines";
  }

  std::shared_ptr<LoggingHost> host;
  std::shared_ptr<Session> session;
  std::mutex lines_lock;
  std::vector<std::string> lines;
};

// The tools whose arguments hold a secret, at any depth: a token, a key, or
// a key one level down in a change.
const std::set<std::string> holding_a_secret = {"set_apify_token", "set_github_token", "set_publora_key",
                                                "add_publora_key", "update_publora_key"};

TEST_F(SecretArguments, AKeyGivenAsTheArgumentsIsNeverShown) {
  const std::string quoted = "\"" + std::string(key) + "\"";
  for (const auto& tool : holding_a_secret) {
    for (const std::string& arguments :
         {quoted, std::string("7"), "[" + quoted + "]", "[[" + quoted + "]]", "[\"k1\"," + quoted + "]",
          R"({"id":"k1","change":)" + quoted + "}"}) {
      const std::string answer = call(tool, arguments);
      EXPECT_NE(answer.find(R"("id":3)"), std::string::npos) << tool << " " << arguments << ": " << answer;
      EXPECT_EQ(answer.find("SECRET"), std::string::npos) << tool << " " << arguments << ": " << answer;
    }
    // A bare string is named for what it is, as any reader names it.
    EXPECT_NE(call(tool, quoted).find("invalid type: a string, expected struct "), std::string::npos) << tool;
  }
  // The key one level down: the string in place of the whole arguments
  // could be it.
  EXPECT_NE(
      call("update_publora_key", quoted)
          .find("failed to deserialize parameters: invalid type: a string, expected struct KeyChangeArgs"),
      std::string::npos);
  const std::string logged = host->logged();
  EXPECT_NE(logged.find("mcp-called"), std::string::npos);
  EXPECT_EQ(logged.find("SECRET"), std::string::npos) << logged;
  EXPECT_EQ(log.text().find("SECRET"), std::string::npos) << log.text();
}

// Every tool that takes arguments, given a bare string for them, refuses it;
// only those holding a secret leave it unquoted.
TEST_F(SecretArguments, OnlyToolsHoldingASecretLeaveAStringUnquoted) {
  const std::string quoted = "\"" + std::string(key) + "\"";
  std::set<std::string> unquoted;
  for (const auto& [name, tool] : extension_tool_set().tools) {
    if (tool->input_schema() == empty_input_schema()) continue;
    const std::string answer = call(name, quoted);
    EXPECT_NE(answer.find("failed to deserialize parameters: invalid type: "), std::string::npos)
        << name << ": " << answer;
    if (answer.find("SECRET") == std::string::npos) unquoted.insert(std::string(name));
  }
  EXPECT_EQ(unquoted, holding_a_secret);
  EXPECT_EQ(host->logged().find("SECRET"), std::string::npos);
}

}  // namespace
}  // namespace plovern_lib::mcp
