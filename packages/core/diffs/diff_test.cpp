/*
 * Pins down the JSON side of the diff records: the schemas they publish, what the reader accepts
 * and the exact words it refuses with, and the text the writer gives. The first tests hold the
 * schemas against goldens, the later ones read small texts and write the result back. The expected
 * strings are literal, so a change to a key, a field's order or an error's wording in the records
 * or the JSON code shows up here.
 */
#include <gtest/gtest.h>

#include "diffs/diff.h"
#include "json/cases.h"
#include "json/record.h"

namespace plovern_core::diffs {
namespace {

using json::cases::run_all;

// Written by hand from the records' documentation.
constexpr const char* kDiffSchema = R"json({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "properties": {
    "id": { "type": "string" },
    "repositoryId": { "description": "The org's repository the pull request is on, and its number.", "type": "string" },
    "number": { "type": "integer", "format": "uint32", "minimum": 0 },
    "headSha": { "description": "The commits it read: the branch's head, and what it merges into.", "type": "string" },
    "baseSha": { "type": "string" },
    "status": { "$ref": "#/$defs/plovern_core::diffs::Status" },
    "startedBy": { "description": "The member whose desktops build it.", "type": "string" },
    "leasedOn": { "description": "The device building it, or the one that last did: \"Maya's ThinkPad X1\"; none before one\nleased it.", "type": ["string", "null"] },
    "heardAt": { "description": "When its desktop was last heard from, and until when it holds its lease.", "type": ["integer", "null"], "format": "int64" },
    "leaseUntil": { "type": ["integer", "null"], "format": "int64" },
    "attempts": { "description": "How many leases it was built under.", "type": "integer", "format": "uint32", "minimum": 0 },
    "layers": {
      "description": "The repository's layers when it started, in their order: what its files are placed in.",
      "type": "array",
      "items": { "$ref": "#/$defs/Layer" }
    },
    "groups": {
      "description": "Once built, its groups: each layer's files in order, then Other's.",
      "type": ["array", "null"],
      "items": { "$ref": "#/$defs/Group" }
    },
    "files": { "description": "How many files its snapshot holds, and whether GitHub listed only the first [`MAX_FILES`].", "type": "integer", "format": "uint32", "minimum": 0 },
    "truncated": { "type": "boolean" },
    "error": { "description": "Why it couldn't be built, once failed.", "type": ["string", "null"] },
    "supersededBy": { "description": "The diff that superseded it, once a member started over.", "type": ["string", "null"] },
    "createdAt": { "type": "integer", "format": "int64" },
    "updatedAt": { "type": "integer", "format": "int64" }
  },
  "required": ["id", "repositoryId", "number", "headSha", "baseSha", "status", "startedBy", "attempts", "layers",
               "files", "truncated", "createdAt", "updatedAt"],
  "$defs": {
    "plovern_core::diffs::Status": { "type": "string", "enum": ["waiting", "building", "built", "failed", "superseded"] },
    "Layer": {
      "description": "One of a repository's layers, as kept. In JSON:\n`{ \"id\": \"…\", \"name\": \"Schema\", \"description\": \"SQL migrations under `api/migrations`\" }`.",
      "type": "object",
      "additionalProperties": false,
      "properties": {
        "id": { "description": "Its id, given when it was added, kept through renames and moves.", "type": "string" },
        "name": { "description": "One line, 1 to 40 characters, unique in the repository whatever its case: \"Schema\".", "type": "string" },
        "description": { "description": "Which files it holds, in markdown, 1 to 300 characters.", "type": "string" }
      },
      "required": ["id", "name", "description"]
    },
    "Group": {
      "description": "One layer of a built diff and its files, in the order to read them: a layer by its id (as the\ndiff copied it), or Other (`layer` null), last, for what fits none. In JSON:\n`{ \"layer\": \"…\", \"files\": [ { \"path\": \"…\", \"why\": \"…\" } ] }`.",
      "type": "object",
      "additionalProperties": false,
      "properties": {
        "layer": { "type": ["string", "null"] },
        "files": { "type": "array", "items": { "$ref": "#/$defs/Placed" } }
      },
      "required": ["files"]
    },
    "Placed": {
      "description": "A changed file placed in a layer, and why it changed: \"Adds the `diffs` table.\" In JSON:\n`{ \"path\": \"api/migrations/0047_diffs.sql\", \"why\": \"Adds the diffs table.\" }`.",
      "type": "object",
      "additionalProperties": false,
      "properties": {
        "path": { "type": "string" },
        "why": { "description": "One line, 1 to 200 characters, on why it was created or changed, never a verdict.", "type": "string" }
      },
      "required": ["path", "why"]
    }
  }
})json";

// The golden's required list leaves out just the six optional members: leasedOn, heardAt,
// leaseUntil, groups, error and supersededBy. Only Layer, Group and Placed forbid additional
// properties, as Diff itself is open. A member added to Diff needs its entry in the golden as
// well.
TEST(DiffSchema, MatchesTheGolden) {
  EXPECT_TRUE(json::cases::same_schema(*json::output_schema<Diff>(), kDiffSchema));
}

