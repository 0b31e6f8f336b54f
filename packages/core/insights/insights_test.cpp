/*
 * Checks how the insights records read, write and describe themselves in JSON. The schema
 * generated for the whole answer is compared with a golden, and its shared definitions are
 * counted. The smaller tests parse a text into one record, then look at its members, at the text
 * written back or at the exact error. They share no state and can run in any order. Golden and
 * errors repeat what the headers describe, so a field renamed, retyped or moved there has to be
 * changed here too.
 */
#include <gtest/gtest.h>

#include "insights/answer.h"
#include "json/cases.h"
#include "json/record.h"

namespace plovern_core::insights {
namespace {

using json::cases::Case;
using json::cases::run_all;

// Written by hand from the records' documentation.
constexpr const char* kInsightsSchema = R"json({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "additionalProperties": false,
  "properties": {
    "after": { "description": "The period, in milliseconds, both ends in: what went out within it.", "type": "integer", "format": "int64" },
    "before": { "type": "integer", "format": "int64" },
    "publications": { "description": "How many publications went out in it.", "type": "integer", "format": "uint32", "minimum": 0 },
    "posts": { "description": "How many posts, one per channel each went out on, Publora measured.", "type": "integer", "format": "uint32", "minimum": 0 },
    "weeks": { "type": "array", "items": { "$ref": "#/$defs/Week" } },
    "bestTimes": { "type": "array", "items": { "$ref": "#/$defs/BestTime" } },
    "whatWorks": { "$ref": "#/$defs/WhatWorks" },
    "top": { "$ref": "#/$defs/Top" }
  },
  "required": ["after", "before", "publications", "posts", "weeks", "bestTimes", "whatWorks", "top"],
  "$defs": {
    "Week": {
      "description": "One week's figures, from its Monday, in the member's time zone. In JSON:\n\n```json\n{ \"start\": \"2026-10-19\", \"posts\": 4, \"impressions\": 5200, \"interactions\": 230,\n  \"rate\": 0.036 }\n```",
      "type": "object",
      "additionalProperties": false,
      "properties": {
        "start": { "description": "Its Monday's date.", "type": "string" },
        "posts": { "description": "How many posts went out in it, one per channel.", "type": "integer", "format": "uint32", "minimum": 0 },
        "impressions": { "description": "How many times they were shown, where counted (LinkedIn).", "type": "integer", "format": "uint64", "minimum": 0 },
        "interactions": { "description": "What people did on them, on every channel.", "type": "integer", "format": "uint64", "minimum": 0 },
        "rate": { "description": "The interactions of the posts whose impressions are counted, over those impressions;\nnone when none are.", "type": ["number", "null"], "format": "double" }
      },
      "required": ["start", "posts", "impressions", "interactions"]
    },
    "BestTime": {
      "description": "A channel's best time, or none yet. In JSON:\n\n```json\n{ \"channel\": \"linkedin-Tz9W5i6ZYG\", \"counted\": 14,\n  \"best\": { \"weekday\": \"tuesday\", \"hour\": 9, \"rate\": 0.041, \"posts\": 3 } }\n```",
      "type": "object",
      "additionalProperties": false,
      "properties": {
        "channel": { "type": "string" },
        "counted": { "description": "How many of its posts counted: a week old or more, with a rate.", "type": "integer", "format": "uint32", "minimum": 0 },
        "best": {
          "description": "Its best time; none while it has fewer than 10 counted posts, or no time with 3.",
          "anyOf": [{ "$ref": "#/$defs/Slot" }, { "type": "null" }]
        }
      },
      "required": ["channel", "counted"]
    },
    "Slot": {
      "description": "A weekday and an hour, with the median rate of its posts and how many there were.",
      "type": "object",
      "additionalProperties": false,
      "properties": {
        "weekday": { "$ref": "#/$defs/plovern_core::insights::times::Weekday" },
        "hour": { "description": "From 0 to 23: 9 is 9:00 to 9:59.", "type": "integer", "format": "uint8", "minimum": 0, "maximum": 255 },
        "rate": { "type": "number", "format": "double" },
        "posts": { "type": "integer", "format": "uint32", "minimum": 0 }
      },
      "required": ["weekday", "hour", "rate", "posts"]
    },
    "plovern_core::insights::times::Weekday": {
      "type": "string",
      "enum": ["monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"]
    },
    "WhatWorks": {
      "description": "The four comparisons, each group the best first. In JSON:\n\n```json\n{ \"formats\": [{ \"key\": \"document\", \"posts\": 4, \"rate\": 0.052 }, …],\n  \"tags\": [{ \"key\": \"Hiring\", \"posts\": 6, \"rate\": 0.044 }, …],\n  \"lengths\": [{ \"key\": \"medium\", … }], \"sources\": [{ \"key\": \"ref\", … }] }\n```",
      "type": "object",
      "additionalProperties": false,
      "properties": {
        "formats": { "description": "By what posts carried: `text`, `image`, `video`, `document`.", "type": "array", "items": { "$ref": "#/$defs/Group" } },
        "tags": { "description": "By content tag, by its name; a post with two tags counts in both.", "type": "array", "items": { "$ref": "#/$defs/Group" } },
        "lengths": { "description": "By length: `short` (under 300 characters), `medium`, `long` (1,300 or more).", "type": "array", "items": { "$ref": "#/$defs/Group" } },
        "sources": { "description": "By where it came from: `ref` (drafted from a ref) or `own`.", "type": "array", "items": { "$ref": "#/$defs/Group" } }
      },
      "required": ["formats", "tags", "lengths", "sources"]
    },
    "Group": {
      "description": "One group of posts: what they share, how many there were, and their median rate.",
      "type": "object",
      "additionalProperties": false,
      "properties": {
        "key": { "type": "string" },
        "posts": { "type": "integer", "format": "uint32", "minimum": 0 },
        "rate": { "type": "number", "format": "double" }
      },
      "required": ["key", "posts", "rate"]
    },
    "Top": {
      "description": "The two lists. In JSON:\n\n```json\n{ \"byInteractions\": [{ \"id\": \"g7\", \"title\": \"Hiring is a team sport.\", \"at\": 1792000000000,\n                       \"interactions\": 78, \"impressions\": 1200, \"rate\": 0.038 }, …],\n  \"byRate\": [ … ] }\n```",
      "type": "object",
      "additionalProperties": false,
      "properties": {
        "byInteractions": { "type": "array", "items": { "$ref": "#/$defs/Ranked" } },
        "byRate": { "description": "Only publications with impressions counted (LinkedIn), as a rate needs them.", "type": "array", "items": { "$ref": "#/$defs/Ranked" } }
      },
      "required": ["byInteractions", "byRate"]
    },
    "Ranked": {
      "description": "A publication, all its channels' figures together.",
      "type": "object",
      "additionalProperties": false,
      "properties": {
        "id": { "description": "Publora's post group id.", "type": "string" },
        "title": { "description": "Its first line, cut at 100 characters.", "type": "string" },
        "at": { "description": "When it went out, in milliseconds: its earliest channel's.", "type": "integer", "format": "int64" },
        "interactions": { "description": "What people did on it, on every channel.", "type": "integer", "format": "uint64", "minimum": 0 },
        "impressions": { "description": "How many times it was shown where counted; none where none is.", "type": ["integer", "null"], "format": "uint64", "minimum": 0 },
        "rate": { "description": "The interactions on the channels counting impressions, over those impressions.", "type": ["number", "null"], "format": "double" }
      },
      "required": ["id", "title", "at", "interactions"]
    }
  }
})json";

