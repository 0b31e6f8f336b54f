/*
 * Checks two records whose content is merged in beside their own keys: the engagement and the
 * schedule. Both hold the same choice of reaction, repost or comment, so the expected schemas are
 * put together from shared pieces, and the reading tables look at which error wins when several
 * things are wrong. A test-only record that holds two types named `Engagement` checks how a schema
 * keeps their names apart; its JSON description must stand before the test that asks for its
 * schema.
 */
#include "desktop/models/engagements.h"

#include <gtest/gtest.h>

#include <string>

#include "desktop/models/activities.h"
#include "desktop/models/schedules.h"
#include "json/cases.h"
#include "json/record.h"

namespace plovern_lib::models::engagements {
namespace {

namespace json = plovern_core::json;
using json::cases::run_all;
using schedules::Schedule;

// The engagement content's alternatives, as both records merge them in.
constexpr const char* kContentOneOf = R"json("oneOf": [
    { "type": "object",
      "properties": { "reaction": { "$ref": "#/$defs/plovern_core::engagements::Reaction" },
                      "part": { "type": "string", "const": "reaction" } },
      "required": ["part", "reaction"] },
    { "type": "object", "properties": { "part": { "type": "string", "const": "repost" } }, "required": ["part"] },
    { "type": "object",
      "properties": { "text": { "type": "string" }, "part": { "type": "string", "const": "comment" } },
      "required": ["part", "text"] }
  ])json";
// The names stand in the same order as in the error for an unknown reaction, checked further down.
constexpr const char* kReactionDef =
    R"json("plovern_core::engagements::Reaction": { "type": "string", "enum": ["like", "celebrate", "support", "love", "insightful", "funny"] })json";

// Written by hand from the records' documentation.
const std::string kEngagementSchema = R"json({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "properties": {
    "id": { "description": "Its UUID.", "type": "string" },
    "activityId": { "description": "The lead's post or comment it is on.", "type": "string" },
    "linkedinUrn": { "description": "The post or comment it made on LinkedIn, when known (always through Publora).", "type": ["string", "null"] },
    "source": { "description": "Where the app learned of it: it made it, or the user did and something told it.", "$ref": "#/$defs/plovern_core::engagements::Source" },
    "madeAt": { "description": "When it was done on LinkedIn, in milliseconds.", "type": "integer", "format": "int64" },
    "undoneAt": { "description": "When a reaction was taken back on LinkedIn; `None` while it stands, and for anything else.", "type": ["integer", "null"], "format": "int64" },
    "createdAt": { "description": "When the app recorded it, in milliseconds.", "type": "integer", "format": "int64" }
  },
  "required": ["id", "activityId", "source", "madeAt", "createdAt"],
  )json" + std::string(kContentOneOf) +
                                      R"json(,
  "$defs": {
    )json" + std::string(kReactionDef) +
                                      R"json(,
    "plovern_core::engagements::Source": { "type": "string", "enum": ["schedule", "extension", "claude", "manual"] }
  }
})json";

// The pieces are wrapped in `std::string` because two plain C strings can't be joined with `+`.
// They are `constexpr`, so they are ready before this string is built at start-up. `engagementId`
// and `error` allow null and are absent from `required`; `part` is absent too, since each
// alternative in `oneOf` asks for it itself.
const std::string kScheduleSchema = R"json({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "properties": {
    "id": { "type": "string" },
    "proposalId": { "type": "string" },
    "dueAt": { "description": "When it is to be sent, in milliseconds.", "type": "integer", "format": "int64" },
    "status": { "$ref": "#/$defs/plovern_core::schedules::Status" },
    "engagementId": { "description": "What sending it did on LinkedIn, once done.", "type": ["string", "null"] },
    "error": { "description": "Why sending it failed, e.g. \"Publora refused the key\".", "type": ["string", "null"] },
    "createdAt": { "type": "integer", "format": "int64" },
    "updatedAt": { "type": "integer", "format": "int64" }
  },
  "required": ["id", "proposalId", "dueAt", "status", "createdAt", "updatedAt"],
  )json" + std::string(kContentOneOf) +
                                    R"json(,
  "$defs": {
    )json" + std::string(kReactionDef) +
                                    R"json(,
    "plovern_core::schedules::Status": { "type": "string", "enum": ["scheduled", "sending", "done", "failed", "cancelled"] }
  }
})json";

