// The chat screens' window commands through the dispatcher, against the
// stand-in cloud: what each sends and what the page reads.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "desktop/commands/test_calls.h"
#include "desktop/shell/managed_state.h"
#include "desktop/state/signed_in_fixture.h"
#include "testing/fake_claude.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Reply;

// Used both as the cloud's reply and as the expected answer, so it must stay in the exact form the
// page reads, null title included.
constexpr const char* chats_chat = R"({"id":"c1","title":null,"createdAt":1,"updatedAt":2})";
constexpr const char* chats_message =
    R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","images":[],"createdAt":5})";
// The same as the page reads it: every member, null or [] where it has none.
constexpr const char* chats_message_written =
    R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","toolInput":null,"toolStatus":null,"toolOutput":null,)"
    R"("proposalId":null,"images":[],"files":[],"page":null,"attachments":[],"compacted":null,"createdAt":5})";

// Replies are set for chat c1 and image i1 alone. The tests use c2, c9 and i2 for what the cloud
// does not have, so giving one of those a reply here would turn such a row into a found one.
class ChatCommands : public SignedInTest {
 protected:
  void SetUp() override {
    // The base goes first, because the lines after it use its state and its server.
    SignedInTest::SetUp();
    managed.manage(state);
    // The "session" member is in the cloud's reply but not in the view the page gets, so its
    // absence from the answer is tested too.
    const std::string shown = std::string(R"({"chat":)") + chats_chat + R"(,"messages":[)" + chats_message +
                              R"(],"session":{"id":"s","device":"d"}})";
    const std::string changed = std::string(R"({"chat":)") + chats_chat + R"(,"messages":[)" + chats_message + "]}";
    server.on("GET", "/v1/orgs/o1/chats", Reply::json(200, std::string(R"({"chats":[)") + chats_chat + "]}"));
    server.on("POST", "/v1/orgs/o1/chats", Reply::json(200, chats_chat));
    server.on("GET", "/v1/orgs/o1/chats/c1", Reply::json(200, shown));
    server.on("GET", "/v1/orgs/o1/chats/c1/messages", Reply::json(200, changed));
    server.on("GET", "/v1/orgs/o1/images/i1", Reply::json(200, R"({"data":"AAAA","mediaType":"image/png"})"));
    server.on("DELETE", "/v1/orgs/o1/chats/c1", Reply::json(200, "{}"));
  }
  ManagedState managed;
};

// Every row makes one call and checks both sides of it: the text the page reads and the exact list
// of requests the cloud received.
TEST_F(ChatCommands, EachSendsWhatItsOperationSends) {
  const std::string chat = chats_chat;
  const std::string message = chats_message_written;
  struct Row {
    const char* command;
    Json args;
    std::vector<std::string> requests;
    std::string answer;  // exactly what the page reads
  };
  // `since` reads as an object or as a list in field order: ["m0"] gives after=m0, and ["m0",
  // ["t1"]] adds refresh=t1. Several refresh ids travel as one value joined by commas, so t1, t2
  // and t3 become t1%2Ct2%2Ct3. A null `after` is left out of the query.
  const std::vector<Row> rows = {
      {"chats", {}, {"GET /v1/orgs/o1/chats"}, "[" + chat + "]"},
      {"start_chat", {}, {"POST /v1/orgs/o1/chats"}, chat},
      {"chat", {{"id", "c1"}}, {"GET /v1/orgs/o1/chats/c1"}, ""},
      {"chat", {{"id", "c2"}}, {"GET /v1/orgs/o1/chats/c2"}, "null"},
      {"chat_changes", {{"id", "c1"}, {"since", Json::object()}}, {"GET /v1/orgs/o1/chats/c1/messages"}, ""},
      {"chat_changes", {{"id", "c1"}, {"since", Json::array({"m0"})}}, {"GET /v1/orgs/o1/chats/c1/messages?after=m0"}, ""},
      {"chat_changes",
       {{"id", "c1"}, {"since", {{"after", nullptr}, {"refresh", {"t1", "t2", "t3"}}}}},
       {"GET /v1/orgs/o1/chats/c1/messages?refresh=t1%2Ct2%2Ct3"}, ""},
      {"chat_changes", {{"id", "c1"}, {"since", Json::array({"m0", {"t1"}})}},
       {"GET /v1/orgs/o1/chats/c1/messages?after=m0&refresh=t1"}, ""},
      {"chat_changes", {{"id", "c9"}, {"since", Json::object()}}, {"GET /v1/orgs/o1/chats/c9/messages"}, "null"},
      {"message_image", {{"id", "i1"}}, {"GET /v1/orgs/o1/images/i1"}, R"({"mediaType":"image/png","data":"AAAA"})"},
      {"message_image", {{"id", "i2"}}, {"GET /v1/orgs/o1/images/i2"}, "error: no image with id i2"},
      {"delete_chat", {{"id", "c1"}}, {"DELETE /v1/orgs/o1/chats/c1"}, "true"},
      {"delete_chat", {{"id", "c2"}}, {"DELETE /v1/orgs/o1/chats/c2"}, ""},
  };
  const std::string view = "{\"chat\":" + chat + ",\"messages\":[" + message + "],\"answering\":false}";
  for (const auto& row : rows) {
    // The server keeps the requests of earlier rows, so the count taken here marks where this
    // row's begin.
    const auto before = server.requests().size();
    // Rows written with {} for their arguments hold a null Json, which is sent as an empty object.
    const std::string got = shown(call_command(managed, row.command, row.args.is_null() ? Json::object() : row.args));
    std::string expected = row.answer;
    // An empty `answer` picks the usual one: "false" for delete_chat, where the chat was not there
    // to delete, and the full view for the reads.
    if (expected.empty()) expected = std::string(row.command) == "delete_chat" ? "false" : view;
    EXPECT_EQ(got, expected) << row.command << " " << row.args.dump();
    std::vector<std::string> sent;
    for (const auto& r : server.requests_since(before)) sent.push_back(r.method + " " + r.target);
    EXPECT_EQ(sent, row.requests) << row.command << " " << row.args.dump();
  }
}