// A field described as optional, such as the rate of Week, is absent from the golden's required
// list and has null added to its type, so moving a field between optional and required shows up
// here. The golden also repeats the field texts of the headers; keep the two alike.
TEST(InsightsSchema, MatchesTheGolden) {
  EXPECT_TRUE(json::cases::same_schema(*json::output_schema<Insights>(), kInsightsSchema));
  // The golden has no title, so it is checked apart, on the root schema. It is the bare type name,
  // not the full path that the description gives.
  EXPECT_EQ((*json::root_schema<Insights>())["title"], "Insights");
}

// A channel can have 14 counted posts and still no best time, as a time needs 3 of them: 14 posts
// spread over 7 times, 2 on each, name none. A null and a missing member both say so, and have to
// read alike.
TEST(BestTime, WithoutBestReadsAsNoneAndWritesNull) {
  for (const char* text : {R"({ "channel": "linkedin-Tz9W5i6ZYG", "counted": 14, "best": null })",
                           R"({ "channel": "linkedin-Tz9W5i6ZYG", "counted": 14 })"}) {
    const auto b = json::from_text<times::BestTime>(text);
    // Ends the test when the text was refused, since the next line dereferences the result.
    ASSERT_TRUE(b) << b.error();
    // One expected text serves both inputs: the missing member comes back as an explicit null, and
    // the members are written in the order in which the description lists them.
    EXPECT_EQ(json::to_text(*b), R"({"channel":"linkedin-Tz9W5i6ZYG","counted":14,"best":null})");
  }
}

