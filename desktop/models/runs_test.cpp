/*
 * Pins how run and scrape records pass between JSON text and C++ structs: which keys are required,
 * which may be absent or null, how enumeration words are matched and what a refusal says. Text
 * goes in through the read functions, which give back a value or an error string, and structs go
 * out through the write functions, whose dumps are compared as text. Reading back what was written
 * must give an equal record. The last test holds the generated schemas against JSON files in
 * models/testdata, so a change to a described field usually has to reach those files too.
 */
#include "desktop/models/runs.h"

#include <gtest/gtest.h>

#include "desktop/models/scrapes.h"
#include "json/record.h"
#include "json/testing_support.h"
#include "testing/source_files.h"

namespace plovern_lib::models {
namespace {

using plovern_core::json::Json;
using plovern_core::json::testing_support::unordered;

// Gives every optional key a value and adds `usage`, a key the record does not have, so one text
// covers both full reading and skipping. The planned total agrees with its tiers: 12 + 160 + 200 +
// 900 = 1272.
constexpr std::string_view full_run = R"({"id":"r1","trigger":"scheduled","slot":"2026-10-10T08:00",
  "status":"partial","planned":1272,"plannedTiers":{"fresh":12,"active":160,"quiet":200,"dormant":900},
  "startedAt":1790000000000,"heardAt":1790000060000,"finishedAt":1790000600000,"usage":{"x":1}})";

TEST(RunRecord, ReadsEveryFieldAndSkipsUnknownKeys) {
  auto run = runs::read_run(full_run);
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->id, "r1");
  EXPECT_EQ(run->trigger, runs::Trigger::scheduled);
  EXPECT_EQ(run->slot, "2026-10-10T08:00");
  EXPECT_EQ(run->status, runs::Status::partial);
  EXPECT_EQ(run->planned, 1272);
  // The braces fill the tiers by position (fresh, active, quiet, dormant); four different numbers
  // make a swapped pair show.
  EXPECT_EQ(run->planned_tiers, (priority::Tiers{12, 160, 200, 900}));
  EXPECT_EQ(run->started_at, 1790000000000);
  EXPECT_EQ(run->heard_at, 1790000060000);
  EXPECT_EQ(run->finished_at, 1790000600000);
}

TEST(RunRecord, AbsentAndNullOptionalsReadAsNone) {
  // The first text leaves the five optional keys out, the second gives each of them as null. Both
  // must read as the same struct, so a reader of the record cannot tell the two apart.
  for (const char* text : {R"({"id":"r","trigger":"manual","status":"running","startedAt":5})",
                           R"({"id":"r","trigger":"manual","status":"running","startedAt":5,"slot":null,
                               "planned":null,"plannedTiers":null,"heardAt":null,"finishedAt":null})"}) {
    auto run = runs::read_run(text);
    ASSERT_TRUE(run) << run.error();
    // Only the id and the start are set, so this also pins the defaults of a Run: manual trigger,
    // running status and empty optionals.
    runs::Run expected;
    expected.id = "r";
    expected.started_at = 5;
    EXPECT_EQ(*run, expected) << text;
  }
}

