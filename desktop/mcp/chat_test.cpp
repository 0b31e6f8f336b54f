// The extension panel's chat tools against the stand-in cloud: what each
// sends and answers, and the arguments each refuses.
#include <gtest/gtest.h>

#include "desktop/mcp/tool_test_support.h"

namespace plovern_lib::mcp {
namespace {

using plovern_testing::Reply;

// Already in the form the tools answer with, key order included, so the same text serves as the
// cloud's reply and as the expected answer.
constexpr const char* tool_chat = R"({"id":"c1","title":null,"createdAt":1,"updatedAt":2})";
// Leaves out the keys a message may lack, such as `files` and `page`; the tool's answer has to
// fill them in.
constexpr const char* tool_message =
    R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","images":[],"createdAt":5})";

class ChatTools : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    const std::string messages = std::string(R"("messages":[)") + tool_message + "]";
    server.on("GET", "/v1/orgs/o1/chats", Reply::json(200, std::string(R"({"chats":[)") + tool_chat + "]}"));
    server.on("POST", "/v1/orgs/o1/chats", Reply::json(200, tool_chat));
    // Carries a `session` key, which the tool does not pass on; its answer has `answering`
    // instead, false here.
    server.on("GET", "/v1/orgs/o1/chats/c1",
              Reply::json(200, std::string(R"({"chat":)") + tool_chat + "," + messages + R"(,"session":null})"));
    // Also answers when the request has a query, as the row with `after` and `refresh` shows.
    server.on("GET", "/v1/orgs/o1/chats/c1/messages",
              Reply::json(200, std::string(R"({"chat":)") + tool_chat + "," + messages + "}"));
    server.on("GET", "/v1/orgs/o1/images/i1", Reply::json(200, R"({"mediaType":"image/webp","data":"UklG"})"));
    server.on("DELETE", "/v1/orgs/o1/chats/c1", Reply::json(200, "{}"));
  }
};

// Pins both sides of each tool: the exact text it answers and the exact requests it sends, for
// known and unknown ids.
TEST_F(ChatTools, EachAnswersItsRecord) {
  // The cloud's message as the tool gives it: the 6 keys that came become 14, with null or an
  // empty list for those that were absent. The text is compared as a string, so the keys must keep
  // this order.
  const std::string message =
      R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","toolInput":null,"toolStatus":null,"toolOutput":null,)"
      R"("proposalId":null,"images":[],"files":[],"page":null,"attachments":[],"compacted":null,"createdAt":5})";
  // Shared by get_chat and get_chat_changes, whose answers differ only in the key around it.
  const std::string view =
      std::string(R"({"chat":)") + tool_chat + R"(,"messages":[)" + message + R"(],"answering":false})";
  // The answer is the record's JSON, or "error: " and the message when the tool itself failed.
  struct Row {
    const char* tool;
    const char* args;
    std::vector<std::string> requests;
    std::string answer;
  };
  // The rows for get_chat_changes show how `since` becomes a query: left out, `{}` or with an
  // empty `refresh` it adds none, while the ids a, b and c are joined by commas into one value,
  // escaped as `a%2Cb%2Cc`.
  const std::vector<Row> rows = {
      {"list_chats", "{}", {"GET /v1/orgs/o1/chats"}, std::string(R"({"chats":[)") + tool_chat + "]}"},
      {"start_chat", "{}", {"POST /v1/orgs/o1/chats"}, tool_chat},
      {"get_chat", R"({"chatId":"c1"})", {"GET /v1/orgs/o1/chats/c1"}, R"({"chat":)" + view + "}"},
      {"get_chat", R"({"chatId":"c2"})", {"GET /v1/orgs/o1/chats/c2"}, R"({"chat":null})"},
      {"get_chat_changes", R"({"chatId":"c1"})", {"GET /v1/orgs/o1/chats/c1/messages"}, R"({"changes":)" + view + "}"},
      {"get_chat_changes", R"({"chatId":"c1","since":{}})", {"GET /v1/orgs/o1/chats/c1/messages"},
       R"({"changes":)" + view + "}"},
      {"get_chat_changes", R"({"chatId":"c1","since":{"after":"m0","refresh":["a","b","c"]}})",
       {"GET /v1/orgs/o1/chats/c1/messages?after=m0&refresh=a%2Cb%2Cc"}, R"({"changes":)" + view + "}"},
      {"get_chat_changes", R"({"chatId":"c2","since":{"refresh":[]}})", {"GET /v1/orgs/o1/chats/c2/messages"},
       R"({"changes":null})"},
      {"get_message_image", R"({"imageId":"i1"})", {"GET /v1/orgs/o1/images/i1"},
       R"({"mediaType":"image/webp","data":"UklG"})"},
      {"get_message_image", R"({"imageId":"i2"})", {"GET /v1/orgs/o1/images/i2"}, "error: no image with id i2"},
      {"open_message_file", R"({"chatId":"c2","fileId":"f1"})", {"GET /v1/orgs/o1/chats/c2"},
       "error: No chat of yours has that id."},
      {"open_message_file", R"({"chatId":"c1","fileId":"f1"})", {"GET /v1/orgs/o1/chats/c1"},
       "error: No message of this chat has that file."},
      {"delete_chat", R"({"chatId":"c1"})", {"DELETE /v1/orgs/o1/chats/c1"}, R"({"deleted":true})"},
      {"delete_chat", R"({"chatId":"c2"})", {"DELETE /v1/orgs/o1/chats/c2"}, R"({"deleted":false})"},
  };
  for (const auto& row : rows) {
    // The server's log runs on through all the rows, so each looks only at what came after this
    // count.
    const auto before = count_sent();
    EXPECT_EQ(ask(row.tool, row.args), row.answer) << row.tool << " " << row.args;
    std::vector<std::string> sent;
    for (const auto& r : server.requests_since(before)) sent.push_back(r.method + " " + r.target);
    // Compares the whole list, so an extra request fails the row as much as a missing one.
    EXPECT_EQ(sent, row.requests) << row.tool << " " << row.args;
  }
}

