/*
 * Drives whole MCP sessions from the client's side and checks the lines that come back. A scripted
 * client writes JSON-RPC lines to one end of a socket pair, a thread serves the other end against
 * a test host, and the test compares the answers and the host's log. The host runs each submitted
 * call on the submitting thread unless a test holds it, which makes the order of answers
 * predictable. Further tests put a relay between client and session, hand the client's own streams
 * to the session, or connect through a listener's socket path. Most of them rely on lines being
 * taken in order, so the answer to a later ping proves what happened to the lines before it.
 */
#include "desktop/mcp/session.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <future>
#include <deque>
#include <thread>

#include "desktop/log/log.h"
#include "desktop/mcp/bridge.h"
#include "desktop/mcp/relay_hand_over.h"
#include "desktop/mcp/relay_test_support.h"
#include "desktop/mcp/server.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/test_state.h"
#include "testing/test_folder.h"

namespace plovern_lib::mcp {
namespace {

// The application side the sessions run against: flags a test sets, and a
// pool that runs each call at once unless the test holds it.
class TestHost : public Host {
 public:
  AppState& state() override { return *app_; }
  bool signed_in() const override { return signed_in_; }
  bool moving_to_cloud() const override { return moving_; }
  // Runs the task on the calling thread, or queues it while the host is held. The empty stop token
  // it passes never fires, so a task run here can only be stopped by the session itself.
  void submit(std::function<void(std::stop_token)> task) override {
    std::unique_lock hold(lock_);
    if (!held_) {
      // The lock goes before the task runs: the task logs through log(), which takes the same
      // mutex, and that mutex is not recursive, so keeping it would deadlock.
      hold.unlock();
      return task({});
    }
    waiting_.push_back(std::move(task));
  }
  std::string version() const override { return "9.9.9"; }
  void log(logs::Level level, std::string_view event, std::string_view message, logs::Json context) override {
    std::lock_guard hold(lock_);
    logged.push_back(logs::Entry{0, level, std::string(event), std::string(message), std::move(context)});
  }
  std::vector<logs::Entry> logged;
  // Copies the matching entries under the lock, so a test can poll this while a server thread is
  // still logging.
  std::vector<logs::Entry> logged_as(std::string_view event) {
    std::lock_guard hold(lock_);
    std::vector<logs::Entry> found;
    for (const auto& e : logged)
      if (e.event == event) found.push_back(e);
    return found;
  }

  void hold() { held_ = true; }
  // Takes the whole queue out under the lock, then runs it without the lock, in the order the
  // tasks came and on the thread of the test. Since held_ is already false by then, a task
  // submitted meanwhile runs at once and is not left in the queue.
  void release() {
    std::deque<std::function<void(std::stop_token)>> tasks;
    {
      std::lock_guard hold(lock_);
      held_ = false;
      tasks.swap(waiting_);
    }
    for (auto& task : tasks) task({});
  }
  // Atomic because a test changes them between calls while the connection's threads read them.
  std::atomic<bool> signed_in_{true}, moving_{false};

 private:
  // A client with no session: the account tools answer without a request.
  std::shared_ptr<AppState> app_ = testing::make_test_state(std::make_shared<CloudClient>(
      std::make_shared<cloud::CloudConnection>("http://127.0.0.1:1"), "d", nullptr));
  std::mutex lock_;
  bool held_ = false;
  std::deque<std::function<void(std::stop_token)>> waiting_;
};

// A scripted client on one end of a socket pair; the session serves the other.
class LineClient {
 public:
  // Opens the pair and gives one end to the server thread, which owns it from then on. The stop
  // token passed is empty, so this connection ends only through its socket or its limits.
  explicit LineClient(std::shared_ptr<TestHost> host, ConnectionLimits limits = {}) : host_(std::move(host)) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
      throw std::runtime_error("socketpair");
    mine_ = platform::Fd(ends[0]);
    server_ = std::thread([host = host_, theirs = platform::Fd(ends[1]), limits]() mutable {
      serve_mcp_connection(host, std::move(theirs), {}, nullptr, limits);
    });
    reader_.emplace(mine_.get(), std::size_t{64} << 20);
  }
  // Shutting down both directions lets the server read the end of its input and return. Without it
  // the join would wait forever, as nothing else tells that thread to stop.
  ~LineClient() {
    ::shutdown(mine_.get(), SHUT_RDWR);
    server_.join();
  }
  int fd() const { return mine_.get(); }
  // ASSERT_TRUE needs a function returning void, and a failure here leaves only send(): the test
  // itself goes on.
  void send(std::string_view line) { ASSERT_TRUE(platform::send_all(mine_.get(), std::string(line) + "\n")); }
  // Reads what comes until the server closes; the count of lines read.
  std::size_t read_to_end() {
    std::size_t n = 0;
    while (reader_->next()) ++n;
    return n;
  }
  // Waits for the next line, whichever request it answers; the ids are not matched here. A closed
  // connection gives the JSON string "no answer", which no expected object equals.
  Json read() {
    auto line = reader_->next();
    if (!line) return Json("no answer");
    return Json::parse(*line);
  }
  Json ask(std::string_view line) {
    send(line);
    return read();
  }
  // Puts `arguments` into the line as raw text, so a test can send what a Json value cannot hold,
  // such as {"limit":1,"limit":2}. When it is empty the "arguments" member is left out altogether,
  // which is how the missing-field cases are made.
  Json call(std::string_view name, std::string_view arguments = "", int id = 7) {
    std::string params = R"({"name":")" + std::string(name) + "\"";
    if (!arguments.empty()) params += R"(,"arguments":)" + std::string(arguments);
    return ask(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":)" +
               params + "}}");
  }
  // Waits for the answer, so the client's name is settled before the test sends its next line. The
  // name decides which tools are listed and is what the log gives as the client. It may be called
  // again on the same session, and the later name then counts.
  Json initialize(std::string_view client, std::string_view version = "2025-06-18") {
    return ask(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":")" +
               std::string(version) + R"(","capabilities":{},"clientInfo":{"name":")" + std::string(client) +
               R"(","version":"1"}}})");
  }

 private:
  std::shared_ptr<TestHost> host_;
  platform::Fd mine_;
  std::thread server_;
  std::optional<platform::LineReader> reader_;
};

// Needs a tool result with at least one content item, be it an error result or a record. A
// protocol error has "error" in place of "result", so the tests check that member instead of
// calling this.
std::string text_of(const Json& answer) {
  return answer["result"]["content"][0]["text"];
}

const std::string signed_out =
    "No one is signed in to Plovern on this computer. Open the Plovern window and sign in first.";
