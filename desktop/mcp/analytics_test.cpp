// The analytics tools: their published schemas, the bounds on `days`, the
// refusals before anything is sent, and the answers.
#include <gtest/gtest.h>

#include <set>

#include "desktop/mcp/tool_test_support.h"
#include "json/cases.h"
#include "json/record.h"
#include "testing/source_files.h"
#include "testing/text.h"

namespace plovern_lib::mcp {
namespace {

namespace json = plovern_core::json;
using plovern_testing::Reply;

constexpr const char* analytics_tools_org = "/v1/orgs/o1";

// Serves the org's reports from fixed replies under a fixed clock, so that dates, `since` values
// and whole answers can be compared exactly.
class AnalyticsTools : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // Noon on Wednesday 21 October 2026, in UTC: local days begin at UTC midnight, and the current
    // week began on Sunday the 18th.
    state->clocks.system = [] { return testing::cards::utc(2026, 10, 21, 12); };
    state->clocks.zone = [] { return *schedule::Zone::named("UTC"); };
    const std::string o = analytics_tools_org;
    server.on("GET", o + "/analytics/costs",
              Reply::json(200, R"({"charges":[],"posted":[],"responded":[]})"));
    server.on("GET", o + "/analytics/coverage",
              Reply::json(200, R"({"runBudgetCents":250,"runs":[],"checks":[]})"));
    // Both look-ups are stamped at the clock's own noon, so they fall on today. Each cost is a
    // valid double, but their sum, 2e308, is past the largest one (about 1.8e308) and becomes
    // infinite.
    server.on("GET", o + "/analytics/usage",
              Reply::json(200, R"({"runBudgetCents":250,"runs":[],"researches":[],"lookups":[)"
                               R"({"linkedinUrl":"c","costUsd":1e308,"createdAt":1792584000000},)"
                               R"({"linkedinUrl":"c","costUsd":1e308,"createdAt":1792584000000}]})"));
    server.on("GET", o + "/analytics/engagement", Reply::json(200, R"({"collected":[],"standings":[]})"));
    server.on("GET", o + "/leads/all", Reply::json(200, R"({"leads":[]})"));
    server.on("GET", o + "/runs/candidates", Reply::json(200, R"({"leads":[]})"));
    server.on("GET", o + "/tags", Reply::json(200, R"({"tags":[]})"));
  }
  // The target of the latest request, query included. Something must have been sent before, as
  // `back()` needs a request.
  std::string analytics_target() const { return server.requests().back().target; }
};

TEST_F(AnalyticsTools, DaysAreKeptWithinAYear) {
  const std::string o = std::string(analytics_tools_org) + "/analytics/";
  // `days` counts today: 1 starts at today's midnight, and 365 start 364 days earlier, on 22
  // October 2025.
  const std::string today = std::to_string(testing::cards::utc(2026, 10, 21, 0));
  const std::string year_back = std::to_string(testing::cards::utc(2025, 10, 22, 0));
  for (const char* tool : {"get_usage", "get_coverage", "get_analytics"}) {
    // The route is the tool's name without its "get_", save that `get_analytics` reads
    // "engagement".
    const std::string route =
        std::string(tool) == "get_analytics" ? "engagement" : std::string(tool).substr(4);
    // 0 is answered like 1 rather than refused. An answer that begins with "{" is a record, not an
    // "error: " or "rpc " sentence, and each call adds one request to the route: one after "0",
    // two after "1".
    for (const char* days : {"0", "1"}) {
      EXPECT_EQ(ask(tool, std::string(R"({"days":)") + days + "}").rfind("{", 0), 0u) << tool;
      EXPECT_EQ(server.count("GET", o + route), 0u + (days[0] == '0' ? 1 : 2)) << tool;
    }
    // 4294967295 is the largest 32-bit unsigned number, so it still parses as `days`; 4294967296,
    // among the refusals below, does not.
    for (const char* days : {"365", "366", "100000", "4294967295"}) {
      ask(tool, std::string(R"({"days":)") + days + "}");
      bool found = false;
      for (const auto& r : server.requests()) found = found || r.target == o + route + "?since=" + year_back;
      EXPECT_TRUE(found) << tool << " " << days;
    }
    bool today_found = false;
    for (const auto& r : server.requests())
      today_found = today_found || r.target == o + route + "?since=" + today;
    EXPECT_TRUE(today_found) << tool;
    // Counted before the refusals, to show that arguments which fail to parse send nothing to the
    // cloud.
    const std::size_t before = count_sent();
    // In turn: missing, negative, fractional, a string, null, an unknown field (the arguments'
    // record is closed) and one past 32 bits.
    for (const char* args : {"{}", R"({"days":-1})", R"({"days":2.5})", R"({"days":"30"})",
                             R"({"days":null})", R"({"days":1,"extra":1})", R"({"days":4294967296})"})
      EXPECT_EQ(ask(tool, args).rfind("rpc -32602 failed to deserialize parameters: ", 0), 0u)
          << tool << args;
    EXPECT_EQ(count_sent(), before) << tool;
  }
  // get_costs reads no arguments.
  EXPECT_EQ(ask("get_costs", R"({"days":"x","other":[1]})"), R"({"days":[],"weeks":[],"months":[]})");
  // The costs reach back to 1 November 2025, the first of the twelve calendar months that end with
  // October 2026, whatever `days` says.
  EXPECT_EQ(analytics_target(),
            o + "costs?since=" + std::to_string(testing::cards::utc(2025, 11, 1, 0)) + "&offset=0");
}

