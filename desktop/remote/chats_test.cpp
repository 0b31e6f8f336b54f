/*
 * Checks the JSON that the chat calls read and write, and the path they ask for. Answers are
 * parsed from literal texts in tables of cases, where an empty third string means the text must
 * parse and any other is the exact error expected. Posted bodies are compared character for
 * character, first with literals and then with a reference built as a Json object. The last two
 * tests cover the text written for the window and the path that asks for a chat's changes.
 */
#include "desktop/remote/chats.h"

#include <gtest/gtest.h>

#include "json/cases.h"
#include "json/record.h"

namespace plovern_lib::remote {
namespace {

namespace json = plovern_core::json;
namespace messages = plovern_core::messages;
using json::Json;
using json::cases::run_all;
using models::ChatSince;
using models::chats::Changed;
using models::chats::Shown;

constexpr const char* chat = R"({"id":"c1","createdAt":1,"updatedAt":2})";
// The window-form test parses this message on its own and repeats its values in the expected text,
// so the two have to change together.
constexpr const char* message = R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","images":[],"createdAt":5})";

// The head lands before the "chat" key and must end with its own comma; the tail lands after the
// messages and must begin with one. For example, the tail `,"session":null` gives
// {"chat":{...},"messages":[{...}],"session":null}.
std::string with(const char* head, const char* tail = "") {
  return std::string("{") + head + R"("chat":)" + chat + R"(,"messages":[)" + message + "]" + tail + "}";
}

TEST(ChatAnswers, ShownChangedAndChats) {
  const auto no_session = with("");
  const auto null_session = with("", R"(,"session":null)");
  const auto session = with(R"("x":1,)", R"(,"session":{"id":"s1","device":"box","more":true})");
  const auto half_session = with("", R"(,"session":{"id":"s1"})");
  const auto no_chat = std::string(R"({"messages":[]})");
  const auto no_messages = std::string(R"({"chat":)") + chat + "}";
  // The texts joined inside this table are temporaries that live until the end of the whole
  // statement, so their c_str() pointers hold while run_all works. They would dangle if the table
  // were moved into a named array.
  run_all<Shown>({
      {"session absent", no_session.c_str(), ""},
      {"session null", null_session.c_str(), ""},
      {"session with extras", session.c_str(), ""},
      {"session without device", half_session.c_str(), "missing field `device`"},
      {"no chat", no_chat.c_str(), "missing field `chat`"},
      {"no messages", no_messages.c_str(), "missing field `messages`"},
      {"spaces around", (" \n" + no_session + "\t ").c_str(), ""},
      {"after the value", (no_session + " x").c_str(), "trailing characters"},
  });
  // The table only shows that these texts parse, so the values are checked here: a null session
  // reads as none, and the extra member "more" inside a session leaves no trace in the result.
  EXPECT_EQ(json::from_text<Shown>(null_session)->session, std::nullopt);
  EXPECT_EQ(json::from_text<Shown>(session)->session, (models::chats::Session{"s1", "box"}));
  // Extra members pass, but null does not stand for an empty list: "messages" must be a sequence.
  run_all<Changed>({
      {"with extras", with(R"("answering":true,)").c_str(), ""},
      {"messages null", R"({"chat":{"id":"c","createdAt":1,"updatedAt":2},"messages":null})",
       "invalid type: null, expected a sequence"},
  });
  run_all<models::chats::Chats>({
      {"empty", R"({"chats":[],"next":null})", ""},
      {"no list", R"({})", "missing field `chats`"},
  });
  run_all<models::chats::Image>({
      {"both", R"({"mediaType":"image/png","data":"AA==","id":"i"})", ""},
      {"no data", R"({"mediaType":"image/png"})", "missing field `data`"},
  });
  // Stricter than the answers above: a file to send refuses a member it does not know and a
  // repeated one. The repeated case holds all three required members, so the duplicate is its one
  // fault.
  run_all<uploads::FileToSend>({
      {"three", R"({"name":"a.pdf","mediaType":"application/pdf","data":"QQ=="})", ""},
      {"an extra field", R"({"name":"a","mediaType":"b","data":"","id":"f"})",
       "unknown field `id`, expected one of `name`, `mediaType`, `data`"},
      {"name twice", R"({"name":"a","name":"b","mediaType":"b","data":""})", "duplicate field `name`"},
  });
}

// One table feeds both the text reader and the reader of an already parsed value, so the two must
// agree on the wording of each error they share.
TEST(ChatAnswers, ChatSinceThroughBothReaders) {
  const json::cases::Case cases[] = {
      {"nothing", R"({})", ""},
      {"both", R"({"after":"m1","refresh":["a","b"]})", ""},
      {"after null", R"({"after":null})", ""},
      {"refresh null", R"({"refresh":null})", "invalid type: null, expected a sequence"},
      {"unknown field", R"({"after":"m1","before":"m0"})", "unknown field `before`, expected `after` or `refresh`"},
      {"after twice", R"({"after":"a","after":"b"})", "duplicate field `after`"},
      {"refresh of numbers", R"({"refresh":[1]})", "invalid type: integer `1`, expected a string"},
  };
  run_all<ChatSince>(cases);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A parsed object holds a key once: the repeated row is the text reader's.
    if (std::string_view(c.name) == "after twice") continue;
    const auto read = json::from_value<ChatSince>(Json::parse(c.text));
    EXPECT_EQ(read ? std::string() : read.error(), c.error);
  }
  // A null "after" equals an absent one, while the table shows that a null "refresh" is an error.
  EXPECT_EQ(json::from_text<ChatSince>(R"({"after":null})").value(), ChatSince{});
  const auto& schema = *models::describe_chat_since_schema();
  // The schema states the rules the cases test: "after" may be null, "refresh" may only be an
  // array of strings, and additionalProperties false matches the refusal of "before".
  EXPECT_TRUE(json::cases::same_schema(schema, R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "title": "ChatSince",
    "description": "What a reader of a chat already has, to read only what changed since: the window's and the\nextension's chat as each answer and tool call comes.",
    "type": "object",
    "properties": {
      "after": { "type": ["string", "null"], "description": "The id of the last message it has; none for none, which reads them all." },
      "refresh": { "type": "array", "items": { "type": "string" }, "default": [],
                   "description": "The ids of the messages it has that may have changed since: its tool calls still\nrunning. At most 100." } },
    "additionalProperties": false,
    "$defs": {} })"))
      << schema.dump(2);
}

// The post's body as the JSON request would write it: the reference the
// text written straight from the message must equal.
Json json_written_post_body(const MessageToPost& message) {
  // Json keeps the order in which members are added, and the dumps are compared as strings, so the
  // members must be added here in the order message_post_text writes them.
  Json body = Json::object();
  body["role"] = plovern_core::json::to_json(message.role);
  body["text"] = message.text;
  // An absent optional is written as null and never left out; page and compacted below follow the
  // same rule.
  body["proposalId"] = message.proposal_id ? Json(*message.proposal_id) : Json(nullptr);
  body["page"] = message.page ? models::messages::page_ref_to_value(*message.page) : Json(nullptr);
  // The lists start as explicit arrays because a default Json is null: without a push_back it
  // would dump as null where the sent text has [].
  Json images = Json::array();
  for (const auto& image : message.images) {
    Json one = Json::object();
    one["mediaType"] = image.media_type;
    one["data"] = image.data;
    images.push_back(std::move(one));
  }
  body["images"] = std::move(images);
  Json files = Json::array();
  for (const auto& file : message.files) files.push_back(plovern_core::json::to_json(file));
  body["files"] = std::move(files);
  Json attachments = Json::array();
  for (const auto& attachment : message.attachments)
    attachments.push_back(models::messages::serialize_attachment(attachment));
  body["attachments"] = std::move(attachments);
  body["compacted"] = message.compacted ? plovern_core::json::to_json(*message.compacted) : Json(nullptr);
  return body;
}

TEST(ChatAnswers, PostedBodies) {
  // Only the text is set, so the expected string also fixes the defaults: role "user", null for
  // the optionals and [] for the lists.
  MessageToPost plain;
  plain.text = "Hello";
  EXPECT_EQ(message_post_text(plain),
            R"({"role":"user","text":"Hello","proposalId":null,"page":null,"images":[],"files":[],)"
            R"("attachments":[],"compacted":null})");
  MessageToPost compaction;
  compaction.role = messages::Role::compaction;
  compaction.text = "So far.";
  compaction.compacted = messages::Compacted{26666, 6760};
  EXPECT_EQ(message_post_text(compaction),
            R"({"role":"compaction","text":"So far.","proposalId":null,"page":null,"images":[],"files":[],)"
            R"("attachments":[],"compacted":{"before":26666,"after":6760}})");
  messages::Attachment idea{messages::attached::Idea{{"i1", "# Why", {"Hiring"}, 7}}};
  // The strategy's data is a Json value, so it appears in the body as the array ["warm"] and not
  // as a quoted string.
  messages::Attachment strategy{messages::attached::Strategy{{"voice.tone", "Voice › Tone", Json::parse(R"(["warm"])"), 8}}};
  // Fills what the compaction message leaves out, so that between them the two give each member of
  // the body a real value.
  const MessageToPost full{.role = messages::Role::user,
                           .text = "See file:0",
                           .proposal_id = "p1",
                           .page = models::messages::PageRef{"Maya | LinkedIn", "https://x.test/in/maya"},
                           .images = {{"image/png", "iVBO"}},
                           .files = {{"deck.pptx", "application/octet-stream", "UEsD"}},
                           .attachments = {idea, strategy},
                           .compacted = {}};
  EXPECT_EQ(message_post_text(full),
            R"({"role":"user","text":"See file:0","proposalId":"p1",)"
            R"("page":{"title":"Maya | LinkedIn","url":"https://x.test/in/maya"},)"
            R"("images":[{"mediaType":"image/png","data":"iVBO"}],)"
            R"("files":[{"name":"deck.pptx","mediaType":"application/octet-stream","data":"UEsD"}],)"
            R"("attachments":[{"kind":"idea","id":"i1","body":"# Why","tags":["Hiring"],"takenAt":7},)"
            R"({"kind":"strategy","id":"voice.tone","title":"Voice › Tone","data":["warm"],"takenAt":8}],)"
            R"("compacted":null})");
  // The text sent is the body as the JSON request writes it, whatever the strings hold.
  MessageToPost odd = full;
  // Holds a tab, quotes, a backslash, a control character and a whole two-byte character, then
  // ends on the first byte of another whose second byte is missing.
  odd.text = "Tab\there, \"quoted\" \\ and \x01, caf\xc3\xa9, cut \xc3";
  // 0x7f is valid UTF-8 and needs no escape in JSON, whereas 0xff can never occur in UTF-8.
  odd.images = {{"image/png", "iVBO\x7f\n"}, {"\xff", ""}};
  // The name ends after two bytes of a three-byte character, and the proposal id below ends in a
  // continuation byte with nothing before it.
  odd.files.push_back({"na\"me\xe2\x82", "text/plain", "eA=="});
  odd.proposal_id = "p\x80";
  // With the replace handler, dump writes U+FFFD for broken UTF-8, where the default handler would
  // throw. The text written directly has to place its replacements identically.
  for (const auto& message : std::vector<MessageToPost>{plain, compaction, full, odd})
    EXPECT_EQ(message_post_text(message), json_written_post_body(message).dump(-1, ' ', false, Json::error_handler_t::replace));
}

TEST(ChatAnswers, WindowFormOfAMessageWithoutItsOptionalMembers) {
  const auto read = json::from_text<models::messages::Message>(message);
  ASSERT_TRUE(read) << read.error();
  // The serializer appends to the string it is given, so the bracket put here must survive; the
  // expected text opens with it and has no closing one.
  std::string out = "[";
  models::messages::serialize_chat_message(out, *read);
  EXPECT_EQ(out,
            R"([{"id":"m1","chatId":"c1","role":"user","text":"Hi","toolInput":null,"toolStatus":null,)"
            R"("toolOutput":null,"proposalId":null,"images":[],"files":[],"page":null,"attachments":[],)"
            R"("compacted":null,"createdAt":5})");
}

TEST(ChatAnswers, ChangesPaths) {
  // Without "after" the path has no query, but an empty "after" still writes "?after=", so none
  // and empty stay distinct in the request. An empty chat id gives no path at all.
  EXPECT_EQ(chat_changes_path("c 1", {}), "/chats/c%201/messages");
  EXPECT_EQ(chat_changes_path("", {}), std::nullopt);
  EXPECT_EQ(chat_changes_path("c", {.after = "", .refresh = {}}), "/chats/c/messages?after=");
}

}  // namespace
}  // namespace plovern_lib::remote
