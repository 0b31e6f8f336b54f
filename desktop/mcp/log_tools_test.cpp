/*
 * Checks the log and update tools without an application. Sample entries and decoded JSON
 * arguments go through pick_log_entries, the codecs and schemas are compared with literal JSON,
 * and the update check is fed callables with fixed results. Only one test depends on the
 * process-wide log, and it is skipped when that log is already open.
 */
#include "desktop/mcp/log_tools.h"

#include <gtest/gtest.h>

#include "desktop/result.h"
#include "json/record.h"

namespace plovern_lib::mcp {
namespace {

using logs::Entry;
using logs::Level;

std::vector<Entry> sample() {
  // Oldest first, as the log keeps them; two share an `at`.
  std::vector<Entry> e;
  // Counts up inside the braces below, where initializers run left to right, so the first entry
  // has at 1 and the name e1.
  int at = 0;
  for (Level l :
       {Level::error, Level::info, Level::warn, Level::info, Level::error, Level::info, Level::info})
    e.push_back(Entry{++at, l, "e" + std::to_string(at), "", logs::Json::object()});
  // Gives e6 and e7 the same time, 6. Expecting e7 first shows that position in the list decides
  // the order, not the time.
  e[6].at = e[5].at;
  return e;
}

std::string ids(const Logged& l) {
  std::string out;
  for (const auto& e : l.entries) out += e.event + " ";
  return out;
}

TEST(GetLogs, PicksTheNewestAtOrAboveTheLevel) {
  struct Case {
    std::string args;
    std::string picked;
  };
  // With "warn" and limit 2, the walk skips e7 and e6, takes e5, skips e4, takes e3 and stops
  // before e1. A limit of 0 still gives one entry. The level may also come as an object keyed by
  // its name.
  const Case cases[] = {
      {"{}", "e7 e6 e5 e4 e3 e2 e1 "},
      {R"({"limit":2})", "e7 e6 "},
      {R"({"limit":0})", "e7 "},
      {R"({"limit":null,"level":null})", "e7 e6 e5 e4 e3 e2 e1 "},
      {R"({"level":"warn"})", "e5 e3 e1 "},
      {R"({"level":"warn","limit":2})", "e5 e3 "},
      {R"({"level":"error"})", "e5 e1 "},
      {R"({"level":{"error":null}})", "e5 e1 "},
  };
  for (const auto& c : cases) {
    auto args = plovern_core::json::from_text<LogsArgs>(c.args);
    ASSERT_TRUE(args) << c.args << ": " << args.error();
    EXPECT_EQ(ids(pick_log_entries(sample(), *args)), c.picked) << c.args;
  }
  // 150 entries exceed both the default and the maximum, so the results of 30 and 100 come from
  // the limits and not from running out.
  std::vector<Entry> many(150, Entry{1, Level::info, "x", "", logs::Json::object()});
  EXPECT_EQ(pick_log_entries(many, {}).entries.size(), 30u);
  EXPECT_EQ(pick_log_entries(many, LogsArgs{std::nullopt, 1000}).entries.size(), 100u);
  EXPECT_TRUE(pick_log_entries({}, {}).entries.empty());
}

// A negative limit fails while decoding and never reaches the clamp, unlike 0 or 1000. Unknown
// keys are refused because the record is closed.
TEST(GetLogs, RefusesArgumentsThatDoNotDecode) {
  for (const char* bad :
       {R"({"limit":-1})", R"({"limit":2.5})", R"({"level":"debug"})", R"({"since":5})", R"({"limit":"3"})"})
    EXPECT_FALSE(plovern_core::json::from_text<LogsArgs>(bad)) << bad;
}

TEST(GetLogs, AnswersNothingWhileTheLogIsNotOpen) {
  // The log is shared by the whole process and the test order is not fixed, so an open log makes
  // this check meaningless rather than failed.
  if (logs::log_is_open()) GTEST_SKIP() << "another test of this process opened the log";
  auto answer = get_logs({});
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->entries.empty());
}

TEST(GetLogs, WritesEntriesWithTheirFiveKeys) {
  Logged l{{Entry{5, Level::warn, "api-failed", "m", logs::Json::object({{"path", "/v1/me"}})}}};
  EXPECT_EQ(
      plovern_core::json::to_text(l),
      R"({"entries":[{"at":5,"level":"warn","event":"api-failed","message":"m","context":{"path":"/v1/me"}}]})");
  auto schema = plovern_core::json::output_schema<Logged>();
  // The record is declared with a description, but the published output schema must leave it out.
  EXPECT_FALSE(schema->contains("description"));
  auto args = plovern_core::json::root_schema<LogsArgs>();
  EXPECT_EQ((*args)["properties"]["limit"]["description"],
            "How many entries, the newest first, 1 to 100; 30 when not given.");
}

// The published input schema: both properties optional, "default" null, the
// limit first.
TEST(GetLogs, PublishesItsArgumentsWithTheirDefaults) {
  using plovern_core::json::Json;
  const Json expected = Json::parse(R"({
    "type": "object",
    "additionalProperties": false,
    "properties": {
      "limit": {"type": ["integer", "null"], "format": "uint", "minimum": 0,
                "description": "How many entries, the newest first, 1 to 100; 30 when not given.",
                "default": null},
      "level": {"anyOf": [{"$ref": "#/$defs/Level"}, {"type": "null"}],
                "description": "The least level read: \"warn\" for warnings and errors only, \"error\" for errors only;\n\"info\", everything, when not given.",
                "default": null}
    }
  })");
  Json schema = *plovern_core::json::root_schema<LogsArgs>();
  EXPECT_FALSE(schema.contains("required")) << schema;
  Json properties = schema["properties"];
  // By name, "level" would sort before "limit", so this proves that the declared order is kept.
  EXPECT_EQ(properties.begin().key(), "limit");
  // As JSON values: the order inside each property is the schema writer's.
  EXPECT_EQ(nlohmann::json::parse(properties.dump()), nlohmann::json::parse(expected["properties"].dump()));
  EXPECT_EQ(schema["additionalProperties"], false);
  EXPECT_TRUE(schema["$defs"].contains("Level"));
  // Null is the same as leaving a property out.
  EXPECT_EQ(plovern_core::json::from_text<LogsArgs>(R"({"limit":null,"level":null})"), LogsArgs{});
}

// The callable stands in for the updater: a state is wrapped under "update", and a failure keeps
// its sentence unchanged.
TEST(CheckForUpdate, AnswersTheStateOrTheUpdatersSentence) {
  auto ready = check_for_update(
      [] { return Result<updates::Update>(updates::states::Ready{"0.2.0"}); });
  ASSERT_TRUE(ready);
  EXPECT_EQ(plovern_core::json::to_text(*ready), R"({"update":{"state":"ready","version":"0.2.0"}})");
  auto off =
      check_for_update([] { return Result<updates::Update>(updates::states::Off{}); });
  EXPECT_EQ(plovern_core::json::to_text(*off), R"({"update":{"state":"off"}})");
  auto failed = check_for_update(
      [] { return Result<updates::Update>(std::unexpected("Plovern is up to date")); });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Plovern is up to date");
}

}  // namespace
}  // namespace plovern_lib::mcp