const std::string moving =
    "Plovern is moving this computer's data to the cloud. Open the Plovern window and let the backup finish "
    "first.";
const std::string fields_text = "`fields` is a list of dotted paths, e.g. [\"name\", \"leads.name\"].";

TEST(McpSession, NegotiatesTheProtocolVersion) {
  // The server's own version, 2026-07-28, is not agreed to in a handshake: asking for it gives
  // 2025-11-25, the newest below it. A later version and the malformed "2025-06-1" come out the
  // same, so an unknown version is never an error here.
  const std::pair<std::string, std::string> cases[] = {
      {"2024-11-05", "2024-11-05"}, {"2025-03-26", "2025-03-26"}, {"2025-06-18", "2025-06-18"},
      {"2025-11-25", "2025-11-25"}, {"2026-07-28", "2025-11-25"}, {"2027-01-01", "2025-11-25"},
      {"2025-06-1", "2025-11-25"},
  };
  auto host = std::make_shared<TestHost>();
  LineClient client(host);
  for (const auto& [asked, answered] : cases) {
    Json answer = client.initialize("c", asked);
    EXPECT_EQ(answer["result"]["protocolVersion"], answered) << asked;
    EXPECT_EQ(answer["result"]["serverInfo"], Json::parse(R"({"name":"plovern","version":"9.9.9"})"));
    EXPECT_EQ(answer["result"]["capabilities"], Json::parse(R"({"tools":{}})"));
    EXPECT_TRUE(
        answer["result"]["instructions"].get<std::string>().starts_with("Plovern monitors LinkedIn leads."));
  }
  // A version that is no string at all is treated like an unknown one.
  EXPECT_EQ(negotiate_protocol_version(Json(5)), "2025-11-25");
}

TEST(McpSession, ChecksTheMetaOfRequestsThatNameTheirVersion) {
  const std::string v = "io.modelcontextprotocol/protocolVersion",
                    c = "io.modelcontextprotocol/clientCapabilities";
  struct Case {
    std::string meta;
    int code;
    std::string message;
  };
  // Naming either key makes both required, and a key of the wrong type counts as missing: with 5
  // for the version and [] for the capabilities, both are listed, version first. With neither key,
  // as in {"other":1}, the request passes unchecked. A well-formed _meta naming 2026-07-28 gets
  // past the check, but ping is an unknown method under that version.
  const Case cases[] = {
      {R"({")" + v + R"(":"2030-01-01",")" + c + R"(":{}})", -32022, "Unsupported protocol version"},
      {R"({")" + v + R"(":"2025-06-18"})", -32602,
       "request _meta is missing or has malformed required fields: " + c},
      {R"({")" + c + R"(":{}})", -32602, "request _meta is missing or has malformed required fields: " + v},
      {R"({")" + v + R"(":5,")" + c + R"(":[]})", -32602,
       "request _meta is missing or has malformed required fields: " + v + ", " + c},
      {R"({")" + v + R"(":"2026-07-28",")" + c + R"(":{}})", -32601, "ping"},
      {R"({")" + v + R"(":"2025-06-18",")" + c + R"(":{}})", 0, ""},
      {R"({"other":1})", 0, ""},
  };
  auto host = std::make_shared<TestHost>();
  LineClient client(host);
  for (const auto& k : cases) {
    Json answer = client.ask(R"({"jsonrpc":"2.0","id":3,"method":"ping","params":{"_meta":)" + k.meta + "}}");
    // Code 0 marks the cases that pass, where ping gives its usual empty result.
    if (k.code == 0) {
      EXPECT_EQ(answer["result"], Json::object()) << k.meta;
      continue;
    }
    EXPECT_EQ(answer["error"]["code"], k.code) << k.meta;
    EXPECT_EQ(answer["error"]["message"], k.message) << k.meta;
    // Only this error carries data: the version asked for and all those supported. The list
    // includes 2026-07-28, which a request may name in its _meta although initialize never settles
    // on it.
    if (k.code == -32022) {
      EXPECT_EQ(
          answer["error"]["data"],
          Json::parse(
              R"({"requested":"2030-01-01","supported":["2024-11-05","2025-03-26","2025-06-18","2025-11-25","2026-07-28"]})"));
    }
  }
}

TEST(McpSession, AnswersEveryOtherMethodByTheTable) {
  // Listings of things the server does not have answer with an empty list, while reading or
  // getting one of them is an unknown method. The message of that error is just the method's name.
  const std::pair<std::string, std::string> cases[] = {
      {"ping", R"({"result":{}})"},
      {"completion/complete", R"({"result":{"completion":{"values":[]}}})"},
      {"prompts/list", R"({"result":{"prompts":[]}})"},
      {"resources/list", R"({"result":{"resources":[]}})"},
      {"resources/templates/list", R"({"result":{"resourceTemplates":[]}})"},
      {"logging/setLevel", R"({"error":{"code":-32601,"message":"logging/setLevel"}})"},
      {"prompts/get", R"({"error":{"code":-32601,"message":"prompts/get"}})"},
      {"resources/read", R"({"error":{"code":-32601,"message":"resources/read"}})"},
      {"subscriptions/listen", R"({"error":{"code":-32601,"message":"subscriptions/listen"}})"},
      {"tasks/get", R"({"error":{"code":-32601,"message":"tasks/get"}})"},
      {"anything/else", R"({"error":{"code":-32601,"message":"anything/else"}})"},
  };
  auto host = std::make_shared<TestHost>();
  LineClient client(host);
  for (const auto& [method, expected] : cases) {
    Json answer = client.ask(R"({"jsonrpc":"2.0","id":"a","method":")" + method + R"("})");
    Json want = Json::parse(expected);
    // The envelope and the case's one member make up the whole expected answer, so the comparison
    // also fails on a member too many. The id is a string here, to show that it comes back with
    // the type it was sent with.
    Json full = {{"jsonrpc", "2.0"}, {"id", "a"}};
    for (const auto& [k, val] : want.items()) full[k] = val;
    EXPECT_EQ(answer, full) << method;
  }
  Json discover = client.ask(R"({"jsonrpc":"2.0","id":2,"method":"server/discover"})")["result"];
  // The five are the entries of protocol_versions; a version added there has to be counted here
  // too.
  EXPECT_EQ(discover["supportedVersions"].size(), 5u);
  EXPECT_EQ(discover["serverInfo"]["name"], "plovern");
  EXPECT_EQ(discover["_meta"]["io.modelcontextprotocol/serverInfo"]["version"], "9.9.9");
}