// Arguments that do not fit their record are refused as a JSON-RPC error, not as a tool's error,
// and before the cloud is asked. The rows cover a missing key, an unknown one at the top and
// inside `since`, a wrong type and an unknown kind.
TEST_F(ChatTools, UnreadableArgumentsSendNothing) {
  const std::string refused = "rpc -32602 failed to deserialize parameters: ";
  struct Row {
    const char* tool;
    const char* args;
    std::string error;
  };
  // The wording comes from the descriptions in chat.h, so renaming a key there or changing the
  // order of the fields changes the texts expected here.
  const std::vector<Row> rows = {
      {"get_chat", "{}", refused + "missing field `chatId`"},
      {"get_chat_changes", R"({"chatId":"c1","since":{},"more":1})",
       refused + "unknown field `more`, expected `chatId` or `since`"},
      {"get_chat_changes", R"({"chatId":"c1","since":{"before":"m"}})",
       refused + "unknown field `before`, expected `after` or `refresh`"},
      {"get_message_image", R"({"imageId":3})", refused + "invalid type: integer `3`, expected a string"},
      {"open_message_file", R"({"chatId":"c1"})", refused + "missing field `fileId`"},
      {"search_references", R"({"query":"a","kind":"post"})",
       refused + "unknown variant `post`, expected one of `idea`, `publication`, `lead`, `asset`, `channel`, "
                 "`member`, `setting`, `strategy`"},
      {"search_references", "{}", refused + "missing field `query`"},
      {"delete_chat", R"({"id":"c1"})", refused + "unknown field `id`, expected `chatId`"},
  };
  for (const auto& row : rows) EXPECT_EQ(ask(row.tool, row.args), row.error) << row.tool << " " << row.args;
  // Checked once for all the rows: a single request from any of them fails it.
  EXPECT_EQ(count_sent(), 0u);
}

// Names every tool of the chat table by hand, so one added there needs its name here too. Each
// must be found in the extension's set and be absent from the full one, despite that set's name.
TEST_F(ChatTools, OnlyTheExtensionSetHoldsThem) {
  for (const char* name : {"list_chats", "start_chat", "get_chat", "get_chat_changes", "get_message_image",
                           "open_message_file", "send_message", "search_references", "delete_chat"}) {
    EXPECT_NE(extension_tool_set().find(name), nullptr) << name;
    EXPECT_EQ(full_tool_set().find(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace plovern_lib::mcp