TEST_F(AnalyticsTools, AnswersAndSentences) {
  // Two look-ups whose sum is no finite number: written null.
  const std::string usage = ask("get_usage", R"({"days":1})");
  // The budget of 250 cents reads as 2.5 dollars. Today has a row of zeros under `research` though
  // nothing was researched, while `runs`, with no run to list, stays empty. The look-ups are still
  // counted, 2, beside the null cost.
  EXPECT_EQ(usage,
            R"({"budgetUsd":2.5,"runs":[],"research":[{"date":"2026-10-21","researches":0,"returned":0,)"
            R"("costUsd":0.0}],"lookups":[{"date":"2026-10-21","lookups":2,"costUsd":null}]})");
  // Three days without runs or checks give empty lists, not rows of zeros.
  EXPECT_EQ(ask("get_coverage", R"({"days":3})"), R"({"budgetUsd":2.5,"runs":[],"costs":[],"stages":[]})");
  // Here a quiet day does get its row of zeros, and so does the week, dated by its Sunday, 18
  // October, though the report covers one day.
  EXPECT_EQ(
      ask("get_analytics", R"({"days":1})"),
      R"({"days":[{"date":"2026-10-21","collected":0,"proposed":0,"commented":0,"engaged":0,"scheduled":0,)"
      R"("skipped":0,"toReview":0,"writing":0,"failed":0}],"leads":{"funnel":{"listed":0,"active":0,)"
      R"("engaged":0,"responded":0},"comments":{"commented":0,"responded":0},)"
      R"("weeks":[{"start":"2026-10-18","added":0,"removed":0}]},)"
      R"("tiers":{"fresh":0,"active":0,"quiet":0,"dormant":0},"stage_moves":[]})");
  // A session with a token but no org: each tool answers with the sentence to show the user. This
  // comes last because it replaces the session the calls above rely on.
  keep_session(R"({"token":"tok"})");
  for (const char* tool : {"get_usage", "get_coverage", "get_analytics", "get_costs"})
    EXPECT_EQ(ask(tool, R"({"days":1})"), "error: Choose the org you work in first.") << tool;
}

// The names under `$defs` in a tool's output schema. The tool must exist and have an output
// schema, as neither pointer is checked.
std::set<std::string> definitions_of(const char* tool) {
  std::set<std::string> out;
  for (const auto& [key, value] : (*full_tool_set().find(tool)->output_schema())["$defs"].items())
    out.insert(key);
  return out;
}

// The sets are compared whole, so a definition too many fails as surely as one missing. `Tier` and
// `Stage` go by their full paths, the records by their short names.
TEST(AnalyticsToolSchemas, DefinitionsEachReaches) {
  using Names = std::set<std::string>;
  EXPECT_EQ(definitions_of("get_usage"), (Names{"RunSpend", "ResearchDay", "LookupDay"}));
  EXPECT_EQ(definitions_of("get_coverage"),
            (Names{"RunCoverage", "Coverage", "TierCost", "StageCoverage", "plovern_core::priority::Tier",
                   "plovern_core::stages::stage::Stage"}));
  EXPECT_EQ(definitions_of("get_analytics"), (Names{"Day", "Leads", "Funnel", "Comments", "Week", "Tiers",
                                                    "StageMoveCount", "plovern_core::stages::stage::Stage"}));
  EXPECT_EQ(definitions_of("get_costs"), (Names{"Period"}));
  // The root goes without a title or description; the texts checked below belong to the
  // definitions.
  for (const char* tool : {"get_usage", "get_coverage", "get_analytics", "get_costs"}) {
    const auto& schema = *full_tool_set().find(tool)->output_schema();
    EXPECT_FALSE(schema.contains("title")) << tool;
    EXPECT_FALSE(schema.contains("description")) << tool;
  }
  const auto& analytics = *full_tool_set().find("get_analytics")->output_schema();
  EXPECT_TRUE(analytics["properties"].contains("stage_moves"));
  // A closed record: its schema refuses fields it does not name.
  EXPECT_EQ(analytics["$defs"]["Tiers"]["additionalProperties"], false);
  EXPECT_EQ(analytics["$defs"]["StageMoveCount"]["description"],
            "How many of the member's leads were in one stage when a period began and are in another (or\n"
            "the same) now (`GET /analytics/engagement`'s `stageMoves`): one band of Analytics' stage flow.\n"
            "For example, `{ fromStage: \"warming\", toStage: \"warm\", leads: 4 }`; `fromStage` null for\n"
            "leads with no stage yet then.");
  const auto& coverage = *full_tool_set().find("get_coverage")->output_schema();
  EXPECT_EQ(coverage["$defs"]["plovern_core::priority::Tier"],
            Json::parse(R"({"type":"string","enum":["fresh","active","quiet","dormant"]})"));
  EXPECT_EQ(coverage["$defs"]["StageCoverage"]["description"],
            "How many of the org's leads one stage holds now, and how many of them the runs checked over\n"
            "the coverage's days (`GET /analytics/coverage`'s `stages`): how far the budget reaches each\n"
            "stage. For example, `{ stage: \"warm\", leads: 40, checked: 31 }`.");
}