TEST(McpSession, FramesLinesStrictly) {
  auto host = std::make_shared<TestHost>();
  LineClient client(host);
  // The id is null where none can be read, and kept where it can: a message lacking its method or
  // its "jsonrpc" is still answered for id 9. An empty batch gets one error, not an empty array. A
  // leading byte order mark and a trailing carriage return are accepted. The batch of three gets
  // two answers, its notification none. A byte that is not UTF-8 spoils the whole line, so even a
  // readable id 5 is answered as null.
  const std::pair<std::string, std::string> cases[] = {
      {"{not json", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
      {"[]", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"},
      {"5", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"},
      {R"({"jsonrpc":"2.0","id":9})",
       R"({"jsonrpc":"2.0","id":9,"error":{"code":-32600,"message":"Invalid Request"}})"},
      {R"({"id":9,"method":"ping"})",
       R"({"jsonrpc":"2.0","id":9,"error":{"code":-32600,"message":"Invalid Request"}})"},
      {"\xEF\xBB\xBF{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":\"ping\"}\r",
       R"({"jsonrpc":"2.0","id":4,"result":{}})"},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","method":"notifications/initialized"},{"jsonrpc":"2.0","id":2,"method":"nope"}])",
       R"([{"jsonrpc":"2.0","id":1,"result":{}},{"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"nope"}}])"},
      {"{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"ping\",\"params\":{\"s\":\"\xff\"}}",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(client.ask(line), Json::parse(expected)) << line;
  // Blank lines, notifications and answers to us are not answered.
  client.send("");
  client.send("   \t");
  client.send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  client.send(R"({"jsonrpc":"2.0","id":77,"result":{}})");
  // ask() reads the very next line, so an answer to any of the four lines before would turn up
  // here in place of id 6.
  EXPECT_EQ(client.ask(R"({"jsonrpc":"2.0","id":6,"method":"ping"})")["id"], 6);
}

TEST(McpSession, ListsTheSetThatSuitsTheClient) {
  auto host = std::make_shared<TestHost>();
  LineClient client(host);
  // Every page's tools: the extension's listing can take more than one.
  auto count = [&] {
    Json request = Json::parse(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})");
    std::size_t tools = 0;
    // Follows the cursors until a page has none. The bound of ten pages ends the walk even if the
    // cursors never did.
    for (int page = 0; page < 10; ++page) {
      const Json result = client.ask(request.dump())["result"];
      tools += result["tools"].size();
      if (!result.contains("nextCursor")) break;
      request["params"]["cursor"] = result["nextCursor"];
    }
    return tools;
  };
  // Both counts are exact, so adding or removing a tool means changing them: the extension's set
  // has nine more tools, 302 against 293.
  EXPECT_EQ(count(), 293u);  // no initialize yet
  client.initialize("plovern-extension");
  EXPECT_EQ(count(), 302u);
  // The tool itself answers (this state has no session).
  EXPECT_EQ(text_of(client.call("list_chats")), "You're signed out. Sign in again.");
  // The name is compared with its case, so this spelling gets the common set. It also shows that a
  // second initialize takes the extension's tools away again: list_chats, which answered a moment
  // ago, is no longer found.
  client.initialize("Plovern-Extension");
  EXPECT_EQ(count(), 293u);
  Json missing = client.call("list_chats");
  EXPECT_EQ(missing["error"], Json::parse(R"({"code":-32602,"message":"tool not found"})"));
}

TEST(McpSession, RefusesCallsWhileSignedOutOrMoving) {
  struct Case {
    bool signed_in, moving;
    std::string tool, arguments, text;
  };
  // check_extension runs past the refusals and reads its arguments.
  const std::string unread = "failed to deserialize parameters: missing field `version`";
  // Signed out comes before moving when both hold. The refusal also comes before the tool is
  // looked up, so no_such_tool gets the sign-in text and not "tool not found". Tools are exempted
  // by exact name: Get_account is refused where get_account would not be. A malformed `fields` is
  // reported before the tool reads its arguments, whereas an empty list is well formed and lets
  // check_extension go on to miss its `version`.
  const Case cases[] = {
      {false, false, "get_logs", "", signed_out},
      {false, true, "get_logs", "", signed_out},
      {true, true, "get_logs", "", moving},
      {false, false, "check_extension", "", unread},
      {false, true, "check_extension", "", unread},
      {false, false, "get_accounts", "", signed_out},
      {false, false, "Get_account", "", signed_out},
      {false, false, "no_such_tool", "", signed_out},
      {false, false, "check_extension", R"({"fields":null})", fields_text},
      {true, false, "check_extension", R"({"fields":"name"})", fields_text},
      {true, false, "get_logs", R"({"fields":[1]})", fields_text},
      {true, false, "check_extension", R"({"fields":[]})", unread},
  };
  auto host = std::make_shared<TestHost>();
  LineClient client(host);
  for (const auto& c : cases) {
    host->signed_in_ = c.signed_in;
    host->moving_ = c.moving;
    Json answer = client.call(c.tool, c.arguments);
    EXPECT_EQ(text_of(answer), c.text) << c.tool << c.arguments;
    EXPECT_EQ(answer["result"]["isError"], true);
    // An error result carries its text alone, with no structured record beside it.
    EXPECT_FALSE(answer["result"].contains("structuredContent"));
  }
  // get_account is never refused: signed out, it says so.
  host->signed_in_ = false;
  host->moving_ = true;
  Json account = client.call("get_account", "");
  EXPECT_EQ(account["result"]["isError"], false) << account;
  EXPECT_EQ(account["result"]["structuredContent"], Json::parse(R"({"account":{"state":"signed-out"}})"));
}

