/*
 * Checks the JSON forms of the stage vocabulary, the stage rule and the reasons for a stage, down
 * to the exact wording of errors. Input goes through two readers, one from text and one from a
 * parsed value; a refusal by the text reader also ends in a line and column. Accepted input is
 * compared with a value built in C++, refused input with its message, and schemas with literals or
 * with files under testdata.
 */
#include <gtest/gtest.h>

#include <vector>

#include "json/record.h"
#include "json/testing_support.h"
#include "stages/connection.h"
#include "stages/mark.h"
#include "stages/reason.h"
#include "stages/rule.h"
#include "stages/stage.h"

namespace plovern_core::stages {
namespace {
using json::from_text;
using json::from_value;
using json::Json;
using namespace json::testing_support;
using connection::ConnectionState;
using reason::Reason;
using rule::StageRule;
using stage::Stage;

// The tail shared by the refusals of an unknown stage. It follows the order of the description in
// stage.h, so a stage added or moved there changes this text and the list in EnumerationSchemas.
constexpr const char* all_stages =
    "expected one of `new`, `warming`, `warm`, `invited`, `connected`, `messaged`, `converted`, `cold`, "
    "`abandoned`";

// Names match exactly, with no folding of case, hyphen or underscore. The column shows where the
// reader stood: "not_connected" with its quotes is 15 characters long, so it is refused at column
// 15.
TEST(Vocabulary, EnumerationsReadExactly) {
  EXPECT_EQ(*from_text<ConnectionState>(R"("not-connected")"), ConnectionState::not_connected);
  const struct {
    std::string input;
    std::string message;
  } refused[] = {
      {R"("not_connected")",
       "unknown variant `not_connected`, expected one of `connected`, `invited`, `not-connected` at line 1 column "
       "15"},
      {R"("notconnected")",
       "unknown variant `notconnected`, expected one of `connected`, `invited`, `not-connected` at line 1 column 14"},
      {R"(1)", "invalid type: integer `1`, expected a string at line 1 column 1"},
      {R"({"connected":null})", "invalid type: map, expected a string at line 1 column 0"},
  };
  for (const auto& c : refused) EXPECT_EQ(text_error<ConnectionState>(c.input), c.message);

  EXPECT_EQ(text_error<Stage>(R"("Warm")"), std::string("unknown variant `Warm`, ") + all_stages +
                                                " at line 1 column 6");
  EXPECT_EQ(value_error<Stage>(R"("NEW")"), std::string("unknown variant `NEW`, ") + all_stages);
  // Two variants are joined by `or`; three or more are listed after `one of`.
  EXPECT_EQ(value_error<mark::Mark>(R"("warm")"), "unknown variant `warm`, expected `messaged` or `converted`");
  EXPECT_EQ(value_error<connection::ConnectionSource>(R"("agent")"),
            "unknown variant `agent`, expected one of `page`, `manual`, `claude`");
  // "converted" is a mark and a stage; each reads as its own type only.
  EXPECT_EQ(*from_text<mark::Mark>(R"("converted")"), mark::Mark::converted);
  EXPECT_EQ(*from_text<Stage>(R"("converted")"), Stage::converted);
  // The enumerator ends in an underscore because `new` is a C++ keyword; the JSON name does not.
  EXPECT_EQ(json::to_text(Stage::new_), R"("new")");
}

TEST(Vocabulary, ListsOfStages) {
  EXPECT_EQ(*from_text<std::vector<Stage>>(R"(["warm","cold"])"), (std::vector<Stage>{Stage::warm, Stage::cold}));
  // An element's error comes out as it is, without the element's index in the list.
  EXPECT_EQ(value_error<std::vector<Stage>>(R"(["warm","hot"])"),
            std::string("unknown variant `hot`, ") + all_stages);
}

TEST(Vocabulary, EnumerationSchemas) {
  const auto schema = *json::root_schema<Stage>();
  EXPECT_EQ(unordered(schema), unordered(Json::parse(R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "title": "plovern_core::stages::stage::Stage",
    "type": "string",
    "enum": ["new","warming","warm","invited","connected","messaged","converted","cold","abandoned"],
    "$defs": {}})")));
}

TEST(StageRuleRecord, DefaultReadsAndWrites) {
  // Compact and with its keys in the order of the description, so that one string serves as the
  // input and as the exact output.
  constexpr const char* text =
      R"({"warm":{"windowDays":30,"signals":2,"comments":3},"cold":{"comments":5,"silenceDays":45},"inviteDays":30})";
  EXPECT_EQ(*from_text<StageRule>(text), StageRule::DEFAULT);
  EXPECT_EQ(json::to_text(StageRule::DEFAULT), text);
  // The array form, nested too.
  EXPECT_EQ(*from_text<StageRule>("[[30,2,3],[5,45],30]"), StageRule::DEFAULT);
  // Zero is accepted for every number.
  auto zero = from_text<StageRule>(
      R"({"warm":{"windowDays":0,"signals":0,"comments":0},"cold":{"comments":0,"silenceDays":0},"inviteDays":0})");
  // Stops the test on a refusal, as the next line dereferences the result.
  ASSERT_TRUE(zero) << zero.error();
  EXPECT_EQ(*zero, StageRule{});
}

// Where a case has several errors, the message shows which is met first. Duplicate and unknown
// keys come before missing ones: two `warm` keys give `duplicate field`, though `cold` and
// `inviteDays` are absent too. An inner record is finished before the outer one, so a lone `cold`
// without `silenceDays` is refused for that, not for the missing `warm`.
TEST(StageRuleRecord, Refusals) {
  constexpr const char* warm = R"("warm":{"windowDays":30,"signals":2,"comments":3})";
  constexpr const char* cold = R"("cold":{"comments":5,"silenceDays":45})";
  const struct {
    std::string input;
    std::string message;
  } cases[] = {
      {std::string("{") + warm + "," + cold + "}", "missing field `inviteDays`"},
      {std::string("{") + warm + R"(,"cold":{"comments":5,"silenceDays":45,"days":1},"inviteDays":30})",
       "unknown field `days`, expected `comments` or `silenceDays`"},
      {std::string("{") + warm + "," + cold + R"(,"inviteDays":30,"other":1})",
       "unknown field `other`, expected one of `warm`, `cold`, `inviteDays`"},
      {R"({"warm":{"windowDays":30,"signals":2,"comments":3,"x":0}})",
       "unknown field `x`, expected one of `windowDays`, `signals`, `comments`"},
      {std::string("{") + warm + "," + cold + R"(,"inviteDays":-1})", "invalid value: integer `-1`, expected u32"},
      {std::string("{") + warm + "," + cold + R"(,"inviteDays":30.5})",
       "invalid type: floating point `30.5`, expected u32"},
      {std::string("{") + warm + "," + cold + R"(,"inviteDays":"30"})",
       "invalid type: string \"30\", expected u32"},
      {std::string("{") + warm + "," + warm + "}", "duplicate field `warm`"},
      {R"({"cold":{"comments":5}})", "missing field `silenceDays`"},
      {"[[30,2,3],[5,45]]", "invalid length 2, expected struct StageRule with 3 elements"},
      {"[[30,2],[5,45],30]", "invalid length 2, expected struct WarmRule with 3 elements"},
      {"[[30,2,3],[5],30]", "invalid length 1, expected struct ColdRule with 2 elements"},
      {"true", "invalid type: boolean `true`, expected struct StageRule"},
  };
  for (const auto& c : cases) {
    const std::string text = text_error<StageRule>(c.input);
    // Cuts the position off, so that both readers are held to one expected string. If there is
    // none, find gives npos and substr keeps the whole message; the next check then reports the
    // missing position.
    EXPECT_EQ(text.substr(0, text.find(" at line ")), c.message) << c.input;
    EXPECT_NE(text.find(" at line "), std::string::npos) << c.input;
    if (c.message.starts_with("duplicate")) continue;  // a parsed value cannot hold a key twice
    EXPECT_EQ(value_error<StageRule>(c.input), c.message) << c.input;
  }
  // With one element too many the readers word the refusal differently. The text reader has its
  // three and meets more at column 21, the `1`; the value reader names the array's length, 4.
  EXPECT_EQ(text_error<StageRule>("[[30,2,3],[5,45],30,1]"), "trailing characters at line 1 column 21");
  EXPECT_EQ(value_error<StageRule>("[[30,2,3],[5,45],30,1]"), "invalid length 4, expected fewer elements in array");
}

TEST(StageRuleRecord, Schema) {
  // The expected schema is a file, so a change to the record's keys in rule.h has to be made there
  // too.
  EXPECT_EQ(unordered(*json::root_schema<StageRule>()),
            unordered(read_json_file(PLOVERN_CORE_SOURCE_DIR "/stages/testdata/stage_rule.schema.json")));
}

// The `rule` key picks the alternative of the variant, and the other keys are read as that
// alternative's fields.
TEST(ReasonUnion, ReadsEachShape) {
  auto pending = from_text<Reason>(R"({ "rule": "invitation-pending", "since": 1793000000000 })");
  ASSERT_TRUE(pending) << pending.error();
  // An ASSERT, because std::get throws when another alternative is held.
  ASSERT_TRUE(std::holds_alternative<reason::InvitationPending>(*pending));
  EXPECT_EQ(std::get<reason::InvitationPending>(*pending).since, 1793000000000);

  auto engaged = from_text<Reason>(
      R"({ "rule": "engaged", "lead": { "replies": 0, "reactions": 1, "views": 0 }, )"
      R"("owner": { "comments": 1, "reactions": 0 }, "since": 1792540800000 })");
  ASSERT_TRUE(engaged) << engaged.error();
  reason::Engaged expected;
  // Filled by position: replies, reactions, views, so the 1 is the lead's one reaction in the text
  // above. The owner's pair is comments, then reactions.
  expected.lead = {0, 1, 0};
  expected.owner = {1, 0};
  expected.since = 1792540800000;
  EXPECT_EQ(*engaged, Reason(expected));

  // The tag may stand anywhere among the keys.
  auto late = from_text<Reason>(R"({"since":5,"comments":2,"rule":"unanswered"})");
  ASSERT_TRUE(late) << late.error();
  EXPECT_EQ(*late, Reason(reason::Unanswered{2, 5}));
  EXPECT_EQ(*from_value<Reason>(Json::parse(R"({"since":5,"comments":2,"rule":"unanswered"})")), *late);
  EXPECT_EQ(*from_text<Reason>(R"({"rule":"untouched"})"), Reason(reason::Untouched{}));
  // A variant without data skips what stands beside its tag.
  EXPECT_EQ(*from_text<Reason>(R"({"since":1,"rule":"archived","x":{}})"), Reason(reason::Archived{}));
  EXPECT_EQ(*from_value<Reason>(Json::parse(R"({"rule":"untouched","since":1})")), Reason(reason::Untouched{}));
}

// An alternative with fields refuses an extra key, unlike `archived` and `untouched` in the test
// above. The table holds no duplicate key, so the loop can hold both readers to the same message.
TEST(ReasonUnion, Refusals) {
  const struct {
    std::string input;
    std::string message;
  } cases[] = {
      {R"({ "rule": "invitation-pending", "since": 1793000000000, "extra": 1 })",
       "unknown field `extra`, expected `since`"},
      {R"({ "rule": "engaged", "lead": { "replies": 0, "reactions": 1, "views": 0 }, "since": 1792540800000 })",
       "missing field `owner`"},
      {R"({"rule":"warm"})",
       "unknown variant `warm`, expected one of `archived`, `converted`, `messaged`, `connected`, "
       "`invitation-pending`, `invitation-stale`, `replied-and-returned`, `noticed-effort`, `unanswered`, "
       "`engaged`, `untouched`"},
      {R"({"since":1})", "missing field `rule`"},
      {R"({"rule":1})", "invalid type: integer `1`, expected variant identifier"},
      {R"(["archived"])", "invalid type: sequence, expected internally tagged enum Reason"},
      {R"({"rule":"unanswered","comments":-1,"since":0})", "invalid value: integer `-1`, expected u32"},
  };
  for (const auto& c : cases) {
    const std::string text = text_error<Reason>(c.input);
    EXPECT_EQ(text.substr(0, text.find(" at line ")), c.message) << c.input;
    EXPECT_EQ(value_error<Reason>(c.input), c.message) << c.input;
  }
  // Stands outside the table because only the text reader can meet it. Column 25 is the closing
  // quote of the second `rule`, so the refusal comes at the key, before its value is read.
  EXPECT_EQ(text_error<Reason>(R"({"rule":"archived","rule":"converted"})"),
            "duplicate field `rule` at line 1 column 25");
}

// The owner's two counts differ, so a swap of them would show in the text. The loop at the end
// then writes and reads back nested counts, no fields, one number and two numbers.
TEST(ReasonUnion, WritesTagFirst) {
  reason::RepliedAndReturned r;
  r.lead = {1, 1, 0};
  r.owner = {2, 3};
  r.since = 1792540800000;
  EXPECT_EQ(json::to_text(Reason(r)),
            R"({"rule":"replied-and-returned","lead":{"replies":1,"reactions":1,"views":0},)"
            R"("owner":{"comments":2,"reactions":3},"since":1792540800000})");
  EXPECT_EQ(json::to_text(Reason(reason::Archived{})), R"({"rule":"archived"})");
  for (const auto& reason : {Reason(r), Reason(reason::Untouched{}), Reason(reason::InvitationStale{{7}}),
                             Reason(reason::Unanswered{3, 9})})
    EXPECT_EQ(*from_text<Reason>(json::to_text(reason)), reason);
}

TEST(ReasonUnion, Schema) {
  EXPECT_EQ(unordered(*json::root_schema<Reason>()),
            unordered(read_json_file(PLOVERN_CORE_SOURCE_DIR "/stages/testdata/reason.schema.json")));
}

// Where a record holds a stage that may be absent.
struct Move {
  std::optional<Stage> from;
  Stage to = Stage::new_;
};

}  // namespace
}  // namespace plovern_core::stages

namespace plovern_core::json {
// This specialises a template of plovern_core::json, so the stages namespaces are closed around
// it, and it has to stand before root_schema<Move> uses it below. No codec is declared, as the
// test asks only for a schema.
template <>
inline constexpr auto description<stages::Move> = record<stages::Move>(
    "plovern_core::stages::Move", closed, "", field("from", &stages::Move::from, optional),
    field("to", &stages::Move::to, required));
}

namespace plovern_core::stages {
namespace {
// An optional member becomes a choice between the stage's reference and null, and is left out of
// `required`. The member `to` stays a bare reference. Both point to one definition, kept under
// `$defs` by its full C++ name.
TEST(Vocabulary, NullableStageSchema) {
  const auto schema = *json::root_schema<Move>();
  EXPECT_EQ(schema["properties"]["from"],
            Json::parse(R"({"anyOf":[{"$ref":"#/$defs/plovern_core::stages::stage::Stage"},{"type":"null"}]})"));
  EXPECT_EQ(schema["properties"]["to"], Json::parse(R"({"$ref":"#/$defs/plovern_core::stages::stage::Stage"})"));
  EXPECT_EQ(schema["required"], Json::parse(R"(["to"])"));
}
}  // namespace
}  // namespace plovern_core::stages
