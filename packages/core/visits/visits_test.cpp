/*
 * Pins down the JSON form of the visit records: the schema of the whole summary, what missing
 * parts read as, what is written back, and the wording of errors. The schema test compares
 * generated output with a text kept by hand, so a changed description, field or enum word in the
 * headers needs the same change here. The other tests mostly pass raw JSON to `from_text`, which
 * gives either a record or an error message. Tables of `Case` rows go through `run`, which checks
 * one row for one record type. The tests share constants only, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/record.h"
#include "visits/counts.h"
#include "visits/member.h"

namespace plovern_core::visits {
namespace {

using json::from_text;
using json::Json;

// Written by hand from the records' documentation, not printed by the code.
constexpr const char* kMemberVisitsSchema = R"json({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "properties": {
    "plan": {
      "anyOf": [{ "$ref": "#/$defs/plovern_core::visits::LinkedinPlan" }, { "type": "null" }],
      "description": "The plan they picked; null weighs them against `free`'s limits."
    },
    "profiles": { "$ref": "#/$defs/ProfileCounts" },
    "limits": { "$ref": "#/$defs/VisitLimits" },
    "levels": { "$ref": "#/$defs/VisitLevels" },
    "byKind": {
      "type": "array",
      "items": { "$ref": "#/$defs/VisitCountsOfKind" },
      "description": "Every kind's counts, profiles included, for the breakdown."
    },
    "days": {
      "type": "array",
      "items": { "$ref": "#/$defs/DayProfileCounts" },
      "description": "The last 30 days, oldest first, today last."
    },
    "engagements": {
      "$ref": "#/$defs/EngagementCounts",
      "description": "The comments and reactions they made in each period, shown beside the profiles; all\nzero from an API that sends none yet (`default`).",
      "default": {
        "day": { "comments": 0, "reactions": 0 },
        "week": { "comments": 0, "reactions": 0 },
        "month": { "comments": 0, "reactions": 0 }
      }
    }
  },
  "required": ["profiles", "limits", "levels", "byKind", "days"],
  "$defs": {
    "plovern_core::visits::LinkedinPlan": { "type": "string", "enum": ["free", "premium", "sales-navigator"] },
    "ProfileCounts": {
      "description": "How many profiles were viewed in each period, from each source.",
      "type": "object",
      "properties": {
        "day": { "$ref": "#/$defs/SourceCounts" },
        "week": { "$ref": "#/$defs/SourceCounts" },
        "month": { "$ref": "#/$defs/SourceCounts" }
      },
      "required": ["day", "week", "month"]
    },
    "SourceCounts": {
      "description": "How many profiles were viewed from each source.",
      "type": "object",
      "properties": {
        "plovern": { "description": "The profiles Plovern opened.", "type": "integer", "format": "uint32", "minimum": 0 },
        "own": { "description": "The profiles the member browsed to themselves.", "type": "integer", "format": "uint32", "minimum": 0 }
      },
      "required": ["plovern", "own"]
    },
    "VisitLimits": {
      "description": "The most profiles a member may view in each period before Plovern warns them.\n\nEach limit is a whole number from 1 upwards, with no ceiling, even past the plan's daily\nestimate. A period with no limit (`null` in JSON) never warns. In JSON, a Premium member's\nlimits with no monthly warning look like this:\n\n```json\n{ \"day\": 200, \"week\": 1000, \"month\": null }\n```",
      "type": "object",
      "additionalProperties": false,
      "properties": {
        "day": { "description": "The most profiles in the last 24 hours, or null for no warning.", "type": ["integer", "null"], "format": "uint32", "minimum": 0 },
        "week": { "description": "The most profiles in the last 7 days, or null for no warning.", "type": ["integer", "null"], "format": "uint32", "minimum": 0 },
        "month": { "description": "The most profiles in the last 30 days, or null for no warning.", "type": ["integer", "null"], "format": "uint32", "minimum": 0 }
      }
    },
    "VisitLevels": {
      "description": "Where each period's count stands against its limit, and the worst of the three, which\ndecides the colour of the side panel's ring.",
      "type": "object",
      "properties": {
        "day": { "$ref": "#/$defs/plovern_core::visits::Level" },
        "week": { "$ref": "#/$defs/plovern_core::visits::Level" },
        "month": { "$ref": "#/$defs/plovern_core::visits::Level" },
        "worst": { "$ref": "#/$defs/plovern_core::visits::Level" }
      },
      "required": ["day", "week", "month", "worst"]
    },
    "plovern_core::visits::Level": { "type": "string", "enum": ["calm", "near", "over"] },
    "VisitCountsOfKind": {
      "description": "How many visits of one kind and one source a member made in each period. A visit counted in\nthe day is also counted in the week and the month.\n\n```json\n{ \"source\": \"plovern\", \"kind\": \"profile\", \"day\": 90, \"week\": 410, \"month\": 1520 }\n```",
      "type": "object",
      "properties": {
        "source": { "$ref": "#/$defs/plovern_core::visits::VisitSource" },
        "kind": { "$ref": "#/$defs/plovern_core::visits::VisitKind" },
        "day": { "type": "integer", "format": "uint32", "minimum": 0 },
        "week": { "type": "integer", "format": "uint32", "minimum": 0 },
        "month": { "type": "integer", "format": "uint32", "minimum": 0 }
      },
      "required": ["source", "kind", "day", "week", "month"]
    },
    "plovern_core::visits::VisitSource": { "type": "string", "enum": ["plovern", "own"] },
    "plovern_core::visits::VisitKind": {
      "type": "string",
      "enum": ["profile", "post", "company", "search", "feed", "messaging", "other"]
    },
    "DayProfileCounts": {
      "description": "One day of the 30-day chart: its date in the member's time zone, and the profiles viewed\nfrom each source that day.",
      "type": "object",
      "properties": {
        "date": { "description": "The local date, such as \"2026-11-22\".", "type": "string" },
        "plovern": { "type": "integer", "format": "uint32", "minimum": 0 },
        "own": { "type": "integer", "format": "uint32", "minimum": 0 }
      },
      "required": ["date", "plovern", "own"]
    },
    "EngagementCounts": {
      "description": "How many comments and reactions a member made in each period: a comment of the day is also\ncounted in the week and the month.\n\n```json\n{ \"day\": { \"comments\": 4, \"reactions\": 12 }, \"week\": { \"comments\": 18, \"reactions\": 60 },\n  \"month\": { \"comments\": 41, \"reactions\": 130 } }\n```",
      "type": "object",
      "properties": {
        "day": { "$ref": "#/$defs/PartCounts" },
        "week": { "$ref": "#/$defs/PartCounts" },
        "month": { "$ref": "#/$defs/PartCounts" }
      },
      "required": ["day", "week", "month"]
    },
    "PartCounts": {
      "description": "How many comments and reactions a member made on LinkedIn in one period, on their leads'\nposts and comments (the `engagements` the API keeps): their replies count as comments, a\nreaction they took back counts for nothing, and reposts aren't counted.",
      "type": "object",
      "properties": {
        "comments": { "type": "integer", "format": "uint32", "minimum": 0 },
        "reactions": { "type": "integer", "format": "uint32", "minimum": 0 }
      },
      "required": ["comments", "reactions"]
    }
  }
})json";

// The descriptions are compared to the letter, line breaks included. The order of object keys
// doesn't matter, because `nlohmann::json` sorts them, but the order inside `required` and `enum`
// arrays does.
TEST(MemberVisitsSchema, MatchesTheGolden) {
  // Dumping the schema and parsing it again brings both sides to the same JSON type, so that only
  // content is compared.
  EXPECT_EQ(nlohmann::json::parse(json::output_schema<MemberVisits>()->dump()),
            nlohmann::json::parse(kMemberVisitsSchema));
  const auto& root = *json::root_schema<MemberVisits>();
  // The golden text has no title or description at its top level; those two are looked for in the
  // root schema instead. The title is the bare type name, without the namespace given in the
  // description.
  EXPECT_EQ(root["title"], "MemberVisits");
  // Only the opening words are compared, so the rest of this text can change without failing the
  // test.
  EXPECT_TRUE(root["description"].get<std::string>().starts_with("A member's visits, as the API answers them"));
}

// Leaves out `plan` and `engagements`, the two top-level keys that may be missing. The day's level
// is `over` although 90 + 44 = 134 profiles stay below the limit of 200, so a reader that worked
// out levels by itself would fail the test.
constexpr const char* kMinimal = R"({
  "profiles": { "day": { "plovern": 90, "own": 44 }, "week": { "plovern": 400, "own": 100 }, "month": { "plovern": 900, "own": 300 } },
  "limits": { "day": 200, "week": 1000, "month": null },
  "levels": { "day": "over", "week": "calm", "month": "calm", "worst": "over" },
  "byKind": [{ "source": "own", "kind": "search", "day": 12, "week": 40, "month": 90 }],
  "days": [{ "date": "2026-10-24", "plovern": 0, "own": 3 }]
})";

TEST(MemberVisits, MissingEngagementsAndPlanReadAsZerosAndNone) {
  const auto v = from_text<MemberVisits>(kMinimal);
  // Has to stop the test on failure, since the lines below use the record inside `v`.
  ASSERT_TRUE(v) << v.error();
  EXPECT_FALSE(v->plan);
  EXPECT_EQ(v->engagements, EngagementCounts{});
  // An empty optional never equals a plain number, so this also proves that the limit is there.
  EXPECT_EQ(v->limits.day, 200u);
  EXPECT_FALSE(v->limits.month);
  // Taken as the server sends them: `worst` is not recomputed.
  EXPECT_EQ(v->levels.worst, Level::over);
  // Writing doesn't give the input back: the two keys that were absent now appear, the plan as
  // null and the engagements as zeros.
  const Json written = json::to_json(*v);
  EXPECT_TRUE(written["plan"].is_null());
  EXPECT_EQ(written["engagements"], Json::parse(R"({ "day": { "comments": 0, "reactions": 0 },
    "week": { "comments": 0, "reactions": 0 }, "month": { "comments": 0, "reactions": 0 } })"));
  // Shows that keys are written in the order of the description. Sorted by name, `byKind` would
  // come first.
  EXPECT_EQ(written.begin().key(), "plan");
}

// Reads the nested record alone, without a summary around it.
TEST(MemberVisits, WorstOverWhileEveryPeriodIsCalmReadsUnchanged) {
  const auto l = from_text<VisitLevels>(R"({ "day": "calm", "week": "calm", "month": "calm", "worst": "over" })");
  ASSERT_TRUE(l) << l.error();
  EXPECT_EQ(l->worst, Level::over);
}

// One row of a reading table: JSON text and the error it must give, without the position at the
// end.
struct Case {
  const char* name;
  const char* text;
  const char* error;  // empty: reads
};

// `T` can't be deduced from the row, so each call names the record type to read.
template <class T>
void run(const Case& c) {
  // Adds the row's name to any failure reported until this function returns, as the rows of a
  // table share the same lines.
  SCOPED_TRACE(c.name);
  const auto r = from_text<T>(c.text);
  // Made into a string first, because comparing the bare pointer with "" would compare addresses
  // and not text.
  if (std::string(c.error).empty()) {
    // The message after `<<` is evaluated only when the check fails, that is, when there is an
    // error to show.
    EXPECT_TRUE(r) << r.error();
  } else {
    // Leaves `run` alone and not the calling test, so the remaining rows of the table are still
    // checked.
    ASSERT_FALSE(r);
    // Cuts the message before its position, so "missing field `day` at line ..." is compared as
    // "missing field `day`". Without a position, `find` returns `npos` and the whole message is
    // compared.
    EXPECT_EQ(r.error().substr(0, r.error().find(" at line")), c.error);
  }
}

TEST(MemberVisits, ReadingCases) {
  // The row "plan outside" lacks every required key, yet the error is about the plan: a bad value
  // is reported before missing keys are. The rows that read show that `limits` may be an empty
  // object and both lists may be empty, while a list that is absent, as in "no days", is an error.
  const Case cases[] = {
      {"plan null", R"({"plan": null, "profiles": {"day": {"plovern": 0, "own": 0}, "week": {"plovern": 0, "own": 0}, "month": {"plovern": 0, "own": 0}}, "limits": {}, "levels": {"day": "calm", "week": "calm", "month": "calm", "worst": "calm"}, "byKind": [], "days": []})", ""},
      {"no days", R"({"profiles": {"day": {"plovern": 0, "own": 0}, "week": {"plovern": 0, "own": 0}, "month": {"plovern": 0, "own": 0}}, "limits": {}, "levels": {"day": "calm", "week": "calm", "month": "calm", "worst": "calm"}, "byKind": []})", "missing field `days`"},
      {"extra key", R"({"extra": 1, "profiles": {"day": {"plovern": 0, "own": 0}, "week": {"plovern": 0, "own": 0}, "month": {"plovern": 0, "own": 0}}, "limits": {}, "levels": {"day": "calm", "week": "calm", "month": "calm", "worst": "calm"}, "byKind": [], "days": []})", ""},
      {"plan outside", R"({"plan": "Premium"})", "unknown variant `Premium`, expected one of `free`, `premium`, `sales-navigator`"},
  };
  for (const auto& c : cases) run<MemberVisits>(c);
}

TEST(VisitLimits, ReadingCases) {
  // The same kind of extra key that `MemberVisits` ignores is an error here, since this record is
  // closed. Zero reads without complaint; the reader doesn't hold limits to 1 upwards.
  const Case cases[] = {
      {"no monthly limit", R"({ "day": 200, "week": 1000, "month": null })", ""},
      {"no limit at all", "{}", ""},
      {"a fourth key", R"({ "day": 200, "year": 9000 })", "unknown field `year`, expected one of `day`, `week`, `month`"},
      {"zero passes the reader", R"({ "day": 0 })", ""},
  };
  for (const auto& c : cases) run<VisitLimits>(c);
  // The table tells only that `{}` reads; this checks what it gives, three empty limits.
  const auto none = from_text<VisitLimits>("{}");
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, VisitLimits{});
}

TEST(VisitCounts, ReadingCases) {
  // With both `day` and `month` missing, the error names `day`, the first in the order of the
  // description. The two number rows stand on either side of the type's edge: 4294967295 reads,
  // and 4294967296 is refused where a plain cast would wrap it to 0. The wording also depends on
  // the number of choices: two are joined by "or", more are listed after "one of".
  const Case kinds[] = {
      {"all keys", R"({ "source": "plovern", "kind": "profile", "day": 90, "week": 410, "month": 1520 })", ""},
      {"first missing key named", R"({ "source": "plovern", "kind": "profile", "week": 410 })", "missing field `day`"},
      {"extra key ignored", R"({ "source": "own", "kind": "feed", "day": 1, "week": 2, "month": 3, "hour": 0 })", ""},
      {"article is no kind", R"({ "source": "own", "kind": "article", "day": 1, "week": 2, "month": 3 })",
       "unknown variant `article`, expected one of `profile`, `post`, `company`, `search`, `feed`, `messaging`, `other`"},
      {"no fallback to other", R"({ "source": "own", "kind": "Other", "day": 1, "week": 2, "month": 3 })",
       "unknown variant `Other`, expected one of `profile`, `post`, `company`, `search`, `feed`, `messaging`, `other`"},
      {"source outside", R"({ "source": "agent", "kind": "feed", "day": 1, "week": 2, "month": 3 })",
       "unknown variant `agent`, expected `plovern` or `own`"},
      {"past u32", R"({ "source": "own", "kind": "feed", "day": 4294967296, "week": 2, "month": 3 })",
       "invalid value: integer `4294967296`, expected u32"},
      {"u32 max", R"({ "source": "own", "kind": "feed", "day": 4294967295, "week": 2, "month": 3 })", ""},
  };
  for (const auto& c : kinds) run<VisitCountsOfKind>(c);
  // These rows are for different record types, so they are run one by one; a row added here needs
  // its own call below.
  const Case others[] = {
      {"source counts missing own", R"({ "plovern": 1 })", "missing field `own`"},
      {"part counts extra", R"({ "comments": 1, "reactions": 2, "reposts": 3 })", ""},
  };
  run<SourceCounts>(others[0]);
  run<PartCounts>(others[1]);
  // The text is a JSON string by itself, quotes included, as an origin isn't wrapped in a record.
  const auto origin = from_text<VisitOrigin>(R"("extension")");
  ASSERT_FALSE(origin);
  EXPECT_EQ(origin.error().substr(0, origin.error().find(" at line")),
            "unknown variant `extension`, expected one of `panel`, `window`, `agent`");
}

TEST(EngagementCounts, DefaultWritesSixZeros) {
  // Compares the text itself, so the order of the keys and the absence of spaces count here,
  // unlike in the schema test.
  EXPECT_EQ(json::to_text(EngagementCounts{}),
            R"({"day":{"comments":0,"reactions":0},"week":{"comments":0,"reactions":0},"month":{"comments":0,"reactions":0}})");
}

}  // namespace
}  // namespace plovern_core::visits