TEST(McpSession, CallsToolsReadingArgumentsStrictlyAndLogsThem) {
  auto host = std::make_shared<TestHost>();
  LineClient client(host);
  client.initialize("claude-code");
  struct Case {
    std::string tool, arguments;
    std::string text_start;  // of an error answer; empty for a record
    bool protocol_error;
  };
  // Strictness depends on the tool: get_logs refuses a field it does not know, while get_status
  // and check_for_update ignore theirs, even one with a duplicate key nested inside. Bad arguments
  // give a result with isError set, since the tool exists; only an unknown tool name gives a
  // protocol error.
  const Case cases[] = {
      {"get_logs", R"({"limit":1})", "", false},
      {"get_logs", R"({"limit":1,"limit":2})", "failed to deserialize parameters: duplicate field `limit`",
       false},
      {"get_logs", R"({"since":1})", "failed to deserialize parameters: unknown field `since`", false},
      {"get_logs", R"({"limit":-1})", "failed to deserialize parameters: invalid value", false},
      {"list_org_members", "", "failed to deserialize parameters: missing field `orgId`", false},
      {"list_org_members", R"({"orgId":"o1"})", "You're signed out. Sign in again.", false},
      {"get_status", R"({"anything":1})", "You're signed out. Sign in again.", false},
      {"check_for_update", R"({"x":{"x":1,"x":2}})", "this development copy", false},
      {"no_such_tool", "", "", true},
  };
  for (const auto& c : cases) {
    Json answer = client.call(c.tool, c.arguments);
    if (c.protocol_error) {
      EXPECT_EQ(answer["error"], Json::parse(R"({"code":-32602,"message":"tool not found"})"));
      continue;
    }
    const Json& result = answer["result"];
    if (c.text_start.empty()) {
      EXPECT_EQ(result["isError"], false) << c.tool << result.dump();
      // The text is the same record written compactly, so a client that reads only the text misses
      // nothing.
      EXPECT_EQ(result["content"][0]["text"], plovern_core::json::dump(result["structuredContent"]));
    } else {
      EXPECT_EQ(result["isError"], true) << c.tool;
      EXPECT_TRUE(text_of(answer).starts_with(c.text_start)) << c.tool << ": " << text_of(answer);
    }
  }
  // The refused call is not logged; every call that reached a tool set is.
  host->signed_in_ = false;
  client.call("get_logs");
  host->signed_in_ = true;
  std::vector<Json> called;
  for (const auto& e : host->logged)
    if (e.event == "mcp-called") called.push_back(Json{{"tool", e.message}, {"context", e.context}});
  // One entry for each of the nine cases, failures and the unknown tool included; the call refused
  // while signed out adds none.
  ASSERT_EQ(called.size(), 9u);
  EXPECT_EQ(called[0]["tool"], "get_logs");
  EXPECT_EQ(called[0]["context"]["client"], "claude-code");
  EXPECT_EQ(called[0]["context"]["failed"], false);
  EXPECT_TRUE(called[0]["context"]["ms"].is_number_integer());
  EXPECT_EQ(called[8]["tool"], "no_such_tool");
  EXPECT_EQ(called[8]["context"]["failed"], true);
  // The order counts as well as the names. It is not alphabetical, so the context has to keep its
  // keys in the order they were put in.
  const std::string keys[] = {"client", "ms", "failed"};
  std::size_t i = 0;
  for (const auto& [k, v] : called[0]["context"].items()) EXPECT_EQ(k, keys[i++]);
  // A projection of a real answer: each entry keeps only its event.
  Json projected = client.call("get_logs", R"({"limit":3,"fields":["entries.event"]})")["result"];
  ASSERT_EQ(projected["isError"], false);
  ASSERT_TRUE(projected["structuredContent"]["entries"].is_array());
  for (const auto& entry : projected["structuredContent"]["entries"]) EXPECT_EQ(entry.size(), 1u);
  // The text is made from the projected record, not from the full one, so both shrink together.
  EXPECT_EQ(projected["content"][0]["text"], plovern_core::json::dump(projected["structuredContent"]));
}

TEST(McpSession, CallsThatAnswerFromMemoryAreAnsweredWhileThePoolIsBusy) {
  auto host = std::make_shared<TestHost>();
  LineClient client(host);
  host->hold();
  // The update check of a copy without an updater answers at once; a call
  // that may go to the cloud waits its turn.
  client.send(R"({"jsonrpc":"2.0","id":60,"method":"tools/call","params":{"name":"get_status"}})");
  // call() reads the next line, and get_status is still held, so an answer here can only have been
  // made without the pool. Sent to the pool, this call would wait for a release that comes only
  // afterwards.
  EXPECT_EQ(client.call("check_for_update", "", 62)["id"], 62);
  host->release();
  EXPECT_EQ(client.read()["id"], 60);
  const auto called = host->logged_as("mcp-called");
  ASSERT_EQ(called.size(), 2u);
  // The call that came second is logged first, because get_status did not run until the release.
  EXPECT_EQ(called[0].message, "check_for_update");
}

TEST(McpSession, ClientIsNullBeforeInitializeAndCancelledAnswersAreDropped) {
  auto host = std::make_shared<TestHost>();
  LineClient client(host);
  host->hold();
  client.send(R"({"jsonrpc":"2.0","id":50,"method":"tools/call","params":{"name":"get_status"}})");
  client.send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":50}})");
  client.send(R"({"jsonrpc":"2.0","id":51,"method":"tools/call","params":{"name":"get_status"}})");
  // Lines are handled in order, so this answer shows that both calls and the cancellation were
  // taken in before the release. Without it the release could come first, and call 50 would be
  // answered before it was cancelled.
  EXPECT_EQ(client.ask(R"({"jsonrpc":"2.0","id":1,"method":"ping"})")["id"], 1);
  host->release();
  // The held calls run in the order they came, so an answer to 50 would be read here ahead of 51.
  EXPECT_EQ(client.read()["id"], 51);
  EXPECT_EQ(client.ask(R"({"jsonrpc":"2.0","id":2,"method":"ping"})")["id"], 2);
  // Cancelling a call already answered leaves a later call of the same id alone.
  client.send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":51}})");
  // If the late cancellation of 51 were remembered, this new call with the same id would go
  // unanswered and the read would never return.
  EXPECT_EQ(client.call("get_status", "", 51)["id"], 51);
}

