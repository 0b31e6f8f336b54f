// A key or token given where a tool's arguments stand, through a whole
// session against the stand-in cloud: a bare string, a number, an array
// holding it; and one of any kind in the secret's own field. For every tool whose arguments hold a secret at
// any depth, neither the answer nor any log line shows it; every other tool still quotes a string so given,
// so that an agent can correct itself.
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

// A secret of digits, or of any kind not a string, in the secret's own
// field or in place of the change that holds it: named, never quoted.
TEST_F(SecretArguments, ASecretOfAnyKindIsNamedNotQuoted) {
  const std::string digits = "7391739173917391739";
  const std::size_t sent = server.requests().size();
  struct Case {
    std::string tool, arguments, found;
  };
  std::vector<Case> cases;
  const auto in_place = [](std::string_view tool, const std::string& value) -> std::string {
    if (tool == "set_apify_token" || tool == "set_github_token") return R"({"token":)" + value + "}";
    if (tool == "set_publora_key") return R"({"key":)" + value + "}";
    if (tool == "add_publora_key") return R"({"name":"Agency","key":)" + value + "}";
    return R"({"id":"k1","change":{"key":)" + value + "}}";
  };
  for (const auto& tool : holding_a_secret) {
    cases.push_back({tool, in_place(tool, digits), "invalid type: a number, expected a string"});
    cases.push_back({tool, in_place(tool, "-" + digits), "invalid type: a number, expected a string"});
    cases.push_back({tool, in_place(tool, digits + ".5"), "invalid type: a number, expected a string"});
    cases.push_back({tool, in_place(tool, "true"), "invalid type: a boolean, expected a string"});
    cases.push_back({tool, in_place(tool, "[" + digits + "]"), "invalid type: sequence, expected a string"});
    cases.push_back({tool, in_place(tool, "{\"v\":" + digits + "}"), "invalid type: map, expected a string"});
    cases.push_back({tool, digits, "invalid type: a number, expected struct "});
  }
  cases.push_back({"update_publora_key", R"({"id":"k1","change":)" + digits + "}",
                   "invalid type: a number, expected struct KeyChange"});
  cases.push_back({"update_publora_key", R"({"id":"k1","change":false})",
                   "invalid type: a boolean, expected struct KeyChange"});
  for (const auto& c : cases) {
    const std::string answer = call(c.tool, c.arguments);
    EXPECT_NE(answer.find("failed to deserialize parameters: " + c.found), std::string::npos)
        << c.tool << " " << c.arguments << ": " << answer;
    EXPECT_EQ(answer.find("739173"), std::string::npos) << c.tool << " " << c.arguments << ": " << answer;
  }
  EXPECT_EQ(server.requests().size(), sent);  // each refused before a request
  EXPECT_EQ(host->logged().find("739173"), std::string::npos) << host->logged();
  EXPECT_EQ(log.text().find("739173"), std::string::npos) << log.text();
  // A number where no secret stands is still quoted, for the agent to mend.
  EXPECT_NE(call("update_publora_key", R"({"id":"k1","change":{"publishes":73917}})").find("integer `73917`"),
            std::string::npos);
}

// A key given as a field's name (unknown, or written twice), or in a list
// read in place of a record that holds a secret: refused by kind, never
// quoted, and nothing reaches the cloud.
TEST_F(SecretArguments, AKeyAsAFieldNameOrInAListIsNeverShown) {
  const std::string quoted = "\"" + std::string(key) + "\"";
  const std::size_t sent = server.requests().size();
  struct Case {
    std::string tool, arguments, found;
  };
  const std::string fields_of[][2] = {{"set_apify_token", "`token`"},
                                      {"set_github_token", "`token`"},
                                      {"set_publora_key", "`key`"},
                                      {"add_publora_key", "`name` or `key`"},
                                      {"update_publora_key", "`id` or `change`"}};
  std::vector<Case> cases;
  for (const auto& [tool, fields] : fields_of) {
    cases.push_back({tool, "{" + quoted + ":\"x\"}", "an unknown field, expected " + fields});
    cases.push_back({tool, "{" + quoted + ":1," + quoted + ":2}", "a duplicate field"});
    cases.push_back({tool, "[" + quoted + "]", "invalid type: sequence, expected struct "});
  }
  const std::string change_fields = "one of `name`, `key`, `publishes`";
  cases.push_back({"update_publora_key", R"({"id":"k1","change":{)" + quoted + R"(:"x"}})",
                   "an unknown field, expected " + change_fields});
  cases.push_back({"update_publora_key",
                   R"({"id":"k1","change":{"name":{)" + quoted + ":1," + quoted + ":2}}}",
                   "a duplicate field"});
  cases.push_back({"update_publora_key", R"({"id":"k1","change":[)" + quoted + "]}",
                   "invalid type: sequence, expected struct KeyChange"});
  cases.push_back({"update_publora_key", R"({"id":"k1","change":[7391739173917391739]})",
                   "invalid type: sequence, expected struct KeyChange"});
  cases.push_back({"update_publora_key", "[\"k1\",{\"key\":" + quoted + "}]",
                   "invalid type: sequence, expected struct KeyChangeArgs"});
  cases.push_back(
      {"add_publora_key", "[" + quoted + "]", "invalid type: sequence, expected struct NewKeyArgs"});
  cases.push_back({"add_publora_key", "[\"Agency\"," + quoted + "]",
                   "invalid type: sequence, expected struct NewKeyArgs"});
  // A field of the tool's own written twice is still named.
  cases.push_back({"set_apify_token", R"({"token":"a","token":"b"})", "duplicate field `token`"});
  cases.push_back(
      {"update_publora_key", R"({"id":"k1","change":{"key":"a","key":"b"}})", "duplicate field `key`"});
  for (const auto& c : cases) {
    const std::string answer = call(c.tool, c.arguments);
    EXPECT_NE(answer.find("failed to deserialize parameters: " + c.found), std::string::npos)
        << c.tool << " " << c.arguments << ": " << answer;
    EXPECT_EQ(answer.find("SECRET"), std::string::npos) << c.tool << " " << c.arguments << ": " << answer;
    EXPECT_EQ(answer.find("739173"), std::string::npos) << c.tool << " " << c.arguments << ": " << answer;
  }
  EXPECT_EQ(server.requests().size(), sent);  // each refused before a request
  EXPECT_EQ(host->logged().find("SECRET"), std::string::npos) << host->logged();
  EXPECT_EQ(log.text().find("SECRET"), std::string::npos) << log.text();
  // A tool holding no secret still names what it does not know.
  EXPECT_NE(call("remove_publora_key", R"({"id":"k1",)" + quoted + ":1}")
                .find("unknown field `" + std::string(key)),
            std::string::npos);
  EXPECT_NE(call("remove_publora_key", "{" + quoted + ":1," + quoted + ":2}")
                .find("duplicate field `" + std::string(key) + "`"),
            std::string::npos);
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
