/*
 * Pins the JSON contract of attachments and of a few neighbouring message types: which texts are
 * read, the exact wording of each refusal, what is written back, and the generated schema. The
 * reading tests run tables of a case name, a JSON text and the expected error. The others read a
 * value and compare its written text, or pick single nodes out of a schema. Since messages and key
 * order are compared literally, reordering fields or kinds in a description fails here even when
 * the same JSON is still accepted.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "json/cases.h"
#include "json/record.h"
#include "messages/attachment.h"
#include "messages/role.h"

namespace plovern_core::messages {
namespace {

using json::Json;
using json::cases::run_all;

constexpr const char* kKinds = "`idea`, `publication`, `lead`, `asset`, `channel`, `member`, `setting`, `strategy`";

TEST(Attachment, ReadingCases) {
  // The rows cover both sides of each rule: a publication may lack its time and comment but not
  // carry an unknown key, and `data` may be null but not missing. The tag is checked as well,
  // whether last, absent, repeated or unknown.
  run_all<Attachment>({
      {"idea", R"({ "kind": "idea", "id": "i1", "body": "# Why we hire slowly", "tags": [], "takenAt": 1792000000000 })",
       ""},
      {"idea with a title", R"({ "kind": "idea", "id": "i1", "body": "b", "tags": [], "takenAt": 1, "title": "t" })",
       "unknown field `title`, expected one of `id`, `body`, `tags`, `takenAt`"},
      {"publication without time and comment",
       R"({ "kind": "publication", "id": "p", "status": "draft", "content": "c", "channels": [], "files": [], "tags": [],
            "takenAt": 1 })",
       ""},
      {"publication with an extra key",
       R"({ "kind": "publication", "id": "p", "status": "draft", "content": "c", "channels": [], "files": [],
            "tags": [], "takenAt": 1, "media": 2 })",
       "unknown field `media`, expected one of `id`, `status`, `content`, `channels`, `scheduledAt`, `firstComment`, "
       "`files`, `tags`, `takenAt`"},
      {"strategy with data null", R"({ "kind": "strategy", "id": "voice.tone", "title": "Voice › Tone", "data": null,
        "takenAt": 1 })", ""},
      {"strategy without data", R"({ "kind": "strategy", "id": "voice.tone", "title": "Voice › Tone", "takenAt": 1 })",
       "missing field `data`"},
      {"lead with an extra key", R"({ "kind": "lead", "id": "l", "title": "t", "data": {}, "takenAt": 1, "x": 1 })",
       "unknown field `x`, expected one of `id`, `title`, `data`, `takenAt`"},
      {"kind last", R"({ "id": "i1", "body": "b", "tags": ["Hiring"], "takenAt": 1, "kind": "idea" })", ""},
      {"no kind", R"({ "id": "i1" })", "missing field `kind`"},
      {"kind twice", R"({ "kind": "idea", "kind": "idea" })", "duplicate field `kind`"},
      {"file", R"({ "kind": "file", "id": "0" })", "unknown variant `file`, expected one of `idea`, `publication`, "
                                                   "`lead`, `asset`, `channel`, `member`, `setting`, `strategy`"},
      {"an array", R"(["idea"])", "invalid type: sequence, expected internally tagged enum Attachment"},
  });
  // With `kind` last, the reader meets four fields before it can know which record they belong to.
  // The result must equal the one read with `kind` first.
  const auto last = json::from_text<Attachment>(R"({ "id": "i1", "body": "b", "tags": ["Hiring"], "takenAt": 1, "kind": "idea" })");
  const auto first = json::from_text<Attachment>(R"({ "kind": "idea", "id": "i1", "body": "b", "tags": ["Hiring"], "takenAt": 1 })");
  // Both results are dereferenced below, so a failed reading has to end the test here.
  ASSERT_TRUE(last && first);
  EXPECT_EQ(*last, *first);
  // The tag is written first even though this value was read with it last.
  EXPECT_EQ(json::to_text(*last), R"({"kind":"idea","id":"i1","body":"b","tags":["Hiring"],"takenAt":1})");
}

TEST(Attachment, PublicationWritesAbsentTimeAndCommentAsNull) {
  // Neither `scheduledAt` nor `firstComment` appears in the input, so both members stay empty.
  const auto a = json::from_text<Attachment>(
      R"({ "kind": "publication", "id": "p", "status": "partially-published", "content": "c", "channels": ["x"],
           "files": ["A file"], "tags": [], "takenAt": 1 })");
  ASSERT_TRUE(a) << a.error();
  // The two keys come back as nulls, in the place the description gives them and not at the end.
  EXPECT_EQ(json::to_text(*a),
            R"({"kind":"publication","id":"p","status":"partially-published","content":"c","channels":["x"],)"
            R"("scheduledAt":null,"firstComment":null,"files":["A file"],"tags":[],"takenAt":1})");
}

// `MAX_ATTACHMENTS` isn't a rule of the JSON form: a list one longer than the limit must still be
// read.
TEST(Attachment, AnyNumberOfAttachmentsReads) {
  std::string text = "[";
  // Builds eleven members; the comma goes before every element but the first, so there are ten.
  // The literal 11 must stay one above the constant, or the size check below fails.
  for (int i = 0; i < 11; ++i)
    text += std::string(i ? "," : "") + R"({"kind":"member","id":"m","title":"t","data":null,"takenAt":1})";
  text += "]";
  const auto list = json::from_text<std::vector<Attachment>>(text);
  ASSERT_TRUE(list) << list.error();
  EXPECT_EQ(list->size(), MAX_ATTACHMENTS + 1);
}

TEST(Attachment, SchemaTakesTheSnapshotsInline) {
  const auto& s = *json::root_schema<Attachment>();
  EXPECT_EQ(s["title"], "Attachment");
  // Ends the test if the count is off, before the alternatives are taken by index. Their order is
  // that of the description: 0 is `idea`, 1 `publication`, 2 `lead`.
  ASSERT_EQ(s["oneOf"].size(), 8u);
  const Json& idea = s["oneOf"][0];
  EXPECT_EQ(idea["description"], "An idea as it stood: its text and its tags' names.");
  EXPECT_EQ(idea["additionalProperties"], false);
  // The tag is required along with the record's own fields, and is listed ahead of them.
  EXPECT_EQ(idea["required"], Json::parse(R"(["kind","id","body","tags","takenAt"])"));
  // Among the properties the tag comes last, after `takenAt`, unlike in `required`. Sorted by
  // name, the last one would be `takenAt`, so this also depends on the properties keeping their
  // order of insertion.
  EXPECT_EQ(idea["properties"].back(), Json::parse(R"({"type":"string","const":"idea"})"));
  // Compares only the first 34 characters of a long description, which is why the expected text
  // stops inside a word.
  EXPECT_EQ(s["oneOf"][1]["description"].get<std::string>().substr(0, 34), "A publication as it stood: where i");
  // The status enumeration is referenced, not copied in; it is the single definition counted at
  // the end.
  EXPECT_EQ(s["oneOf"][1]["properties"]["status"]["$ref"], "#/$defs/plovern_core::publications::Status");
  // An optional of a plain type adds "null" to its `type` list. An optional of a referenced type
  // needs `anyOf`, as the last test shows.
  EXPECT_EQ(s["oneOf"][1]["properties"]["scheduledAt"], Json::parse(R"({"type":["integer","null"],"format":"int64"})"));
  EXPECT_EQ(s["oneOf"][1]["properties"]["firstComment"], Json::parse(R"({"type":["string","null"]})"));
  const Json& lead = s["oneOf"][2];
  EXPECT_EQ(lead["description"], "A lead on the list, as the list holds it.");
  // The schema `true` accepts every value, null included; that the key must be there is stated by
  // `required` alone.
  EXPECT_EQ(lead["properties"]["data"], Json(true));
  EXPECT_EQ(lead["required"], Json::parse(R"(["kind","id","title","data","takenAt"])"));
  // The snapshots get no definitions of their own.
  EXPECT_EQ(s["$defs"].size(), 1u);
}

// An id is checked for presence, not for content. The array form is read by position and must have
// both elements.
TEST(AttachmentRef, ReadingCases) {
  run_all<AttachmentRef>({
      {"idea", R"({ "kind": "idea", "id": "530e9c90" })", ""},
      {"empty id passes", R"({ "kind": "idea", "id": "" })", ""},
      {"file", R"({ "kind": "file", "id": "0" })",
       "unknown variant `file`, expected one of `idea`, `publication`, `lead`, `asset`, `channel`, `member`, `setting`, "
       "`strategy`"},
      {"no id", R"({ "kind": "idea" })", "missing field `id`"},
      {"no kind", R"({ "id": "i" })", "missing field `kind`"},
      {"extra key", R"({ "kind": "idea", "id": "i", "title": "t" })", "unknown field `title`, expected `kind` or `id`"},
      {"id twice", R"({ "kind": "idea", "id": "a", "id": "b" })", "duplicate field `id`"},
      {"array form", R"(["lead", "l1"])", ""},
      {"short array", R"(["lead"])", "invalid length 1, expected struct AttachmentRef with 2 elements"},
  });
  // A third element is refused, not ignored, and the message gives the length found. This case
  // reads from an already parsed value.
  const auto long_array = json::from_value<AttachmentRef>(Json::parse(R"(["lead", "l1", "x"])"));
  ASSERT_FALSE(long_array);
  EXPECT_EQ(long_array.error(), "invalid length 3, expected fewer elements in array");
  (void)kKinds;
}

TEST(Compacted, ReadingCases) {
  // With two known fields the error joins them by "or", as for `AttachmentRef`, in place of the
  // "one of" list that longer records get.
  run_all<Compacted>({
      {"both", R"({ "before": 26666, "after": 6760 })", ""},
      {"extra", R"({ "before": 26666, "after": 6760, "saved": 1 })", "unknown field `saved`, expected `before` or `after`"},
  });
}

TEST(MessageSchemas, NullableReferencesAndEnumerations) {
  // One generator serves the three calls below and gathers the definitions they refer to, so
  // `take_defs` has to come after them.
  json::SchemaGen gen(nullptr);
  // A `$ref` has no `type` list to extend, so null becomes a second branch of `anyOf`.
  EXPECT_EQ(json::subschema<std::optional<ToolStatus>>(gen),
            Json::parse(R"({"anyOf":[{"$ref":"#/$defs/plovern_core::messages::ToolStatus"},{"type":"null"}]})"));
  EXPECT_EQ(json::subschema<std::optional<Compacted>>(gen),
            Json::parse(R"({"anyOf":[{"$ref":"#/$defs/Compacted"},{"type":"null"}]})"));
  // The records here are referenced by their short names, `Compacted` and `AttachmentRef`, while
  // the enumerations keep the full namespace in theirs.
  EXPECT_EQ(json::subschema<std::vector<AttachmentRef>>(gen),
            Json::parse(R"({"type":"array","items":{"$ref":"#/$defs/AttachmentRef"}})"));
  const Json defs = gen.take_defs();
  EXPECT_EQ(defs["plovern_core::messages::ToolStatus"], Json::parse(R"({"type":"string","enum":["running","done","failed"]})"));
  EXPECT_EQ(defs["Compacted"]["additionalProperties"], false);
  // No call asked for this enumeration: it was gathered through the `kind` field of
  // `AttachmentRef`.
  EXPECT_EQ(defs["plovern_core::messages::AttachmentKind"]["enum"].size(), 8u);
  const auto& role = *json::root_schema<Role>();
  EXPECT_EQ(role["enum"], Json::parse(R"(["user","claude","error","tool","compaction"])"));
  // A type described without a text gets no `description` key at all, not an empty one.
  EXPECT_FALSE(role.contains("description"));
}

}  // namespace
}  // namespace plovern_core::messages