TEST(McpSession, BoundsBatchesByRequestsAndByTheBytesOfTheirAnswer) {
  auto host = std::make_shared<TestHost>();
  LineClient client(host);
  // Gives one line holding n requests for the same method, with the ids 0 to n-1.
  auto batch = [](std::size_t n, std::string_view method) {
    std::string line = "[";
    for (std::size_t i = 0; i < n; ++i)
      line += (i ? "," : "") + std::string(R"({"jsonrpc":"2.0","id":)") + std::to_string(i) + R"(,"method":")" +
              std::string(method) + "\"}";
    return line + "]";
  };
  const std::string too_many = "Invalid Request: a batch holds at most " + std::to_string(most_batch_requests) +
                               " requests";
  const std::string too_big = "Internal error: a batch's answers hold at most " +
                              std::to_string(most_batch_answer_bytes) + " bytes";
  struct Case {
    std::size_t requests;
    std::string method;
    std::size_t answers;  // 0: one error
    int code;
    std::string message;
  };
  // Sixty-four requests pass and sixty-five do not. The 10,000 listings fail with the code for the
  // count, so the count is checked before any answer is gathered. Two listings of about half a
  // megabyte each fit in 4 MiB; sixty-four come to some 32 MB, and the one error replaces every
  // answer, even those that would have fitted.
  const Case cases[] = {
      {most_batch_requests, "ping", most_batch_requests, 0, ""},
      {most_batch_requests + 1, "ping", 0, -32600, too_many},
      {10'000, "tools/list", 0, -32600, too_many},
      {2, "tools/list", 2, 0, ""},
      {most_batch_requests, "tools/list", 0, -32603, too_big},
  };
  for (const auto& c : cases) {
    Json answer = client.ask(batch(c.requests, c.method));
    if (c.answers) {
      ASSERT_TRUE(answer.is_array()) << c.requests << c.method;
      EXPECT_EQ(answer.size(), c.answers);
      continue;
    }
    // The error belongs to no single request, so its id is null, and it is one object, not an
    // array.
    EXPECT_EQ(answer, (Json{{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", c.code}, {"message", c.message}}}}))
        << c.requests << c.method;
  }
  // The session serves on.
  EXPECT_EQ(client.ask(R"({"jsonrpc":"2.0","id":9,"method":"ping"})")["id"], 9);
}

TEST(McpSession, AClientThatDoesNotReadIsDroppedAndHoldsUpNoOtherClient) {
  struct Case {
    std::string name;
    ConnectionLimits limits;
    std::string reason;
  };
  // Forty listings of about half a megabyte make some 20 MB. In the second case that is far past
  // the 2 MiB of most_unsent_bytes but below the 64 MiB of pause_reading_bytes, so the first of
  // these limits comes into play and the second does not.
  const Case cases[] = {
      {"time", {.longest_stall = std::chrono::milliseconds(300)}, "took none of its answers for 300 ms"},
      // Past the budget the answers wait, and the stall alone lets it go.
      {"bytes and time",
       {.pause_reading_bytes = 64 << 20, .most_unsent_bytes = 2 << 20, .longest_stall = std::chrono::milliseconds(300)},
       "took none of its answers for 300 ms"},
  };
  for (const auto& c : cases) {
    auto host = std::make_shared<TestHost>();
    // Declared outside the inner block so that it outlives the slow client and can be asked once
    // more after that one is gone.
    LineClient other(host);
    {
      LineClient slow(host, c.limits);
      // Each listing answers about half a megabyte; the client reads none.
      std::string lines;
      for (int i = 0; i < 40; ++i) lines += R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})" "\n";
      // Sent from a thread of its own, because the send may block once the server takes no more
      // from this client. Its result is ignored: being dropped halfway through is what the test
      // expects.
      std::thread writer([&] { (void)platform::send_all(slow.fd(), lines); });
      // Another client is answered while that one is stuck.
      EXPECT_EQ(other.ask(R"({"jsonrpc":"2.0","id":3,"method":"ping"})")["id"], 3) << c.name;
      // The server lets it go, saying why; what it had sent ends short of
      // the 40 answers.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      // The drop is logged by a server thread at a time the test cannot know, so it is polled for,
      // with a minute allowed for slow machines.
      while (host->logged_as("mcp-dropped").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_LT(slow.read_to_end(), 40u) << c.name;
      ::shutdown(slow.fd(), SHUT_RDWR);
      // The shutdown just before makes a send that is still blocked fail; without it this join
      // could hang.
      writer.join();
    }
    // The slow client's destructor has joined its server thread by now, so a second entry for the
    // same drop would be seen here.
    const auto dropped = host->logged_as("mcp-dropped");
    ASSERT_EQ(dropped.size(), 1u) << c.name;
    EXPECT_NE(dropped[0].message.find(c.reason), std::string::npos) << dropped[0].message;
    EXPECT_EQ(dropped[0].level, logs::Level::warn);
    EXPECT_EQ(other.ask(R"({"jsonrpc":"2.0","id":4,"method":"ping"})")["id"], 4) << c.name;
  }
}

// A registry of tools of about 7.5 KB each: 302 of them are as large as the
// extension's would be with every tool real, over twice Chrome's frame.
class RegistryHost final : public TestHost {
 public:
  // All names are in place before the first row is made from them, and all rows before the set is
  // merged, so nothing moves while something is being built from it. The padded numbers, tool_000
  // to tool_301, sort by name in the same order as by number.
  explicit RegistryHost(int count = 302) {
    names_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) names_.push_back(fmt::format("tool_{:03}", i));
    rows_.reserve(names_.size());
    for (const auto& name : names_)
      rows_.push_back(Tool{name, description(), &schema, &schema, nullptr, false});
    set_.merge(rows_);
  }
  // Gives every client the same set, so a difference between two listings comes from the paging
  // alone.
  const ToolSet& tool_set(const std::string*) const override { return set_; }

 private:
  static std::string_view description() {
    static const std::string text(3000, 'd');
    return text;
  }
  static SchemaPtr schema() {
    static const SchemaPtr shared = std::make_shared<const Json>(
        Json{{"type", "object"}, {"properties", {{"text", {{"type", "string"}, {"description", std::string(2200, 's')}}}}}});
    return shared;
  }
  std::vector<std::string> names_;
  std::vector<Tool> rows_;
  ToolSet set_;
};

TEST(McpSession, PagesAListingTooLargeForChromesFrameThroughTheChromeHost) {
  int in[2], out[2], app[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, app), 0);
  // Each pipe end is named after the side that holds it: the test plays Chrome and writes to
  // chrome_in, the relay reads host_in, writes host_out and talks to the session over host_app.
  platform::Fd chrome_in(in[1]), host_in(in[0]), host_out(out[1]), chrome_out(out[0]), host_app(app[0]);
  auto host = std::make_shared<RegistryHost>();
  std::thread server([host, theirs = platform::Fd(app[1])]() mutable { serve_mcp_connection(host, std::move(theirs)); });
  std::thread relay([&] {
    EXPECT_TRUE(relay_chrome_frames(host_in.get(), host_out.get(), host_app.get(),
                                    {.quiet = std::chrono::milliseconds(50)}));
    // Closed as soon as the relay returns: the session then reads the end of its socket, and the
    // join of the server thread can finish.
    host_out = platform::Fd();
    host_app = platform::Fd();
  });
  auto ask = [&](const Json& message) -> Json {
    const std::string body = message.dump();
    const auto n = static_cast<std::uint32_t>(body.size());
    // Each message is preceded by its length in four bytes, lowest first: a body of 300 bytes,
    // 0x12c, starts with 2c 01 00 00.
    std::string framed{static_cast<char>(n & 0xff), static_cast<char>(n >> 8 & 0xff),
                       static_cast<char>(n >> 16 & 0xff), static_cast<char>(n >> 24 & 0xff)};
    EXPECT_TRUE(platform::send_all(chrome_in.get(), framed + body));
    unsigned char header[4];
    if (::read(chrome_out.get(), header, 4) != 4) return Json("no answer");
    // The highest byte is widened before its shift; as a plain int, a value of 128 or more would
    // be shifted into the sign bit.
    const std::size_t length = header[0] | header[1] << 8 | header[2] << 16 | std::size_t{header[3]} << 24;
    EXPECT_LE(length, std::size_t{1} << 20);
    std::string answer(length, '\0');
    // A pipe hands over a large message in pieces, so one read seldom gets a whole page.
    for (std::size_t got = 0; got < length;) {
      const ssize_t r = ::read(chrome_out.get(), answer.data() + got, length - got);
      if (r <= 0) return Json("cut short");
      got += static_cast<std::size_t>(r);
    }
    return Json::parse(answer);
  };
  const Json listing = list_tools(host->tool_set(nullptr));
  ASSERT_GT(listing.dump().size(), std::size_t{2} << 20);

  ask(Json::parse(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"plovern-extension","version":"1"}}})"));
  Json walked = Json::array();
  // The id is repeated in every answer and counts towards the frame, so a long one tests the room
  // that a page leaves for the envelope.
  Json request = Json::parse(R"({"jsonrpc":"2.0","id":"a long id of the kind a client may choose, 0123456789","method":"tools/list"})");
  std::size_t pages = 0;
  for (;;) {
    const Json answer = ask(request);
    ASSERT_TRUE(answer.contains("result")) << answer.dump().substr(0, 300);
    ++pages;
    for (const auto& tool : answer["result"]["tools"]) walked.push_back(tool);
    if (!answer["result"].contains("nextCursor")) break;
    ASSERT_LT(pages, 10u);
    request["params"]["cursor"] = answer["result"]["nextCursor"];
  }
  // A page holds at most 1,048,576 - 16,384 = 1,032,192 bytes, which is about 137 tools of 7.5 KB,
  // so 302 tools need three pages.
  EXPECT_GE(pages, 3u);
  // Every tool once, in order, as the one listing holds them.
  EXPECT_EQ(walked, listing["tools"]);
  // A cursor the listing did not give is refused.
  for (const char* cursor : {"0", "01", "99", "x", ""}) {
    request["params"]["cursor"] = cursor;
    EXPECT_EQ(ask(request)["error"], Json::parse(R"({"code":-32602,"message":"Invalid params: unknown cursor"})"))
        << cursor;
  }
  request["params"]["cursor"] = 1;
  EXPECT_EQ(ask(request)["error"]["code"], -32602);
  // Ends the chain from Chrome's side: the relay reads the end of its input and returns, which
  // closes the session's socket. The relay is therefore joined before the server.
  chrome_in = platform::Fd();
  relay.join();
  server.join();

  // Any other client, whose answers pass through no frame, has it whole.
  LineClient other(host);
  const Json whole = other.ask(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})")["result"];
  EXPECT_EQ(whole["tools"], listing["tools"]);
  EXPECT_FALSE(whole.contains("nextCursor"));
}

