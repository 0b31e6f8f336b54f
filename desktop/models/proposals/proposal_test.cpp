/*
 * Pins down how a proposal looks as a JSON Schema and how it is read and written. The schema is
 * compared with a golden text kept here; reading goes through `read_proposal`, and what it read is
 * written back to show which members survive and in what order. A table then runs texts at the
 * edges of the format, each with the error it must give. The tests share constants only, so they
 * can run in any order.
 */
#include "desktop/models/proposals/proposal.h"

#include <gtest/gtest.h>

#include "json/cases.h"

namespace plovern_lib::models::proposals::proposal {
namespace {

namespace json = plovern_core::json;

// Written by hand from the record's documentation.
constexpr const char* kProposalSchema = R"json({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "properties": {
    "id": { "type": "string" },
    "activityId": { "type": "string" },
    "kind": { "$ref": "#/$defs/plovern_core::proposals::Kind" },
    "status": { "$ref": "#/$defs/plovern_core::proposals::Status" },
    "choices": {
      "description": "Claude's choices, in its order; empty until it has written them, and for a post Claude\nsuggests no comment on.",
      "type": "array", "items": { "$ref": "#/$defs/Choice" }
    },
    "suggestion": {
      "description": "What Claude suggests doing with the post; `None` for a reply, and for a proposal written\nbefore Claude suggested one.",
      "anyOf": [{ "$ref": "#/$defs/Suggestion" }, { "type": "null" }]
    },
    "error": { "description": "Why writing it failed; set when it did.", "type": ["string", "null"] },
    "createdAt": { "type": "integer", "format": "int64" },
    "updatedAt": { "type": "integer", "format": "int64" }
  },
  "required": ["id", "activityId", "kind", "status", "choices", "createdAt", "updatedAt"],
  "$defs": {
    "plovern_core::proposals::Kind": { "type": "string", "enum": ["comment", "reply"] },
    "plovern_core::proposals::Status": { "type": "string", "enum": ["writing", "written", "failed", "cancelled"] },
    "Choice": {
      "description": "One comment (or reply) Claude proposed, as stored.",
      "type": "object",
      "properties": {
        "id": { "type": "string" },
        "position": { "description": "1 to 3, in Claude's order.", "type": "integer", "format": "int64" },
        "text": { "type": "string" },
        "reason": { "description": "Claude's one-line reason for it.", "type": "string" },
        "pick": { "description": "Claude's pick, shown as \"MY PICK\"; exactly one choice of a proposal has it.", "type": "boolean" }
      },
      "required": ["id", "position", "text", "reason", "pick"]
    },
    "Suggestion": {
      "description": "What Claude suggests doing with a lead's post, and why in a line for the user: always a\nreaction, then at most one thing more. Closed, so nothing else rides along:\n\n```json\n{ \"reaction\": \"celebrate\", \"action\": \"none\", \"reason\": \"A milestone to cheer.\" }\n{ \"reaction\": \"like\", \"action\": \"repost\", \"reason\": \"Useful to your audience.\" }\n{ \"reaction\": \"insightful\", \"action\": \"comment\", \"reason\": \"Asks a question you can answer.\" }\n```\n\nA reply has none: it is only ever answered.",
      "type": "object",
      "additionalProperties": false,
      "properties": {
        "reaction": { "$ref": "#/$defs/plovern_core::engagements::Reaction" },
        "action": { "$ref": "#/$defs/plovern_core::proposals::Action" },
        "reason": { "type": "string" }
      },
      "required": ["reaction", "action", "reason"]
    },
    "plovern_core::engagements::Reaction": {
      "type": "string", "enum": ["like", "celebrate", "support", "love", "insightful", "funny"]
    },
    "plovern_core::proposals::Action": { "type": "string", "enum": ["none", "repost", "comment"] }
  }
})json";

// Asking twice must give the very same object, not just an equal one. `s` is held across the
// second call, so its address can't be taken by a newly built schema and equal pointers do mean
// one shared schema.
TEST(ProposalSchema, MatchesTheGoldenAndIsShared) {
  const auto s = json::output_schema<Proposal>();
  EXPECT_TRUE(json::cases::same_schema(*s, kProposalSchema));
  EXPECT_EQ(s.get(), json::output_schema<Proposal>().get());
}

// Has every member filled but `error`, plus a `transcript` the record does not know. That extra
// member has to be skipped without failing the reading.
constexpr const char* kWritten = R"({ "id": "p1", "activityId": "a1", "kind": "comment", "status": "written",
  "choices": [{ "id": "c1", "position": 1, "text": "Well said!", "reason": "Short.", "pick": true }],
  "suggestion": { "reaction": "insightful", "action": "comment", "reason": "It fits." }, "error": null,
  "createdAt": 1, "updatedAt": 2, "transcript": [] })";