// Checks the nested definitions of the records that answer requests without spelling out a full
// golden for each.
TEST(DiffSchema, AnswerRecordsHaveTheirDefinitions) {
  // File is the one record a Snapshot reaches, so it is the one definition expected.
  EXPECT_EQ((*json::output_schema<Snapshot>())["$defs"].size(), 1u);
  EXPECT_TRUE((*json::output_schema<PullFiles>())["$defs"].contains("File"));
  // Definitions have to be gathered through every level: Placed is reached only from Group, which
  // is reached only from Diff. Status is keyed by its full name, the records by their last part.
  const auto& diffs = *json::output_schema<Diffs>();
  for (const char* name : {"Diff", "plovern_core::diffs::Status", "Layer", "Group", "Placed"})
    EXPECT_TRUE(diffs["$defs"].contains(name)) << name;
  const auto& viewed = *json::output_schema<Viewed>();
  // Compared whole, so a description added to `paths` would fail this as well as a changed type.
  EXPECT_EQ(viewed["properties"]["paths"], json::Json::parse(R"({"type":"array","items":{"type":"string"}})"));
  // A record without nested ones still has `$defs`, as an empty object.
  EXPECT_EQ(viewed["$defs"], json::Json::object());
  const auto& content = *json::output_schema<Content>();
  EXPECT_EQ(content["properties"]["text"], json::Json::parse(R"({"type":["string","null"]})"));
  // Its only field is optional, and the key is then absent rather than an empty list.
  EXPECT_FALSE(content.contains("required"));
}

// Leaves out the six optional keys and adds `score`, which Diff doesn't have, so one text serves
// both halves of the test below.
constexpr const char* kWaiting = R"({ "id": "d1", "repositoryId": "r1", "number": 118, "headSha": "9f3c", "baseSha": "1d5f",
  "status": "waiting", "startedBy": "u1", "attempts": 0, "layers": [], "files": 14, "truncated": false,
  "createdAt": 1, "updatedAt": 2, "score": 3 })";

TEST(Diff, WaitingDiffHasNoGroupsAndDropsExtraKeys) {
  const auto d = json::from_text<Diff>(kWaiting);
  ASSERT_TRUE(d) << d.error();
  // A key left out reads as none, not as an empty list.
  EXPECT_FALSE(d->groups);
  const auto written = json::to_json(*d);
  // The writer puts the key back as null, so a client finds the same keys whether or not the diff
  // is built.
  EXPECT_TRUE(written["groups"].is_null());
  EXPECT_TRUE(written["leasedOn"].is_null());
  // An unknown key is dropped on reading, with nowhere in Diff to keep it, so it can't come back
  // on writing.
  EXPECT_FALSE(written.contains("score"));
}

// None is written as an explicit null, yet a text without the `layer` key reads back to an equal
// group: both forms mean Other.
TEST(Diff, OtherGroupWritesLayerNull) {
  const Group other{.layer = std::nullopt, .files = {{.path = "a.rs", .why = "Adds a."}}};
  EXPECT_EQ(json::to_text(other), R"({"layer":null,"files":[{"path":"a.rs","why":"Adds a."}]})");
  const auto back = json::from_text<Group>(R"({"files":[{"path":"a.rs","why":"Adds a."}]})");
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, other);
}

// Each row is a name, a text to read and the error expected, where an empty error means that the
// text is read.
TEST(Diff, ReadingCases) {
  // Placed is closed, so a third key is an error that lists the known ones. The 1 to 200
  // characters promised for `why` are not the reader's to enforce: an empty one passes.
  run_all<Placed>({
      {"two keys", R"({ "path": "a", "why": "b" })", ""},
      {"a third key", R"({ "path": "a", "why": "b", "layer": "c" })", "unknown field `layer`, expected `path` or `why`"},
      {"an empty why passes the reader", R"({ "path": "a", "why": "" })", ""},
  });
  run_all<Group>({
      {"extra", R"({ "layer": null, "files": [], "name": "x" })", "unknown field `name`, expected `layer` or `files`"},
  });
  // `status` is a plain string, so a word GitHub doesn't use today is still read. `patch` may be
  // missing and `previous` may be null, both reading as none.
  run_all<File>({
      {"odd status word", R"({ "path": "a", "status": "vanished", "additions": 0, "deletions": 0 })", ""},
      {"no patch", R"({ "path": "bin.png", "status": "added", "additions": 0, "deletions": 0, "previous": null })", ""},
      {"negative additions", R"({ "path": "a", "status": "added", "additions": -1, "deletions": 0 })",
       "invalid value: integer `-1`, expected u32"},
  });
  // The first text lacks more than `headSha`, and the error names the first missing field in the
  // description's order. The second lacks `id` too, but the bad value is reported ahead of any
  // missing field.
  run_all<Diff>({
      {"no headSha", R"({ "id": "d1", "repositoryId": "r1", "number": 1 })", "missing field `headSha`"},
      {"Built with a capital", R"({ "status": "Built" })",
       "unknown variant `Built`, expected one of `waiting`, `building`, `built`, `failed`, `superseded`"},
  });
  // The unknown word comes back unchanged, and the keys are written in the order of the
  // description, with null for the two that were left out.
  const auto f = json::from_text<File>(R"({ "path": "a", "status": "vanished", "additions": 1, "deletions": 2 })");
  ASSERT_TRUE(f);
  EXPECT_EQ(json::to_text(*f), R"({"path":"a","status":"vanished","additions":1,"deletions":2,"patch":null,"previous":null})");
}

// A default Content stands for a missing file, so returning one unfilled already gives the right
// answer.
TEST(Content, NoSuchFileWritesTextNull) { EXPECT_EQ(json::to_text(Content{}), R"({"text":null})"); }

}  // namespace
}  // namespace plovern_core::diffs