// A run lets unknown keys pass, but its tiers do not: `lost` inside `plannedTiers` is refused,
// while `usage` beside it was skipped above. Words must match in case, a repeated key is an error
// rather than the last one winning, and a time of 1.5 is not rounded.
TEST(RunRecord, RefusesWhatDoesNotFit) {
  const struct {
    std::string_view text;
    // A fragment to find, not the whole message, which may go on, for instance with the list of
    // expected words.
    std::string_view error;
  } cases[] = {
      {R"({"id":"r","trigger":"manual","status":"running"})", "missing field `startedAt`"},
      {R"({"id":"r","trigger":"manual","status":"Running","startedAt":1})", "unknown variant `Running`"},
      {R"({"id":"r","trigger":"manual","status":"succeeded","status":"failed","startedAt":1})",
       "duplicate field `status`"},
      // A word of another enumeration.
      {R"({"id":"r","trigger":"manual","status":"posts","startedAt":1})", "unknown variant `posts`"},
      {R"({"id":"r","trigger":"manual","status":"running","startedAt":1,
           "plannedTiers":{"fresh":1,"active":2,"quiet":3,"dormant":4,"lost":5}})",
       "unknown field `lost`"},
      {R"({"id":"r","trigger":"manual","status":"running","startedAt":1,
           "plannedTiers":{"fresh":1,"active":2,"quiet":3}})",
       "missing field `dormant`"},
      {R"({"id":"r","trigger":"manual","status":"running","startedAt":1.5})", "invalid type"},
  };
  for (const auto& c : cases) {
    auto run = runs::read_run(c.text);
    // ASSERT rather than EXPECT, because error() may only be called on a result that holds no
    // value; the test has to stop if the read succeeded.
    ASSERT_FALSE(run) << c.text;
    EXPECT_NE(run.error().find(c.error), std::string::npos) << run.error();
  }
}

TEST(RunRecord, StatusWordsAreExact) {
  EXPECT_EQ(runs::read_run_status("failed"), runs::Status::failed);
  // Here the message is compared whole, allowed words and their order included, so adding or
  // reordering a status changes this string.
  EXPECT_EQ(runs::read_run_status("FAILED").error(),
            "unknown variant `FAILED`, expected one of `running`, `succeeded`, `partial`, `failed`");
  EXPECT_EQ(scrapes::read_scrape_status("succeeded"), scrapes::Status::succeeded);
  EXPECT_EQ(scrapes::identify_scrape_source("reactions"), scrapes::Source::reactions);
  EXPECT_EQ(scrapes::identify_scrape_source("Posts").error(),
            "unknown variant `Posts`, expected one of `posts`, `comments`, `reactions`");
  EXPECT_EQ(priority::identify_checks_tier("dormant"), priority::Tier::dormant);
  EXPECT_EQ(priority::identify_checks_tier("cold").error(),
            "unknown variant `cold`, expected one of `fresh`, `active`, `quiet`, `dormant`");
}

TEST(RunRecord, TiersReadNullAsNone) {
  // Two layers are at work: the result says whether reading succeeded, the optional inside whether
  // there are tiers. Null is a success holding none, and the star removes only the outer layer.
  EXPECT_EQ(*runs::read_tiers(Json(nullptr)), std::nullopt);
  EXPECT_EQ(*runs::read_tiers(Json::parse(R"({"fresh":1,"active":2,"quiet":3,"dormant":4})")),
            (priority::Tiers{1, 2, 3, 4}));
  // A negative count fails the read; it neither wraps to a large number nor turns into none.
  EXPECT_FALSE(runs::read_tiers(Json::parse(R"({"fresh":-1,"active":2,"quiet":3,"dormant":4})")));
}

TEST(RunRecord, WritesEveryKeyInOrder) {
  // With only an id and a start set, all nine keys are still written, the absent ones as null. The
  // comparison is on text, so it pins the key order as well.
  runs::Run manual;
  manual.id = "r";
  manual.started_at = 5;
  EXPECT_EQ(
      runs::write_run(manual).dump(),
      R"({"id":"r","trigger":"manual","slot":null,"status":"running","planned":null,"plannedTiers":null,)"
      R"("startedAt":5,"heardAt":null,"finishedAt":null})");
  EXPECT_EQ(priority::write_tiers({12, 160, 200, 900}).dump(),
            R"({"fresh":12,"active":160,"quiet":200,"dormant":900})");
  auto run = runs::read_run(full_run);
  ASSERT_TRUE(run);
  // Compares two results, so a failed second read shows up here too. The skipped `usage` was
  // already lost in the first read and plays no part in the equality.
  EXPECT_EQ(runs::read_run(runs::write_run(*run).dump()), run);
}