TEST(McpSession, AListingThatFitsIsOnePageWhateverTheCursor) {
  // Forty tools of 7.5 KB are about 300 KB, well within one page. No cursor is ever given out
  // then, so one that is sent anyway is ignored, even a number, instead of being refused as it is
  // for a listing of several pages.
  auto host = std::make_shared<RegistryHost>(40);
  LineClient client(host);
  client.initialize("plovern-extension");
  for (const char* params : {"", R"(,"params":{"cursor":"1"})", R"(,"params":{"cursor":7})"}) {
    Json answer = client.ask(R"({"jsonrpc":"2.0","id":2,"method":"tools/list")" + std::string(params) + "}");
    EXPECT_EQ(answer["result"]["tools"].size(), 40u) << params;
    EXPECT_FALSE(answer["result"].contains("nextCursor"));
  }
}

// The `--mcp` relay's two standard streams as pipes of a client's, and a
// real session on the other end of the relay's socket.
class HandOverRig : public testing::RelayStreams {
 public:
  // The thread has its own share of the host and owns the application's end of the socket, but it
  // reads `stop` through this object, so the rig must outlive it; the destructor sees to that by
  // joining.
  HandOverRig() {
    server_ = std::thread([this, host = host, theirs = std::move(app_socket)]() mutable {
      serve_mcp_connection(host, std::move(theirs), stop.get_token());
    });
  }
  // Either the stop or the closed relay socket is enough to end the session. The thread may
  // already have been joined by server_ends(), and joining it twice would throw.
  ~HandOverRig() {
    stop.request_stop();
    relay_socket = platform::Fd();
    if (server_.joinable()) server_.join();
  }
  // The relay's side once it has handed its streams over: they are no longer its.
  Result<HandOverOutcome> hand_over() {
    // The offer comes first because it needs the descriptors open. Closing the rig's copies
    // afterwards matters to the tests: the client's output then ends exactly when the session lets
    // go of it.
    auto offered = offer_hand_over(relay_in.get(), relay_out.get(), relay_socket.get());
    relay_in = platform::Fd();
    relay_out = platform::Fd();
    return offered;
  }
  // Gives nothing both when the line cannot be sent and when the output has ended.
  std::optional<std::string> ping(int id) {
    if (!platform::send_all(client_in.get(), fmt::format(R"({{"jsonrpc":"2.0","id":{},"method":"ping"}})", id) + "\n"))
      return std::nullopt;
    return lines().next();
  }
  // Keeps one reader for the whole stream, made on first use: a new one for each call could lose
  // bytes that the last had read past its line.
  platform::LineReader& lines() {
    if (!lines_) lines_.emplace(client_out.get(), std::size_t{1} << 20);
    return *lines_;
  }
  void server_ends() { server_.join(); }

  std::shared_ptr<TestHost> host = std::make_shared<TestHost>();
  std::stop_source stop;

 private:
  std::thread server_;
  std::optional<platform::LineReader> lines_;
};

// Compared as raw text, so the order of the keys and the absence of spaces count too.
std::string pong(int id) { return fmt::format(R"({{"jsonrpc":"2.0","id":{},"result":{{}}}})", id); }

