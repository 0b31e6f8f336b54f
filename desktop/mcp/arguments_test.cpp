// Arguments and lines as an agent sends them, through the session: a refused
// argument names the value it found (a secret's aside), no log line carries
// the refusal, and hostile lines are read within bounds.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "desktop/mcp/rows.h"
#include "desktop/mcp/session.h"
#include "desktop/state/test_state.h"
#include "json/record.h"
#include "json/secret_sample.h"

namespace plovern_lib::mcp {
namespace {

// Runs each call at once and keeps what is logged and written.
class RecordingHost final : public Host {
 public:
  AppState& state() override { return *app_; }
  bool signed_in() const override { return true; }
  bool moving_to_cloud() const override { return false; }
  void submit(std::function<void(std::stop_token)> task) override { task({}); }
  std::string version() const override { return "9.9.9"; }
  void log(logs::Level, std::string_view event, std::string_view message, logs::Json context) override {
    std::lock_guard hold(lock_);
    logged.push_back(std::string(event) + " " + std::string(message) + " " + context.dump());
  }
  std::vector<std::string> logged;

 private:
  std::shared_ptr<AppState> app_ = testing::make_test_state(nullptr);
  std::mutex lock_;
};

struct Wire {
  std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
  std::vector<std::string> lines;
  std::shared_ptr<Session> session =
      Session::make(host, [this](std::string_view line) { lines.emplace_back(line); });
  Json ask(const std::string& line) {
    lines.clear();
    session->handle_line(line);
    session->wait_idle();
    return lines.size() == 1 ? Json::parse(lines[0]) : Json("answered " + std::to_string(lines.size()));
  }
  Json call(std::string_view tool, std::string_view arguments) {
    return ask(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":")" + std::string(tool) +
               R"(","arguments":)" + std::string(arguments) + "}}");
  }
};

TEST(McpArguments, RefusalsQuoteTheValueFoundAndAreNeverLogged) {
  Wire wire;
  const std::pair<std::string, std::string> cases[] = {
      {R"({"level":"debug"})", "unknown variant `debug`, expected one of `info`, `warn`, `error`"},
      {R"({"limit":-1})", "invalid value: integer `-1`, expected usize"},
      {R"({"limit":"my-token"})", "invalid type: string \"my-token\", expected usize"},
      {R"({"limit":2.5})", "invalid type: floating point `2.5`, expected usize"},
      {R"({"limit":true})", "invalid type: boolean `true`, expected usize"},
      {R"({"since":"monday"})", "unknown field `since`, expected `limit` or `level`"},
      {R"("all of it")", "invalid type: string \"all of it\", expected struct LogsArgs"},
  };
  for (const auto& [arguments, reason] : cases) {
    const Json answer = wire.call("get_logs", arguments);
    EXPECT_EQ(answer["result"]["isError"], true) << arguments << " " << answer;
    EXPECT_EQ(answer["result"]["content"][0]["text"], "failed to deserialize parameters: " + reason) << arguments;
  }
  ASSERT_EQ(wire.host->logged.size(), std::size(cases));
  for (const auto& line : wire.host->logged) {
    EXPECT_TRUE(line.starts_with("mcp-called get_logs ")) << line;
    for (const char* said : {"debug", "my-token", "monday", "all of it", "deserialize"})
      EXPECT_EQ(line.find(said), std::string::npos) << line;
  }
}

// The frame every tool reads its arguments with: a field marked secret, and
// a string given for a record holding one, are named "a string".
TEST(McpArguments, SecretsAreNamedAString) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"given":"sk-live-42"})", "invalid type: a string, expected struct Key"},
      {R"({"given":{"name":"ours","pin":"4242"}})", "invalid type: a string, expected u32"},
      {R"({"given":{"name":"ours","token":["sk-live-42"]}})", "invalid type: sequence, expected a string"},
      {R"({"given":{"name":"ours","uses":"many"}})", "invalid type: string \"many\", expected u32"},
      {R"({"given":{"name":7}})", "invalid type: integer `7`, expected a string"},
      {R"({"given":{"name":"ours","tokens":"sk"}})",
       "an unknown field, expected one of `name`, `token`, `pin`, `uses`"},
      {R"({"sk-live-42":{}})", "an unknown field, expected `given`"},
      {R"(["sk-live-42"])", "invalid type: sequence, expected struct Holder"},
      {R"({"given":["ours","sk-live-42"]})", "invalid type: sequence, expected struct Key"},
  };
  for (const auto& [arguments, reason] : cases) {
    const Json value = Json::parse(arguments);
    auto read = rows::read_args<plovern_core::json::secret_sample::Holder>(CallArgs{value, ""});
    ASSERT_FALSE(read) << arguments;
    EXPECT_EQ(read.error().code, -32602);
    EXPECT_EQ(read.error().message, "failed to deserialize parameters: " + reason) << arguments;
  }
}

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string ping_with(std::string_view params) {
  return R"({"jsonrpc":"2.0","id":5,"method":"ping","params":)" + std::string(params) + "}";
}

// Lines no client should send: each is answered (or refused with a parse
// error) at once, without building more than the reader's depth allows.
TEST(McpArguments, HostileLinesAreReadWithinBounds) {
  Wire wire;
  const Json parse_error = Json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})");
  const Json pong = Json::parse(R"({"jsonrpc":"2.0","id":5,"result":{}})");
  std::string keys = "{";
  for (int i = 0; i < 80'000; ++i) keys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
  keys += "}";
  const std::pair<std::string, Json> cases[] = {
      {ping_with("{\"a\":" + nested(125) + "}"), pong},  // 127 levels with the message and params
      {ping_with("{\"a\":" + nested(126) + "}"), parse_error},
      {ping_with(nested(65'000)), parse_error},
      {std::string(std::size_t{32} << 20, '['), parse_error},
      {ping_with(keys), pong},
      {ping_with("{\"text\":\"" + std::string(std::size_t{1} << 20, 'x') + "\"}"), pong},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(wire.ask(line), expected) << line.substr(0, 60);
  // A key twice inside the arguments still refuses the call.
  const Json twice = wire.call("get_logs", R"({"limit":1,"limit":2})");
  EXPECT_EQ(twice["result"]["content"][0]["text"], "failed to deserialize parameters: duplicate field `limit`");
}

}  // namespace
}  // namespace plovern_lib::mcp