TEST(RunRecord, PagesEndWithoutNext) {
  for (const char* text : {R"({"runs":[]})", R"({"runs":[],"next":null})"}) {
    auto page = runs::read_run_page(text);
    ASSERT_TRUE(page) << page.error();
    EXPECT_FALSE(page->next);
  }
  // `total` is skipped like any unknown key, and the cursor `c2` comes through unchanged.
  auto page = runs::read_run_page(
      R"({"runs":[{"id":"a","trigger":"manual","status":"failed","startedAt":1}],"next":"c2","total":9})");
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ(page->runs.size(), 1u);
  EXPECT_EQ(page->next, "c2");
  // `runs` is required even though `next` is not, and a single bad run, here one with nothing but
  // an id, fails the whole page.
  EXPECT_FALSE(runs::read_run_page(R"({"next":"c2"})"));
  EXPECT_FALSE(runs::read_run_page(R"({"runs":[{"id":"a"}]})"));
}

TEST(ScrapeRecord, ReadsAndWrites) {
  auto scrape = scrapes::read_scrape(
      R"({"id":"s1","runId":"r1","leadId":"l1","source":"reactions","status":"failed","error":"why",
          "tier":null,"startedAt":10,"finishedAt":20,"extra":[1]})");
  ASSERT_TRUE(scrape) << scrape.error();
  EXPECT_EQ(scrape->source, scrapes::Source::reactions);
  EXPECT_EQ(scrape->status, scrapes::Status::failed);
  EXPECT_EQ(scrape->error, "why");
  EXPECT_FALSE(scrape->tier);
  EXPECT_FALSE(scrape->cost_usd);
  // The four keys the text left out (apifyRunId, found, added, costUsd) come back as null, and
  // `extra` is gone.
  EXPECT_EQ(
      scrapes::write_scrape(*scrape).dump(),
      R"({"id":"s1","runId":"r1","leadId":"l1","source":"reactions","status":"failed","apifyRunId":null,)"
      R"("found":null,"added":null,"error":"why","costUsd":null,"tier":null,"startedAt":10,"finishedAt":20})");

  auto done = scrapes::read_scrape(
      R"({"id":"s2","runId":"r1","leadId":"l1","source":"posts","status":"succeeded","apifyRunId":"a9",
          "found":3,"added":1,"costUsd":0.00105,"tier":"quiet","startedAt":10,"finishedAt":20})");
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(done->tier, scrapes::Tier::quiet);
  // An exact comparison of doubles works because both sides come from the same decimal, 0.00105.
  // The round trip below also needs the dump to print enough digits to restore it.
  EXPECT_EQ(done->cost_usd, 0.00105);
  EXPECT_EQ(scrapes::read_scrape(scrapes::write_scrape(*done).dump()), done);

  EXPECT_FALSE(
      scrapes::read_scrape(R"({"id":"s","runId":"r","leadId":"l","source":"posts","status":"running"})"));
  // `post` is one letter short of `posts`; near matches are refused.
  EXPECT_FALSE(scrapes::read_scrape(
      R"({"id":"s","runId":"r","leadId":"l","source":"post","status":"running","startedAt":1})"));
  auto page = scrapes::read_scrape_page(R"({"scrapes":[],"next":null})");
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->scrapes.empty());
}

TEST(MonitorSchemas, MatchThePublishedForms) {
  EXPECT_EQ(unordered(*plovern_core::json::root_schema<runs::Run>()),
            unordered(plovern_core::json::testing_support::read_json_file(
                plovern_testing::desktop_source_file("models/testdata/run.schema.json").string())));
  EXPECT_EQ(unordered(*plovern_core::json::root_schema<scrapes::Scrape>()),
            unordered(plovern_core::json::testing_support::read_json_file(
                plovern_testing::desktop_source_file("models/testdata/scrape.schema.json").string())));
}

}  // namespace
}  // namespace plovern_lib::models