// The expected schemas have no description at the top, so the record's own text is checked through
// the root schema instead.
TEST(EngagementSchemas, MatchTheGoldensAndAreSharedOnASecondRequest) {
  const auto engagement = json::output_schema<Engagement>();
  EXPECT_TRUE(json::cases::same_schema(*engagement, kEngagementSchema));
  // Same address, not just equal content: a second request must give the object already made.
  EXPECT_EQ(engagement.get(), json::output_schema<Engagement>().get());
  EXPECT_EQ(
      (*json::root_schema<Engagement>())["description"],
      "One thing done on LinkedIn, as stored. In JSON, its content's fields sit beside the others:\n\n"
      "```json\n"
      "{ \"id\": \"…\", \"activityId\": \"…\", \"part\": \"reaction\", \"reaction\": \"like\",\n"
      "  \"linkedinUrn\": null, \"source\": \"extension\", \"madeAt\": 1791000000000, \"undoneAt\": null,\n"
      "  \"createdAt\": 1791000000500 }\n"
      "```");
  const auto schedule = json::output_schema<Schedule>();
  EXPECT_TRUE(json::cases::same_schema(*schedule, kScheduleSchema));
  EXPECT_EQ(schedule.get(), json::output_schema<Schedule>().get());
  EXPECT_EQ(
      (*json::root_schema<Schedule>())["description"],
      "One part of an approved proposal, to send through Publora. In JSON, its content's fields sit\n"
      "beside the others:\n\n"
      "```json\n"
      "{ \"id\": \"…\", \"proposalId\": \"…\", \"part\": \"comment\", \"text\": \"Well said!\",\n"
      "  \"dueAt\": 1791000000000, \"status\": \"scheduled\", \"engagementId\": null, \"error\": null,\n"
      "  \"createdAt\": 1790999000000, \"updatedAt\": 1790999000000 }\n"
      "```");
}

// A record holding both kinds of engagement: the one used first keeps the
// name, the other takes "Engagement2".
struct Both {
  Engagement done;
  activities::Engagement counts;
};

}  // namespace
}  // namespace plovern_lib::models::engagements

namespace plovern_core::json {
// The specialisation has to be in the namespace of the template, so the test's namespaces are
// closed above and opened again after it. `Both` sits in an unnamed namespace and can still be
// named through the enclosing one within this source file. No codec is declared, as just the
// schema is asked for.
template <>
inline constexpr auto description<plovern_lib::models::engagements::Both> = [] {
  using T = plovern_lib::models::engagements::Both;
  // Which type keeps the plain name depends on the order of these fields: `done` comes first and
  // takes "Engagement".
  return record<T>("plovern_lib::models::engagements::Both", open, "", field("done", &T::done, required),
                   field("counts", &T::counts, required));
}();
}  // namespace plovern_core::json