// A chat counts as answering while its id is in the agent's busy_chats, and the full read and the
// changes must agree on it.
TEST_F(ChatCommands, AnsweringShowsInBothReads) {
  {
    // The inner scope gives the lock up before the calls below, whose answers depend on the same
    // set.
    std::lock_guard hold(state->agent->lock);
    state->agent->busy_chats.insert("c1");
  }
  for (const auto& [command, args] : std::vector<std::pair<const char*, Json>>{
           {"chat", {{"id", "c1"}}}, {"chat_changes", {{"id", "c1"}, {"since", Json::object()}}}})
    EXPECT_TRUE(shown(call_command(managed, command, args)).ends_with(R"("answering":true})")) << command;
}

TEST_F(ChatCommands, UnreadableArgumentsSendNothing) {
  struct Row {
    const char* command;
    Json args;
    const char* sentence;
  };
  // A missing `since` and a null one get different reasons. As a list it needs one or two
  // elements, so [] and ["a", [], "b"] are both refused, and an object may not hold a field such
  // as "before".
  const std::vector<Row> rows = {
      {"chat_changes", {{"id", "c1"}}, "error: invalid args `since` for command `chat_changes`: command chat_changes missing required key since"},
      {"chat_changes", {{"id", "c1"}, {"since", nullptr}}, "error: invalid args `since` for command `chat_changes`: "},
      {"chat_changes", {{"id", "c1"}, {"since", Json::array()}}, "error: invalid args `since` for command `chat_changes`: "},
      {"chat_changes", {{"id", "c1"}, {"since", Json::array({"a", Json::array(), "b"})}}, "error: invalid args `since`"},
      {"chat_changes", {{"id", "c1"}, {"since", {{"before", "m1"}}}}, "error: invalid args `since`"},
      {"chat", Json::object(), "error: invalid args `id` for command `chat`: command chat missing required key id"},
      {"message_image", {{"id", 7}}, "error: invalid args `id`"},
      {"open_message_file", {{"chatId", "c1"}}, "error: invalid args `fileId`"},
  };
  for (const auto& row : rows)
    EXPECT_TRUE(shown(call_command(managed, row.command, row.args)).starts_with(row.sentence))
        << row.command << " " << row.args.dump() << ": " << shown(call_command(managed, row.command, row.args));
  // Checked once after the loop: the server's list is not cleared between rows, so a request from
  // any of them would show here.
  EXPECT_TRUE(server.requests().empty());
}

// A session without a token counts as signed out. The state goes to a second ManagedState after
// the session is kept, so the calls see that session and not the one from SetUp.
TEST_F(ChatCommands, SignedOutSendsNothing) {
  keep_session("{}");
  ManagedState signed_out_state;
  signed_out_state.manage(state);
  // One set of arguments serves the three commands: the `id` that chats and start_chat do not take
  // is no reason to refuse them.
  for (const char* command : {"chats", "start_chat", "chat"})
    EXPECT_EQ(shown(call_command(signed_out_state, command, {{"id", "c1"}})), std::string("error: ") + signed_out)
        << command;
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ChatCommands, StartingAChatTellsTheWindowOnce) {
  // The refusal is used up by the first call, and the second gets the reply from SetUp. The single
  // event at the end therefore shows that a refused start tells the window nothing.
  server.once("POST", "/v1/orgs/o1/chats", Reply::refusal(403, "Not in this org."));
  EXPECT_EQ(shown(call_command(managed, "start_chat")), "error: Not in this org.");
  ASSERT_EQ(shown(call_command(managed, "start_chat")), chats_chat);
  EXPECT_EQ(window(), std::vector<std::string>{R"(monitor-changed ["chats"])"});
}

TEST(ClaudeCodeCommand, AsksTheClaudeCodeOnThePath) {
  plovern_testing::FakeClaude claude;
  // The scripted output is chosen by argument: "--version" supplies the version and "auth" the
  // signed-in flag, and the command joins both in one answer.
  claude.script({plovern_testing::fake::out("2.1.0 (Claude Code)")}, "--version");
  claude.script({plovern_testing::fake::out(R"({"loggedIn":true})")}, "auth");
  // Copied into a string before PATH is changed, because the pointer getenv gives may not outlive
  // the setenv.
  const char* old = std::getenv("PATH");
  const std::string kept = old ? old : "";
  ::setenv("PATH", claude.folder().c_str(), 1);
  ManagedState managed;  // no state: the command needs none
  const auto got = shown(call_command(managed, "claude_code"));
  ::setenv("PATH", kept.c_str(), 1);
  EXPECT_EQ(got, R"j({"version":"2.1.0 (Claude Code)","signedIn":true})j");
}

}  // namespace
}  // namespace plovern_lib::testing