// Reads the full text first, then one with as little as the record allows.
TEST(ReadProposal, ReadsAndWritesItsNineMembersInOrder) {
  const auto p = read_proposal(kWritten);
  // The streamed `error()` is evaluated only when the assertion fails, which is the one time there
  // is an error to show. ASSERT rather than EXPECT, because the lines below use the value.
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->choices.at(0).text, "Well said!");
  // Members come out in the order the record describes them, with no white space. The empty
  // `error` is written as null, not left out, and `transcript` is gone.
  EXPECT_EQ(json::to_text(*p),
            R"({"id":"p1","activityId":"a1","kind":"comment","status":"written",)"
            R"("choices":[{"id":"c1","position":1,"text":"Well said!","reason":"Short.","pick":true}],)"
            R"("suggestion":{"reaction":"insightful","action":"comment","reason":"It fits."},"error":null,)"
            R"("createdAt":1,"updatedAt":2})");
  // Here `suggestion` is left out and `error` is null; both must end as an empty optional.
  // `choices` is an empty array, which satisfies a required member where leaving it out would not.
  const auto empty = read_proposal(R"({ "id": "p", "activityId": "a", "kind": "reply", "status": "writing",
    "choices": [], "error": null, "createdAt": 1, "updatedAt": 1 })");
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_TRUE(empty->choices.empty());
  EXPECT_FALSE(empty->suggestion);
  EXPECT_FALSE(empty->error);
}

// A wrong value is reported as soon as it is met, and missing members only when their object ends.
// So `{ "kind": "post" }` fails on its variant although `id` is missing too, and a choice without
// `pick` is reported before the proposal's own missing members. When several are missing, the
// first in the record's order is named: `{ "status": "failed" }` gives `id`.
TEST(ReadProposal, ReadingCases) {
  struct Case {
    const char* name;
    const char* text;
    // Empty when the text must read; otherwise the whole message, without its position.
    const char* error;
  };
  // Two pairs differ only by level: an array is taken for a choice but refused for the proposal
  // itself, and an unknown member is skipped in a choice but refused in a suggestion, whose record
  // is closed. A choice at position 9 reads, since the range 1 to 3 is not checked here. The
  // `createdAt` that fails is 2^63, one more than the largest 64-bit signed integer.
  const Case cases[] = {
      {"a line feed after",
       "{ \"id\": \"p\", \"activityId\": \"a\", \"kind\": \"reply\", \"status\": \"failed\", "
       "\"choices\": [], \"createdAt\": 1, \"updatedAt\": 1 }\n",
       ""},
      {"a second object after", R"({ "id": "p", "activityId": "a", "kind": "reply", "status": "failed",
        "choices": [], "createdAt": 1, "updatedAt": 1 } {})",
       "trailing characters"},
      {"a suggestion with a fourth member", R"({ "suggestion": { "reaction": "like", "action": "none",
        "reason": "r", "why": 1 } })",
       "unknown field `why`, expected one of `reaction`, `action`, `reason`"},
      {"a post's kind", R"({ "kind": "post" })", "unknown variant `post`, expected `comment` or `reply`"},
      {"a status outside", R"({ "status": "done" })",
       "unknown variant `done`, expected one of `writing`, `written`, `failed`, `cancelled`"},
      {"no choices", R"({ "id": "p", "activityId": "a", "kind": "reply", "status": "failed", "createdAt": 1,
        "updatedAt": 1 })",
       "missing field `choices`"},
      {"first missing in order", R"({ "status": "failed" })", "missing field `id`"},
      {"id twice", R"({ "id": "p", "id": "q" })", "duplicate field `id`"},
      {"a choice without pick",
       R"({ "choices": [{ "id": "c", "position": 1, "text": "t", "reason": "r" }] })",
       "missing field `pick`"},
      {"a choice's position a fraction", R"({ "choices": [{ "position": 1.5 }] })",
       "invalid type: floating point `1.5`, expected i64"},
      {"a choice with an unknown member",
       R"({ "id": "p", "activityId": "a", "kind": "reply", "status": "failed",
        "choices": [{ "id": "c", "position": 9, "text": "t", "reason": "r", "pick": false, "score": 1 }],
        "createdAt": 1, "updatedAt": 1 })",
       ""},
      {"a choice as an array", R"({ "id": "p", "activityId": "a", "kind": "reply", "status": "failed",
        "choices": [["c", 1, "t", "r", true]], "createdAt": 1, "updatedAt": 1 })",
       ""},
      {"createdAt past i64", R"({ "createdAt": 9223372036854775808 })",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"as an array", R"(["p", "a", "reply", "failed", [], null, null, 1, 1])",
       "invalid type: sequence, expected struct Proposal"},
      {"choices null", R"({ "choices": null })", "invalid type: null, expected a sequence"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = read_proposal(c.text);
    // Made a view first, so that the characters are tested and not the pointer, which is never
    // null in this table.
    if (std::string_view(c.error).empty()) {
      EXPECT_TRUE(r) << r.error();
    } else {
      ASSERT_FALSE(r);
      // The position is cut off before comparing, so a case can be laid out differently without
      // changing its expected message.
      EXPECT_EQ(json::cases::without_position(r.error()), c.error);
    }
  }
}

}  // namespace
}  // namespace plovern_lib::models::proposals::proposal