namespace plovern_lib::models::engagements {
namespace {

// The two types share a short name but not a shape, so giving both one definition would make one
// of the references wrong.
TEST(EngagementSchemas, TwoEngagementsInOneSchemaTakeTheSecondName) {
  const auto& s = *json::output_schema<Both>();
  EXPECT_EQ(s["properties"]["done"]["$ref"], "#/$defs/Engagement");
  EXPECT_EQ(s["properties"]["counts"]["$ref"], "#/$defs/Engagement2");
  // These keys belong to the counts, which shows that the second name leads to the right type and
  // not to a copy of the first.
  EXPECT_EQ(s["$defs"]["Engagement2"]["required"],
            json::Json::parse(R"(["reactions", "comments", "shares", "kinds"])"));
  EXPECT_TRUE(s["$defs"]["Engagement"].contains("oneOf"));
}

TEST(Engagement, WritesItsMembersInOrderWithNulls) {
  // `reaction` arrives before `part`, so the reader can't rely on seeing the part first. `extra`
  // is unknown and isn't written back. On writing, both merged keys go between `activityId` and
  // `linkedinUrn`, whatever the order of the input.
  const auto reaction = json::from_text<Engagement>(
      R"({ "createdAt": 3, "undoneAt": 2, "madeAt": 1, "source": "extension", "reaction": "like",
           "part": "reaction", "activityId": "a", "id": "e", "linkedinUrn": null, "extra": [] })");
  ASSERT_TRUE(reaction) << reaction.error();
  EXPECT_EQ(json::to_text(*reaction),
            R"({"id":"e","activityId":"a","part":"reaction","reaction":"like","linkedinUrn":null,)"
            R"("source":"extension","madeAt":1,"undoneAt":2,"createdAt":3})");
  // A repost has nothing beyond `part`. The input leaves `linkedinUrn` and `undoneAt` out, and
  // both are written as null.
  const auto repost = json::from_text<Engagement>(
      R"({ "id": "e", "activityId": "a", "part": "repost", "source": "schedule", "madeAt": 1, "createdAt": 3 })");
  ASSERT_TRUE(repost) << repost.error();
  EXPECT_EQ(json::to_text(*repost),
            R"({"id":"e","activityId":"a","part":"repost","linkedinUrn":null,"source":"schedule","madeAt":1,)"
            R"("undoneAt":null,"createdAt":3})");
  // This one is read from a parsed value, so merging is checked for that reader as well as for
  // text.
  const auto comment = json::from_value<Engagement>(json::Json::parse(
      R"({ "id": "e", "activityId": "a", "part": "comment", "text": "Well said!", "linkedinUrn": "urn:li:comment:1",
           "source": "claude", "madeAt": 1, "createdAt": 3 })"));
  ASSERT_TRUE(comment) << comment.error();
  EXPECT_EQ(comment->content,
            plovern_core::engagements::Content(plovern_core::engagements::parts::Comment{"Well said!"}));
  // Writing and reading again must give an equal record, including the urn that is none in the
  // other two inputs.
  EXPECT_EQ(*json::from_text<Engagement>(json::to_text(*comment)), *comment);
}

// Missing own keys are reported before `part` is judged: `{"part":1}` names the missing `id`, and
// the wrong type of `part` shows once the own keys are there. A bad value in an own key comes
// ahead of missing ones, so `"source":"agent"` is the error even with `id`, `madeAt` and
// `createdAt` absent. The array is refused as a sequence although it has a value for each of a
// repost's eight keys.
TEST(Engagement, ReadingCases) {
  run_all<Engagement>({
      {"no part", R"({ "id": "e", "activityId": "a", "source": "manual", "madeAt": 1, "createdAt": 3 })",
       "missing field `part`"},
      {"own members missed before the part", R"({ "activityId": "a" })", "missing field `id`"},
      {"unknown part", R"({ "id": "e", "activityId": "a", "part": "like", "source": "manual", "madeAt": 1,
        "createdAt": 3 })",
       "unknown variant `like`, expected one of `reaction`, `repost`, `comment`"},
      {"reaction without its kind", R"({ "id": "e", "activityId": "a", "part": "reaction", "source": "manual",
        "madeAt": 1, "createdAt": 3 })",
       "missing field `reaction`"},
      {"comment without text", R"({ "id": "e", "activityId": "a", "part": "comment", "source": "manual",
        "madeAt": 1, "createdAt": 3 })",
       "missing field `text`"},
      {"unknown reaction", R"({ "part": "reaction", "reaction": "wow" })",
       "unknown variant `wow`, expected one of `like`, `celebrate`, `support`, `love`, `insightful`, "
       "`funny`"},
      {"unknown source", R"({ "part": "repost", "source": "agent" })",
       "unknown variant `agent`, expected one of `schedule`, `extension`, `claude`, `manual`"},
      {"part a number", R"({ "id": "e", "activityId": "a", "part": 1, "source": "manual", "madeAt": 1,
        "createdAt": 3 })",
       "invalid type: integer `1`, expected variant identifier"},
      {"part twice",
       R"({ "id": "e", "activityId": "a", "part": "repost", "part": "repost", "source": "manual",
        "madeAt": 1, "createdAt": 3 })",
       "duplicate field `part`"},
      {"own members missed before a bad part", R"({ "part": 1 })", "missing field `id`"},
      {"madeAt twice", R"({ "part": "repost", "madeAt": 1, "madeAt": 2 })", "duplicate field `madeAt`"},
      {"text twice", R"({ "part": "comment", "text": "a", "text": "b" })", "duplicate field `text`"},
      {"madeAt a string", R"({ "part": "repost", "madeAt": "1" })",
       "invalid type: string \"1\", expected i64"},
      {"as an array", R"(["e", "a", "repost", null, "manual", 1, null, 3])",
       "invalid type: sequence, expected struct Engagement"},
      {"trailing data", R"({ "id": "e", "activityId": "a", "part": "repost", "source": "manual", "madeAt": 1,
        "createdAt": 3 } {})",
       "trailing characters"},
  });
}