TEST(Ranked, WithoutImpressionsAndRateWritesBothNull) {
  const auto r = json::from_text<top::Ranked>(R"({ "id": "g7", "title": "t", "at": 1, "interactions": 78 })");
  ASSERT_TRUE(r) << r.error();
  // Asks whether the optional is empty, not whether the count is 0: an optional holding 0 converts
  // to true and would fail here.
  EXPECT_FALSE(r->impressions);
  EXPECT_FALSE(r->rate);
  EXPECT_EQ(json::to_text(*r), R"({"id":"g7","title":"t","at":1,"interactions":78,"impressions":null,"rate":null})");
}

// Each case is a name, a JSON text and the error expected from reading it, where an empty error
// means that the text is accepted. The errors list field names in the description's order, so
// adding or moving a field changes them.
TEST(Insights, ReadingCases) {
  // The last text lacks `posts` and others besides giving `start` twice, and the repeat is what
  // gets reported: it is met while reading, whereas a missing field is known only at the end of
  // the object.
  run_all<weeks::Week>({
      {"rate null", R"({ "start": "2026-10-19", "posts": 4, "impressions": 5200, "interactions": 230, "rate": null })", ""},
      {"extra reach", R"({ "start": "2026-10-19", "posts": 4, "impressions": 5200, "interactions": 230, "reach": 1 })",
       "unknown field `reach`, expected one of `start`, `posts`, `impressions`, `interactions`, `rate`"},
      {"twice", R"({ "start": "a", "start": "b" })", "duplicate field `start`"},
  });
  // Weekday names are matched with their case. The hour is held to the range of its 8-bit type,
  // not to the clock: 24 and 255 are read, while 256 and -1 are refused rather than wrapped to 0
  // and 255. Code that indexes by the hour can't rely on the reader to keep it under 24.
  run_all<times::Slot>({
      {"capital weekday", R"({ "weekday": "Tuesday", "hour": 9, "rate": 0.04, "posts": 3 })",
       "unknown variant `Tuesday`, expected one of `monday`, `tuesday`, `wednesday`, `thursday`, `friday`, `saturday`, "
       "`sunday`"},
      {"hour 24 passes the reader", R"({ "weekday": "monday", "hour": 24, "rate": 0.04, "posts": 3 })", ""},
      {"hour 255", R"({ "weekday": "monday", "hour": 255, "rate": 0.04, "posts": 3 })", ""},
      {"hour 256", R"({ "weekday": "monday", "hour": 256, "rate": 0.04, "posts": 3 })",
       "invalid value: integer `256`, expected u8"},
      {"hour -1", R"({ "weekday": "monday", "hour": -1, "rate": 0.04, "posts": 3 })",
       "invalid value: integer `-1`, expected u8"},
  });
  // An empty list and a missing one differ: a period with nothing to rank still has to send both
  // lists.
  run_all<top::Top>({
      {"empty", R"({ "byInteractions": [], "byRate": [] })", ""},
      {"no byRate", R"({ "byInteractions": [] })", "missing field `byRate`"},
  });
  // One unknown member fails the read even when the known ones are all there, so a member added on
  // the server needs this record changed with it.
  run_all<works::Group>({{"extra", R"({ "key": "text", "posts": 1, "rate": 0.1, "x": 1 })",
                          "unknown field `x`, expected one of `key`, `posts`, `rate`"}});
}

// Group is used by four lists of WhatWorks and Ranked by two of Top, yet each is defined once and
// referred to from there. Insights is the root, so it isn't among the definitions.
TEST(Insights, EachDefinitionOnce) {
  const auto& defs = (*json::output_schema<Insights>())["$defs"];
  // Seven records and the weekday enumeration make 8. With the names checked below, the count
  // rules out an extra definition as well as a missing one.
  EXPECT_EQ(defs.size(), 8u);
  // The weekday goes by its full path, the records by their bare names. A failed check prints the
  // name and the loop goes on, so one run shows each name that is missing.
  for (const char* name : {"Week", "BestTime", "Slot", "WhatWorks", "Group", "Top", "Ranked",
                           "plovern_core::insights::times::Weekday"})
    EXPECT_TRUE(defs.contains(name)) << name;
}

}  // namespace
}  // namespace plovern_core::insights