// `required` leaves out `perActiveUsd` and `perRespondedUsd`, the two fields that may be null. The
// dialect is spliced in from the library's constant, so the two cannot drift apart.
TEST(AnalyticsToolSchemas, CostsAndTheDaysArgument) {
  const std::string dialect = json::schema_dialect;
  const auto& set = full_tool_set();
  EXPECT_TRUE(json::cases::same_schema(*set.find("get_costs")->output_schema(), R"({
    "$schema": ")" + dialect + R"(", "type": "object",
    "properties": {
      "days": { "type": "array", "items": { "$ref": "#/$defs/Period" } },
      "weeks": { "type": "array", "items": { "$ref": "#/$defs/Period" } },
      "months": { "type": "array", "items": { "$ref": "#/$defs/Period" } } },
    "required": ["days", "weeks", "months"],
    "$defs": { "Period": { "description": "One period's costs. See the module's doc for what each number counts.",
      "type": "object", "properties": {
        "start": { "description": "Its first local day: \"2026-10-21\" for a day, its Sunday for a week, the 1st for a month.", "type": "string" },
        "spentUsd": { "description": "In US dollars.", "type": "number", "format": "double" },
        "checked": { "type": "integer", "format": "uint32", "minimum": 0 },
        "active": { "type": "integer", "format": "uint32", "minimum": 0 },
        "responded": { "type": "integer", "format": "uint32", "minimum": 0 },
        "perActiveUsd": { "description": "`spent_usd` over `active`; `None` without active leads.", "type": ["number", "null"], "format": "double" },
        "perRespondedUsd": { "description": "`spent_usd` over `responded`; `None` without responding leads.", "type": ["number", "null"], "format": "double" },
        "silentUsd": { "description": "In US dollars, part of `spent_usd`.", "type": "number", "format": "double" } },
      "required": ["start", "spentUsd", "checked", "active", "responded", "silentUsd"] } }
  })"));
  // The three tools share one arguments record, hence one schema. It states no maximum: the limit
  // of 365 stands only in the description, so a client that checks against the schema may still
  // send 366.
  for (const char* tool : {"get_usage", "get_coverage", "get_analytics"})
    EXPECT_TRUE(json::cases::same_schema(*set.find(tool)->input_schema(), R"({
      "$schema": ")" + dialect + R"(", "type": "object",
      "properties": { "days": { "description": "How many days back, today included: 30 for the last month. At most 365.",
        "type": "integer", "format": "uint32", "minimum": 0 } },
      "required": ["days"], "additionalProperties": false, "$defs": {}
    })"))
        << tool;
}

// Each output schema whole, as written by hand from the records' field tables:
// no root title or description, each record's text under `$defs`, the
// enumerations under their full paths, only the nullable fields optional.
TEST(AnalyticsToolSchemas, OutputsWhole) {
  const Json goldens = Json::parse(
      testing::read_text(plovern_testing::desktop_source_file("mcp/testdata/analytics_tool_schemas.json")));
  // Without this, an emptied file would pass, as the loop would have nothing to compare.
  ASSERT_EQ(goldens.size(), 3u);
  for (const auto& [key, expected] : goldens.items()) {
    // A key begins with the tool's name, up to the first space; a key without a space is taken
    // whole.
    const std::string tool = key.substr(0, key.find(' '));
    // Both sets must publish the same schema, so a table merged later that replaced one of these
    // tools with a different answer would show here.
    for (const ToolSet* set : {&full_tool_set(), &extension_tool_set()}) {
      ASSERT_NE(set->find(tool), nullptr) << key;
      EXPECT_TRUE(json::cases::same_schema(*set->find(tool)->output_schema(), expected.dump())) << key;
    }
  }
}

}  // namespace
}  // namespace plovern_lib::mcp