// Leaves out `engagementId` and `error`, so writing has to add them as null.
constexpr const char* kSchedule = R"({ "id": "s", "proposalId": "p", "part": "comment", "text": "Well said!",
  "dueAt": 1791000000000, "status": "scheduled", "createdAt": 1790999000000, "updatedAt": 1790999000000 })";

// The content stands third here too, so `part` and `text` come after `proposalId` and before
// `dueAt`.
TEST(Schedule, WritesItsMembersInOrderWithNulls) {
  const auto s = json::from_text<Schedule>(kSchedule);
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(json::to_text(*s),
            R"({"id":"s","proposalId":"p","part":"comment","text":"Well said!","dueAt":1791000000000,)"
            R"("status":"scheduled","engagementId":null,"error":null,"createdAt":1790999000000,)"
            R"("updatedAt":1790999000000})");
  // Goes through a JSON value without any text, so it covers the reader and writer that the lines
  // above don't.
  EXPECT_EQ(*json::from_value<Schedule>(json::to_json(*s)), *s);
}

// The failed schedule carries an error text and an unknown `attempts` key, and both are accepted.
// The status must be the exact word `cancelled`; the form with one l is refused. `error` takes
// text or null, not a number. An empty array gives the same kind of error as the full one tried on
// the engagement: what counts is that it is a sequence, not how many values it has.
TEST(Schedule, ReadingCases) {
  run_all<Schedule>({
      {"failed with its error", R"({ "id": "s", "proposalId": "p", "part": "reaction", "reaction": "love",
        "dueAt": 1, "status": "failed", "error": "Publora refused the key", "createdAt": 1, "updatedAt": 2,
        "attempts": 3 })",
       ""},
      {"canceled with one l", R"({ "part": "repost", "status": "canceled" })",
       "unknown variant `canceled`, expected one of `scheduled`, `sending`, `done`, `failed`, `cancelled`"},
      {"no part", R"({ "id": "s", "proposalId": "p", "dueAt": 1, "status": "done", "createdAt": 1,
        "updatedAt": 2 })",
       "missing field `part`"},
      {"no dueAt", R"({ "id": "s", "proposalId": "p", "part": "repost", "status": "done", "createdAt": 1,
        "updatedAt": 2 })",
       "missing field `dueAt`"},
      {"unknown part", R"({ "id": "s", "proposalId": "p", "part": "share", "dueAt": 1, "status": "done",
        "createdAt": 1, "updatedAt": 2 })",
       "unknown variant `share`, expected one of `reaction`, `repost`, `comment`"},
      {"error a number", R"({ "part": "repost", "error": 1 })",
       "invalid type: integer `1`, expected a string"},
      {"status twice", R"({ "part": "repost", "status": "done", "status": "done" })",
       "duplicate field `status`"},
      {"as an array", R"([])", "invalid type: sequence, expected struct Schedule"},
  });
}

}  // namespace
}  // namespace plovern_lib::models::engagements