TEST(McpHandOver, TheSessionServesTheHandedStreamsAndTellsTheRelayHowItEnded) {
  // As the executable does: a client gone is a failed write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  struct Case {
    const char* name;
    std::function<void(HandOverRig&)> ending;
    Result<void> outcome;
  };
  const Case cases[] = {
      {"the client closes its input", [](HandOverRig& rig) { rig.client_in = platform::Fd(); }, {}},
      {"the client asks, then closes its input at once: the answer still comes",
       [](HandOverRig& rig) {
         ASSERT_TRUE(platform::send_all(rig.client_in.get(), R"({"jsonrpc":"2.0","id":9,"method":"ping"})" "\n"));
         rig.client_in = platform::Fd();
         EXPECT_EQ(rig.lines().next(), pong(9));
         // The output ends right after the one answer: the session closes it once the client's
         // input is done.
         EXPECT_FALSE(rig.lines().next());
       },
       {}},
      {"the client's output is gone while it still asks",
       [](HandOverRig& rig) {
         rig.client_out = platform::Fd();
         // The session may see its output gone before this line reaches it,
         // and then takes no more: it ends with EPIPE either way.
         (void)platform::send_all(rig.client_in.get(), R"({"jsonrpc":"2.0","id":9,"method":"ping"})" "\n");
       },
       std::unexpected(os_error(EPIPE))},
      {"the application shuts down", [](HandOverRig& rig) { rig.stop.request_stop(); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HandOverRig rig;
    auto offered = rig.hand_over();
    ASSERT_TRUE(offered);
    ASSERT_TRUE(offered->handed);
    EXPECT_EQ(offered->for_client, "");
    // The relay holds neither stream now: the session answers on them itself.
    for (int id = 1; id <= 3; ++id) EXPECT_EQ(rig.ping(id), pong(id));
    c.ending(rig);
    // The session reports its end over the relay's socket. A client closing its input and a
    // shutdown of the application both count as success; only a lost output is an error.
    EXPECT_EQ(wait_for_session_end(rig.relay_socket.get(), offered->after), c.outcome);
  }
}

TEST(McpHandOver, TheRelayGoingEndsTheHandedSession) {
  HandOverRig rig;
  auto offered = rig.hand_over();
  ASSERT_TRUE(offered && offered->handed);
  EXPECT_EQ(rig.ping(1), pong(1));
  // No answer passes over this socket any more, yet the session still watches it, so the relay's
  // end also ends a session that runs on the client's own streams.
  rig.relay_socket = platform::Fd();
  // Joined before the output is checked, so the session's copies of the streams are closed by
  // then. If the session went on, the test would hang here.
  rig.server_ends();
  // The session let go of the client's streams: its output ends.
  EXPECT_FALSE(rig.lines().next());
}

TEST(McpHandOver, OnlyTheRelaysFirstLineWithTwoDescriptorsHandsOver) {
  {
    // The request without descriptors is an unknown method, and the session goes on.
    HandOverRig rig;
    ASSERT_TRUE(platform::send_all(rig.relay_socket.get(), std::string(hand_over_request) + "\n"));
    platform::LineReader lines(rig.relay_socket.get(), 1 << 20);
    EXPECT_EQ(Json::parse(lines.next().value()),
              Json::parse(R"({"jsonrpc":"2.0","id":"plovern-hand-over","error":{"code":-32601,"message":"plovern/handOver"}})"));
    ASSERT_TRUE(platform::send_all(rig.relay_socket.get(), R"({"jsonrpc":"2.0","id":2,"method":"ping"})" "\n"));
    EXPECT_EQ(lines.next(), pong(2));
  }
  {
    // Descriptors sent with any other line are not kept: the pipe they name ends.
    HandOverRig rig;
    ASSERT_TRUE(send_with_fds(rig.relay_socket.get(), R"({"jsonrpc":"2.0","id":1,"method":"ping"})",
                              {rig.relay_out.get()}));
    platform::LineReader lines(rig.relay_socket.get(), 1 << 20);
    EXPECT_EQ(lines.next(), pong(1));
    // With the rig's own copy closed, only one kept by the session could still hold the pipe open,
    // and the read below would then wait instead of finding the end.
    rig.relay_out = platform::Fd();
    EXPECT_FALSE(rig.lines().next());
  }
  {
    // The request as a later line is a method like any other.
    HandOverRig rig;
    ASSERT_TRUE(send_with_fds(rig.relay_socket.get(), R"({"jsonrpc":"2.0","id":1,"method":"ping"})", {}));
    // The descriptors are sent along this time, so the refusal can only come from the request not
    // being the first line.
    ASSERT_TRUE(send_with_fds(rig.relay_socket.get(), hand_over_request, {rig.relay_in.get(), rig.relay_out.get()}));
    platform::LineReader lines(rig.relay_socket.get(), 1 << 20);
    EXPECT_EQ(lines.next(), pong(1));
    EXPECT_EQ(Json::parse(lines.next().value())["error"]["code"], -32601);
  }
}

// An application from before the hand-over: it answers the request as the
// unknown method it is, then echoes each line; or it refuses the client.
TEST(McpHandOver, AnApplicationThatDoesNotTakeTheStreamsIsRelayedAsBefore) {
  struct Case {
    const char* name;
    std::string first_answer;
    bool echoes;
    // What the client itself sees: the "unknown method" answer to the relay's own request is kept
    // from it, whereas a refusal, meant for the client, is passed on.
    std::vector<std::string> client_reads;
  };
  const std::string refusal =
      R"({"jsonrpc":"2.0","id":null,"error":{"code":-32000,"message":"Plovern serves at most 32 MCP clients at once. Close one and connect again."}})";
  const Case cases[] = {
      {"unknown method",
       R"({"jsonrpc":"2.0","id":"plovern-hand-over","error":{"code":-32601,"message":"plovern/handOver"}})", true,
       {"one", "two"}},
      {"refused", refusal, false, {refusal}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int in[2], out[2], app[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, app), 0);
    platform::Fd client_in(in[1]), relay_in(in[0]), relay_out(out[1]), client_out(out[0]), relay_socket(app[0]);
    std::thread old_app([&c, theirs = platform::Fd(app[1])] {
      // A plain read: descriptors sent along are dropped unseen.
      platform::LineReader lines(theirs.get(), 1 << 20);
      // Anything but the hand-over request as the first line ends this thread, and its socket with
      // it, so the client's expected lines would not come.
      if (lines.next() != hand_over_request) return;
      if (!platform::send_all(theirs.get(), c.first_answer + "\n") || !c.echoes) return;
      while (auto line = lines.next())
        if (!platform::send_all(theirs.get(), *line + "\n")) return;
    });
    // Runs beside the test because relay_mcp returns only when the relaying is over. Closing its
    // two descriptors afterwards is what lets the client read the end and the echoing thread leave
    // its loop.
    auto relayed = std::async(std::launch::async, [&] {
      auto done = relay_mcp(relay_in.get(), relay_out.get(), relay_socket.get());
      // The relay's process ends: the application sees its socket close.
      relay_out = platform::Fd();
      relay_socket = platform::Fd();
      return done;
    });
    if (c.echoes) {
      // Both lines go out at once, before the answer to the hand-over need be back, so this also
      // checks that input arriving meanwhile reaches the application whole and in order.
      ASSERT_TRUE(platform::send_all(client_in.get(), "one\ntwo\n"));
    }
    platform::LineReader lines(client_out.get(), 1 << 20);
    for (const auto& expected : c.client_reads) EXPECT_EQ(lines.next(), expected);
    client_in = platform::Fd();
    EXPECT_FALSE(lines.next());
    // Waits until the relay has closed its socket; only then can the echoing thread be joined.
    EXPECT_TRUE(relayed.get());
    old_app.join();
  }
}

TEST(McpListener, ServesClientsAndReportsAStopOnStandardError) {
  plovern_lib::testing::TestFolder folder;
  const auto path = folder.path() / "net.tamrick.plovern.mcp.test";
  auto host = std::make_shared<TestHost>();
  auto first = McpListener::spawn(host, path);
  std::optional<platform::Fd> client;
  // The socket may not be there yet when spawn returns, so connecting is tried for up to two
  // seconds.
  for (int i = 0; i < 200 && !client; ++i) {
    if (auto c = platform::connect_socket(path))
      client = std::move(*c);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(client);
  ASSERT_TRUE(platform::send_all(client->get(), "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n"));
  platform::LineReader lines(client->get(), 1000);
  EXPECT_EQ(lines.next(), R"({"jsonrpc":"2.0","id":1,"result":{}})");

  // A second server for the same user stops at once, saying why; the first serves on.
  ::testing::internal::CaptureStderr();
  // Destroyed as soon as it is made: its message has to be out when the destructor returns, as the
  // capture ends on the next line.
  McpListener::spawn(host, path).reset();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "plovern: the MCP server stopped: another Plovern serves MCP on " + path.string() + "\n");
  // The second server's end must leave the first one's socket file in place, or nobody could
  // connect any more. The file goes only with the first server, as checked below.
  auto again = platform::connect_socket(path);
  EXPECT_TRUE(again);
  first.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(McpListener, ServesClientsPastTheOldCapAndEndsThemAtShutdown) {
  plovern_lib::testing::TestFolder folder;
  const auto path = folder.path() / "net.tamrick.plovern.mcp.cap";
  auto host = std::make_shared<TestHost>();
  auto listener = McpListener::spawn(host, path);
  struct Client {
    platform::Fd fd;
    std::optional<platform::LineReader> lines;
    std::optional<std::string> ping() {
      if (!platform::send_all(fd.get(), "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n")) return std::nullopt;
      return lines->next();
    }
  };
  auto connect = [&]() -> Client {
    for (int i = 0; i < 500; ++i) {
      if (auto c = platform::connect_socket(path)) {
        Client client{std::move(*c), std::nullopt};
        // The reader gets the descriptor's number, which a move of the Fd does not change, so it
        // still fits after the client is returned and when the vector moves it.
        client.lines.emplace(client.fd.get(), 1000);
        return client;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // ADD_FAILURE, because the fatal kinds return without a value and cannot be used in a lambda
    // that returns a client.
    ADD_FAILURE() << "nothing listens";
    return {};
  };
  const std::string pong = R"({"jsonrpc":"2.0","id":1,"result":{}})";
  // Forty clients at once, more than were once served at once: each is served.
  std::vector<Client> clients;
  for (int i = 0; i < 40; ++i) clients.push_back(connect());
  // The pings start only once all forty are connected, so they really are open at the same time.
  for (auto& c : clients) EXPECT_EQ(c.ping(), pong);
  // One that leaves leaves the others served.
  clients.front().fd = platform::Fd();
  EXPECT_EQ(clients.back().ping(), pong);
  // Shutdown ends every session: their clients read the end.
  listener.reset();
  // Starts at 1, since the first client has already closed its own descriptor.
  for (std::size_t i = 1; i < clients.size(); ++i) EXPECT_FALSE(clients[i].lines->next());
}

// Tools of a test: one answering a text of as many bytes as asked.
class HugeAnswerHost final : public TestHost {
 public:
  HugeAnswerHost() { set_.merge(rows_); }
  const ToolSet& tool_set(const std::string*) const override { return set_; }

 private:
  // Without `bytes` the text is empty. The answer holds the text twice, once in the structured
  // record and once in the text content, so it is a little over twice as long as asked.
  static CallOutcome huge(AppState&, const CallArgs& args, std::stop_token) {
    return record_result(Json{{"text", std::string(args.value.value("bytes", std::size_t{0}), 'x')}});
  }
  const Tool rows_[1] = {Tool{"huge", "Answers `bytes` bytes.", &empty_input_schema, nullptr, &huge, false}};
  ToolSet set_;
};

TEST(McpSession, AnAnswerLargerThanAClientIsSentAtOnceIsAnErrorResultAndTheSessionGoesOn) {
  auto host = std::make_shared<HugeAnswerHost>();
  // The text counts twice: 400,000 bytes make an answer of about 800,000, within the limit of
  // 1,048,576, while 2,000,000 make one a little over 4,000,000. That is why the message is
  // expected to start with "The answer is 4000".
  const std::size_t most = std::size_t{1} << 20;
  LineClient client(host, {.pause_reading_bytes = most / 2, .most_unsent_bytes = most});
  // Just within: the answer comes as it is.
  Json small = client.call("huge", R"({"bytes":400000})", 3);
  EXPECT_EQ(small["result"]["isError"], false);
  EXPECT_EQ(small["result"]["structuredContent"]["text"].get<std::string>().size(), 400'000u);
  // Past it: an error result for the same id, saying how large the answer was.
  Json big = client.call("huge", R"({"bytes":2000000})", 4);
  ASSERT_EQ(big["id"], 4) << big.dump().substr(0, 300);
  EXPECT_EQ(big["result"]["isError"], true);
  EXPECT_FALSE(big["result"].contains("structuredContent"));
  const std::string text = text_of(big);
  EXPECT_TRUE(text.starts_with("The answer is 4000")) << text;
  EXPECT_NE(text.find(" bytes, more than the 1048576 Plovern sends a client at once."), std::string::npos) << text;
  // The session answers on.
  EXPECT_EQ(client.ask(R"({"jsonrpc":"2.0","id":5,"method":"ping"})")["id"], 5);
  EXPECT_EQ(client.call("huge", R"({"bytes":10})", 6)["result"]["isError"], false);
  // An answer that is too large costs the client that answer only, never its connection.
  EXPECT_TRUE(host->logged_as("mcp-dropped").empty());
}

}  // namespace
}  // namespace plovern_lib::mcp
