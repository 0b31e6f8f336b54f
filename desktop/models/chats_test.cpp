/*
 * Pins how chats, messages and what hangs on a message (images, files, pages) are read from and
 * written to JSON, and the schemas given for them. The reading tables compare the outcome with an
 * exact error text, so a change in wording, field order or which fields may be missing shows up
 * here. The writing and schema tests then fix the key order and the definitions.
 */
#include "desktop/models/chats.h"

#include <gtest/gtest.h>

#include "desktop/models/images.h"
#include "desktop/models/messages.h"
#include "desktop/models/test_support.h"
#include "desktop/uploads/sent_file.h"
#include "json/cases.h"
#include "json/record.h"
#include "json/testing_support.h"
#include "testing/source_files.h"

namespace plovern_lib::models {
namespace {

namespace json = plovern_core::json;
using json::Json;
using json::cases::run_all;
using messages::Message;

// Holds just the keys a message can't do without. `images` is among them even when the list is
// empty, while `files` and `attachments` may be left out. A new required field on the record has
// to be added here too, or the tests that start from this text fail on reading.
constexpr const char* minimal_message =
    R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","images":[],"createdAt":5})";

TEST(ChatRecords, RoundTrip) {
  testing::expect_round_trips<Message>();
  testing::expect_round_trips<chats::Chat>();
  testing::expect_round_trips<images::Attached>();
  testing::expect_round_trips<messages::PageRef>();
  testing::expect_round_trips<uploads::SentFile>();
}

// Where several fields are missing, the first in declared order is named:
// `{"chatId":"c1","text":"Hi"}` lacks `id`, `role` and `images`, and the error names `id`. A wrong
// type is refused rather than converted, so `"5"` and `5.5` both fail for `createdAt`. Unknown
// keys are skipped in the message itself but refused inside `compacted`.
TEST(ChatRecords, MessageReadingCases) {
  // In the array form a value's place decides its field. Four values fill `id` to `text`; places 4
  // to 7 (`toolInput` to `proposalId`) may be absent but place 8, `images`, may not, which is why
  // the short case reports length 8 and not 4. A fifteenth value is reported as trailing
  // characters instead of a wrong length. `files` may be missing, yet an explicit null is refused,
  // because it is a list.
  run_all<Message>({
      {"the six required", minimal_message, ""},
      {"unknown keys skipped",
       R"({"id":"m1","chatId":"c1","role":"tool","text":"t","images":[],"createdAt":5,"x":[1]})", ""},
      {"no images", R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","createdAt":5})",
       "missing field `images`"},
      {"no id first", R"({"chatId":"c1","text":"Hi"})", "missing field `id`"},
      {"id twice",
       R"({"id":"m1","id":"m2","chatId":"c1","role":"user","text":"Hi","images":[],"createdAt":5})",
       "duplicate field `id`"},
      {"unknown role",
       R"({"id":"m1","chatId":"c1","role":"assistant","text":"Hi","images":[],"createdAt":5})",
       "unknown variant `assistant`, expected one of `user`, `claude`, `error`, `tool`, `compaction`"},
      {"unknown tool status",
       R"({"id":"m1","chatId":"c1","role":"tool","text":"t","toolStatus":"ok","images":[],"createdAt":5})",
       "unknown variant `ok`, expected one of `running`, `done`, `failed`"},
      {"time as text", R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","images":[],"createdAt":"5"})",
       "invalid type: string \"5\", expected i64"},
      {"fractional time",
       R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","images":[],"createdAt":5.5})",
       "invalid type: floating point `5.5`, expected i64"},
      {"images null", R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","images":null,"createdAt":5})",
       "invalid type: null, expected a sequence"},
      {"files null",
       R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","images":[],"files":null,"createdAt":5})",
       "invalid type: null, expected a sequence"},
      {"any tool input",
       R"({"id":"m1","chatId":"c1","role":"tool","text":"t","toolInput":[1,{"a":null}],"images":[],"createdAt":5})",
       ""},
      {"image without type",
       R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","images":[{"id":"i"}],"createdAt":5})",
       "missing field `mediaType`"},
      {"file without size",
       R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","images":[],"files":[{"id":"f","name":"a","mediaType":"b"}],"createdAt":5})",
       "missing field `bytes`"},
      {"page without url",
       R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","images":[],"page":{"title":"t"},"createdAt":5})",
       "missing field `url`"},
      {"compaction refuses other keys",
       R"({"id":"m1","chatId":"c1","role":"compaction","text":"s","images":[],"compacted":{"before":1,"after":2,"saved":1},"createdAt":5})",
       "unknown field `saved`, expected `before` or `after`"},
      {"unknown attachment kind",
       R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","images":[],"attachments":[{"kind":"note"}],"createdAt":5})",
       "unknown variant `note`, expected one of `idea`, `publication`, `lead`, `asset`, `channel`, `member`, "
       "`setting`, `strategy`"},
      {"array form", R"(["m1","c1","user","Hi",null,null,null,null,[],[],null,[],null,5])", ""},
      {"array form short", R"(["m1","c1","user","Hi"])",
       "invalid length 8, expected struct Message with 14 elements"},
      {"array form long", R"(["m1","c1","user","Hi",null,null,null,null,[],[],null,[],null,5,6])",
       "trailing characters"},
      {"trailing data", R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","images":[],"createdAt":5} x)",
       "trailing characters"},
      {"a text", R"("m1")", "invalid type: string \"m1\", expected struct Message"},
  });
  // `title` may be absent or null, but a present value must be text. The array `["c1"]` reports
  // length 2 because place 1 is `title`, which can be missing, and place 2 is `createdAt`, which
  // can't.
  run_all<chats::Chat>({
      {"without title", R"({"id":"c1","createdAt":1,"updatedAt":2})", ""},
      {"title null", R"({"id":"c1","title":null,"createdAt":1,"updatedAt":2})", ""},
      {"no updatedAt", R"({"id":"c1","createdAt":1})", "missing field `updatedAt`"},
      {"title twice", R"({"id":"c1","title":"a","title":"b","createdAt":1,"updatedAt":2})",
       "duplicate field `title`"},
      {"title a number", R"({"id":"c1","title":3,"createdAt":1,"updatedAt":2})",
       "invalid type: integer `3`, expected a string"},
      {"array form, title left out", R"(["c1"])", "invalid length 2, expected struct Chat with 4 elements"},
      {"array form", R"(["c1",null,1,2])", ""},
  });
  // The media type is read as plain text with no check against the image types, so "text/plain"
  // passes here; code that needs a real image type has to check it for itself.
  run_all<images::Attached>({
      {"any type reads", R"({"id":"i1","mediaType":"text/plain"})", ""},
      {"array form short", R"(["i1"])", "invalid length 1, expected struct Attached with 2 elements"},
  });
}

TEST(ChatRecords, MessageMissingPartsReadAsNone) {
  const auto m = json::from_text<Message>(minimal_message);
  ASSERT_TRUE(m) << m.error();
  // `tool_input` can hold any JSON, so its absence shows as a JSON null and not as an empty
  // optional like the fields checked next.
  EXPECT_TRUE(m->tool_input.is_null());
  EXPECT_FALSE(m->tool_status || m->tool_output || m->proposal_id || m->page || m->compacted);
  EXPECT_TRUE(m->files.empty() && m->attachments.empty());
  const auto from_value = json::from_value<Message>(Json::parse(minimal_message));
  ASSERT_TRUE(from_value) << from_value.error();
  EXPECT_TRUE(*from_value == *m);
}

// Reading and writing aren't symmetric: six keys are enough to read a message, but writing gives
// all fourteen, with null for what is none and `[]` for empty lists. The order is that of the
// record's fields.
TEST(ChatRecords, MessageWritesEveryField) {
  const auto m = json::from_text<Message>(minimal_message);
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(json::to_text(*m),
            R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","toolInput":null,"toolStatus":null,)"
            R"("toolOutput":null,"proposalId":null,"images":[],"files":[],"page":null,"attachments":[],)"
            R"("compacted":null,"createdAt":5})");
  EXPECT_EQ(json::to_text(chats::Chat{.id = "c1", .title = {}, .created_at = 1, .updated_at = 2}),
            R"({"id":"c1","title":null,"createdAt":1,"updatedAt":2})");
}

TEST(ChatRecords, MessageSchema) {
  // The handle returned here is gone after this statement, while `s` is used to the end of the
  // test. That works because the schema object is kept and shared, as the last check shows by
  // comparing addresses.
  const auto& s = *json::output_schema<Message>();
  EXPECT_FALSE(s.contains("title") || s.contains("description"));
  // `files` and `attachments` aren't listed although writing gives them: the list says what a
  // reader insists on.
  EXPECT_EQ(s["required"], Json::parse(R"(["id","chatId","role","text","images","createdAt"])"));
  std::vector<std::string> keys;
  for (const auto& [k, _] : s["properties"].items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "chatId", "role", "text", "toolInput", "toolStatus",
                                            "toolOutput", "proposalId", "images", "files", "page",
                                            "attachments", "compacted", "createdAt"}));
  EXPECT_TRUE(json::cases::same_schema(
      s["properties"],
      json::testing_support::read_json_file(
          plovern_testing::desktop_source_file("models/testdata/message.properties.json").string())
          .dump()));
  for (const char* name : {"plovern_core::messages::Role", "plovern_core::messages::ToolStatus", "Attached",
                           "SentFile", "PageRef", "Attachment", "Compacted"})
    EXPECT_TRUE(s["$defs"].contains(name)) << name;
  // This and the next two comparisons repeat the definitions word for word, descriptions included,
  // so editing a field's description means editing it here too.
  EXPECT_TRUE(json::cases::same_schema(s["$defs"]["Attached"], R"({
    "type": "object", "description": "An image as its message lists it: which one, and its type, without its bytes.",
    "properties": { "id": { "type": "string" },
                    "mediaType": { "type": "string", "description": "\"image/jpeg\", \"image/png\", \"image/gif\" or \"image/webp\"." } },
    "required": ["id", "mediaType"] })"));
  EXPECT_TRUE(json::cases::same_schema(s["$defs"]["SentFile"], R"({
    "type": "object",
    "description": "A file as its message lists it, without its bytes. In JSON:\n`{ \"id\": \"…\", \"name\": \"Q3 deck.pdf\", \"mediaType\": \"application/pdf\", \"bytes\": 482113 }`.",
    "properties": { "id": { "type": "string" }, "name": { "type": "string" }, "mediaType": { "type": "string" },
                    "bytes": { "type": "integer", "format": "int64" } },
    "required": ["id", "name", "mediaType", "bytes"] })"));
  EXPECT_TRUE(json::cases::same_schema(s["$defs"]["PageRef"], R"({
    "type": "object", "description": "Which page a message carried, as the chat names it.",
    "properties": { "title": { "type": "string", "description": "\"Maya Thornton | LinkedIn\"." },
                    "url": { "type": "string", "description": "\"https://www.linkedin.com/in/maya-thornton/\"." } },
    "required": ["title", "url"] })"));
  // A second request answers the very same object.
  EXPECT_EQ(json::output_schema<Message>().get(), &s);
}

TEST(ChatRecords, ChatSchema) {
  const auto& s = *json::output_schema<chats::Chat>();
  // A chat refers to no other record, so the expected text has no `$defs`. `title` allows null and
  // is missing from `required`, matching the reading cases where it is null or absent.
  EXPECT_TRUE(json::cases::same_schema(testing::without_empty_defs(s), R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "type": "object",
    "properties": {
      "id": { "type": "string" },
      "title": { "type": ["string", "null"], "description": "The start of its first message; `None` until the user writes in it." },
      "createdAt": { "type": "integer", "format": "int64" },
      "updatedAt": { "type": "integer", "format": "int64", "description": "When its last message was written." } },
    "required": ["id", "createdAt", "updatedAt"] })"));
  // The list of messages in a chat's answer references the one definition.
  EXPECT_TRUE(testing::listed_definitions<Message>("Message").contains("Message"));
}

}  // namespace
}  // namespace plovern_lib::models
