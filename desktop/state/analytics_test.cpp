// The analytics reports against the stand-in cloud: what each asks for in
// which zone, shared reads, answers of odd shapes and failures.
#include "desktop/state/analytics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "desktop/remote/test_cards.h"
#include "desktop/state/signed_in_fixture.h"
#include "json/record.h"

namespace plovern_lib::testing {
namespace {

using cards::utc;
using plovern_testing::Reply;

constexpr const char* analytics_org = "/v1/orgs/o1";
// All three lists must be there: a body without "posted" is refused further down.
constexpr const char* no_costs = R"({"charges":[],"posted":[],"responded":[]})";
// The stageMoves list may be left out and then reads as empty.
constexpr const char* no_engagement = R"({"collected":[],"standings":[]})";
// Here stages is the part that may be left out; 250 cents are 2.50 dollars.
constexpr const char* no_coverage = R"({"runBudgetCents":250,"runs":[],"checks":[]})";
constexpr const char* no_usage = R"({"runBudgetCents":250,"runs":[],"researches":[],"lookups":[]})";
// Missing fields, unknown words and text that is not valid JSON all end in this one sentence,
// because the status itself was a success.
constexpr const char* analytics_unexpected = "the server answered 200 OK in an unexpected shape";

// Gives each route the reports read a plain default answer, which a test replaces for a single
// request with server.once. The clock and zone are fields of the fixture, so a test moves the
// reports in time or place by assigning to them.
class AnalyticsReports : public SignedInTest {
 protected:
  void SetUp() override {
    // Runs first because the lines below change the state and the server that it leaves ready.
    SignedInTest::SetUp();
    // The lambdas capture this and read the fields at each call, so a value assigned halfway
    // through a test counts from the next report on.
    state->clocks.system = [this] { return now; };
    state->clocks.zone = [this] { return *schedule::Zone::named(zone); };
    const std::string o = analytics_org;
    server.on("GET", o + "/analytics/costs", Reply::json(200, no_costs));
    server.on("GET", o + "/analytics/engagement", Reply::json(200, no_engagement));
    server.on("GET", o + "/analytics/coverage", Reply::json(200, no_coverage));
    server.on("GET", o + "/analytics/usage", Reply::json(200, no_usage));
    // This route and the two after it serve the engagement report, which ranks the leads as well
    // as reading its facts.
    server.on("GET", o + "/leads/all", Reply::json(200, R"({"leads":[]})"));
    // These two leads are the ones counted in the tiers of the last test, one fresh and one
    // dormant.
    server.on("GET", o + "/runs/candidates",
              Reply::json(200, R"({"leads":[{"leadId":"a1","lookedUp":false,"high":0,"medium":0,"tags":[]},)"
                               R"({"leadId":"a2","lookedUp":true,"high":0,"medium":0,"tags":[]}]})"));
    server.on("GET", o + "/tags", Reply::json(200, R"({"tags":[]})"));
  }
  // Leaves out the leads, candidates and tags requests, which the engagement report sends at the
  // same time and in no fixed order, so the last entry is the analytics request just made.
  std::vector<std::string> analytics_sent() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests())
      if (r.target.find("/analytics/") != std::string::npos) out.push_back(r.target);
    return out;
  }
  std::string since_query(int y, unsigned m, unsigned d, int h, int min = 0) const {
    return "?since=" + std::to_string(utc(y, m, d, h, min));
  }

  // Noon UTC is still 21 October in all the zones used below, from 07:00 in Etc/GMT+5 to 17:30 in
  // Asia/Kolkata, so the rows differ only in when the local day began.
  std::int64_t now = utc(2026, 10, 21, 12);
  std::string zone = "UTC";
};

TEST_F(AnalyticsReports, EachAsksFromItsFirstLocalMidnight) {
  const std::string o = std::string(analytics_org) + "/analytics/";
  struct Row {
    const char* zone;
    std::function<bool(AppState&)> report;
    std::string target;
  };
  // Costs start on 1 November 2025, the first of the month eleven months back. In America/St_Johns
  // summer time still holds on that day, so midnight there is 02:30 UTC, and the offset sent is
  // that of now, -150 minutes.
  const auto costs = [](AppState& s) { return bool(state::costs(s)); };
  // Today is the last day counted: 7 days start on 15 October, and 0 is raised to 1, which starts
  // on the 21st itself.
  const auto engagement = [](std::uint32_t d) {
    return [d](AppState& s) { return bool(state::analytics(s, d)); };
  };
  // Both 400 and the largest 32-bit number are cut to 365 days, which reach from 22 October 2025
  // to 21 October 2026.
  const auto coverage = [](std::uint32_t d) {
    return [d](AppState& s) { return bool(state::coverage(s, d)); };
  };
  const auto usage = [](std::uint32_t d) { return [d](AppState& s) { return bool(state::usage(s, d)); }; };
  // The Etc names carry the opposite sign to their offset: Etc/GMT+5 is five hours behind UTC, so
  // its midnight is 05:00 UTC, and Etc/GMT-1 is one hour ahead, so its midnight is 23:00 UTC the
  // day before.
  const std::vector<Row> rows = {
      {"UTC", costs, o + "costs" + since_query(2025, 11, 1, 0) + "&offset=0"},
      {"Asia/Kolkata", costs, o + "costs" + since_query(2025, 10, 31, 18, 30) + "&offset=330"},
      {"Etc/GMT+5", costs, o + "costs" + since_query(2025, 11, 1, 5) + "&offset=-300"},
      {"America/St_Johns", costs, o + "costs" + since_query(2025, 11, 1, 2, 30) + "&offset=-150"},
      {"UTC", engagement(7), o + "engagement" + since_query(2026, 10, 15, 0)},
      {"UTC", engagement(0), o + "engagement" + since_query(2026, 10, 21, 0)},
      {"Etc/GMT-1", coverage(1), o + "coverage" + since_query(2026, 10, 20, 23)},
      {"UTC", coverage(400), o + "coverage" + since_query(2025, 10, 22, 0)},
      {"UTC", coverage(4'294'967'295u), o + "coverage" + since_query(2025, 10, 22, 0)},
      {"UTC", usage(30), o + "usage" + since_query(2026, 9, 22, 0)},
  };
  for (const auto& row : rows) {
    zone = row.zone;
    // The server keeps its requests across the rows, so each row is measured against the count
    // before it.
    const std::size_t before = analytics_sent().size();
    EXPECT_TRUE(row.report(*state)) << row.target;
    const auto sent = analytics_sent();
    // Must hold before back() is compared: without a new request the last entry would belong to
    // the row before.
    ASSERT_EQ(sent.size(), before + 1) << row.target;
    EXPECT_EQ(sent.back(), row.target);
  }
  // Nothing before 1970 is asked for.
  now = utc(1970, 1, 5, 12);
  // Thirty days ending on 5 January 1970 would start on 7 December 1969, so the start is held at
  // 0. The zone is still UTC from the last row.
  EXPECT_TRUE(state::usage(*state, 30));
  EXPECT_EQ(analytics_sent().back(), o + "usage?since=0");
}

TEST_F(AnalyticsReports, TwoIdenticalReadsAtOnceShareOneRequest) {
  const std::string path = std::string(analytics_org) + "/analytics/costs";
  server.once("GET", path, [](const plovern_testing::Recorded&) {
    Reply r = Reply::json(200, R"({"charges":[{"leadId":"l1","day":"2026-10-21","usd":0.5,"checks":1}],)"
                               R"("posted":[],"responded":[]})");
    // The answer is kept back until release_held, so the first read is still waiting when the
    // second one begins.
    r.hold = true;
    return r;
  });
  auto first = std::async(std::launch::async, [&] { return state::costs(*state); });
  // The second read may start only once the first request has reached the server; otherwise there
  // might be nothing under way to share.
  ASSERT_TRUE(server.wait_for_requests(1));
  auto second = std::async(std::launch::async, [&] { return state::costs(*state); });
  // Passes by running out of time: for 300 milliseconds no second request arrives. A second thread
  // that started late would pass here too, which is why the requests are counted again at the end.
  EXPECT_FALSE(server.wait_for_requests(2, std::chrono::milliseconds(300)));
  server.release_held();
  auto a = first.get();
  auto b = second.get();
  ASSERT_TRUE(a) << a.error();
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(*a, *b);
  // The default body has no charges and gives no days, so one day in equal reports means that both
  // came from the held answer.
  EXPECT_EQ(a->days.size(), 1u);
  EXPECT_EQ(server.count("GET", path), 1u);
}

TEST_F(AnalyticsReports, AnswersOfOddShapes) {
  const std::string o = std::string(analytics_org) + "/analytics/";
  struct Row {
    const char* route;
    std::string body;
    std::function<Result<std::string>(AppState&)> report;
    std::string answer;  // the report as JSON, or the failure's sentence
  };
  const auto costs = [](AppState& s) -> Result<std::string> {
    auto r = state::costs(s);
    if (!r) return std::unexpected(r.error());
    return plovern_core::json::to_json(*r).dump();
  };
  // Only the stage moves are turned into text, so these rows say nothing about the other parts of
  // the engagement report.
  const auto engagement = [](AppState& s) -> Result<std::string> {
    auto r = state::analytics(s, 1);
    if (!r) return std::unexpected(r.error());
    return plovern_core::json::to_json(r->stage_moves).dump();
  };
  // The long row works out as follows: 105 cents are 1.05 dollars, and with no checks recorded one
  // lead's check is put at 0.00105. The one planned fresh lead is covered, 100 per cent. The other
  // tiers have no leads, so the running total stays at 0.00105 and their percentage is null.
  // Without any runs the list of costs is empty.
  const auto coverage = [](AppState& s) -> Result<std::string> {
    auto r = state::coverage(s, 1);
    if (!r) return std::unexpected(r.error());
    return plovern_core::json::to_json(*r).dump();
  };
  // One day is asked for, so each list holds just 21 October. The research at 01:00 that day is
  // counted; the lookup created at 1 lies far before it and leaves that day at zero.
  const auto usage = [](AppState& s) -> Result<std::string> {
    auto r = state::usage(s, 1);
    if (!r) return std::unexpected(r.error());
    return plovern_core::json::to_json(*r).dump();
  };
  // One fresh lead is planned and none in the other tiers, which is where the planned numbers in
  // the long coverage answer come from.
  const std::string run =
      R"({"id":"r1","trigger":"manual","status":"succeeded","startedAt":5,"plannedTiers":{"fresh":1,"active":0,"quiet":0,"dormant":0}})";
  // Refused are a required field left out, text after the JSON, a key given twice, a word outside
  // the known ones or in another case, such as "Warm" for "warm", and a budget below zero. Unknown
  // extra keys are passed over, and a missing fromStage comes out as null.
  const std::vector<Row> rows = {
      {"costs", R"({"charges":[],"responded":[]})", costs, analytics_unexpected},
      {"costs", R"({"charges":[],"posted":[],"responded":[],"extra":{"a":[1]}})", costs,
       R"({"days":[],"weeks":[],"months":[]})"},
      {"costs", R"({"charges":[],"posted":[],"responded":[]} x)", costs, analytics_unexpected},
      {"costs", R"({"charges":[],"charges":[],"posted":[],"responded":[]})", costs, analytics_unexpected},
      {"engagement", R"({"collected":[]})", engagement, analytics_unexpected},
      {"engagement", R"({"collected":[],"standings":[]})", engagement, "[]"},
      {"engagement",
       R"({"collected":[],"standings":[],"stageMoves":[{"toStage":"warm","leads":4,"x":1},{"fromStage":"warming","toStage":"new","leads":1}]})",
       engagement,
       R"([{"fromStage":null,"toStage":"warm","leads":4},{"fromStage":"warming","toStage":"new","leads":1}])"},
      {"engagement", R"({"collected":[],"standings":[],"stageMoves":[{"toStage":"Warm","leads":4}]})",
       engagement, analytics_unexpected},
      {"engagement",
       R"({"collected":[{"at":1,"proposal":"draft","commented":false,"engaged":false,"scheduled":false,"settled":false}],"standings":[]})",
       engagement, analytics_unexpected},
      {"coverage",
       R"({"runBudgetCents":105,"runs":[)" + run +
           R"(],"checks":[{"runId":"r1","tier":"Fresh","source":"posts","scrapes":1,"leads":1,"charged":1,"costUsd":0.1}]})",
       coverage, analytics_unexpected},
      {"coverage",
       R"({"runBudgetCents":105,"runs":[)" + run +
           R"(],"checks":[{"runId":"r1","tier":"fresh","source":"likes","scrapes":1,"leads":1,"charged":1,"costUsd":0.1}]})",
       coverage, analytics_unexpected},
      {"coverage", R"({"runBudgetCents":105,"runs":[)" + run + R"(],"checks":[],"more":true})", coverage,
       R"({"budgetUsd":1.05,"runs":[{"runId":"r1","startedAt":5,"tiers":[{"tier":"fresh","planned":1,"checked":0},)"
       R"({"tier":"active","planned":0,"checked":0},{"tier":"quiet","planned":0,"checked":0},)"
       R"({"tier":"dormant","planned":0,"checked":0}]}],"costs":[)"
       R"({"tier":"fresh","leads":1,"checkUsd":0.00105,"cumulativeUsd":0.00105,"covered":1,"coveredPercent":100},)"
       R"({"tier":"active","leads":0,"checkUsd":0.00105,"cumulativeUsd":0.00105,"covered":0,"coveredPercent":null},)"
       R"({"tier":"quiet","leads":0,"checkUsd":0.00105,"cumulativeUsd":0.00105,"covered":0,"coveredPercent":null},)"
       R"({"tier":"dormant","leads":0,"checkUsd":0.00105,"cumulativeUsd":0.00105,"covered":0,"coveredPercent":null}],)"
       R"("stages":[]})"},
      {"coverage",
       R"({"runBudgetCents":0,"runs":[],"checks":[],"stages":[{"stage":"warm","leads":40,"checked":31}]})",
       coverage,
       R"({"budgetUsd":0.0,"runs":[],"costs":[],"stages":[{"stage":"warm","leads":40,"checked":31}]})"},
      {"coverage", R"({"runBudgetCents":-1,"runs":[],"checks":[]})", coverage, analytics_unexpected},
      {"usage",
       R"({"runBudgetCents":250,"runs":[{"runId":"r2","startedAt":9,"spentUsd":0.5}],)"
       R"("researches":[{"profileUrl":"p","details":true,"posts":1,"comments":0,"returned":3,"createdAt":)" +
           std::to_string(utc(2026, 10, 21, 1)) +
           R"(}],"lookups":[{"linkedinUrl":"c","costUsd":0.25,"createdAt":1}]})",
       usage,
       R"({"budgetUsd":2.5,"runs":[{"runId":"r2","startedAt":9,"spentUsd":0.5}],)"
       R"("research":[{"date":"2026-10-21","researches":1,"returned":3,"costUsd":0.0}],)"
       R"("lookups":[{"date":"2026-10-21","lookups":0,"costUsd":0.0}]})"},
      {"usage",
       R"({"runBudgetCents":250,"runs":[],"researches":[],"lookups":[{"linkedinUrl":"c","createdAt":1}]})",
       usage, analytics_unexpected},
  };
  for (const auto& row : rows) {
    // Holds for the next request only, so each row sets its own answer and the default stands
    // again after it.
    server.once("GET", o + row.route, Reply::json(200, row.body));
    // The log also grows from row to row, so the count before the call is what the check below
    // starts from.
    const std::size_t failed_before = log.of("api-failed").size();
    auto got = row.report(*state);
    const std::string shown = got ? *got : got.error();
    EXPECT_EQ(shown, row.answer) << row.body;
    // A refused body is logged as one failed call in spite of its status 200; an accepted one adds
    // none.
    EXPECT_EQ(log.of("api-failed").size(), failed_before + (got ? 0 : 1)) << row.body;
  }
}

TEST_F(AnalyticsReports, FailuresComeBackWhole) {
  // The run order failing fails the report, though the facts were read.
  // A shared GET asks a second time after a 5xx: both answers fail.
  server.once("GET", std::string(analytics_org) + "/runs/candidates", Reply::json(500, "{}"));
  server.once("GET", std::string(analytics_org) + "/runs/candidates", Reply::json(500, "{}"));
  auto failed = state::analytics(*state, 7);
  // Stops the test here on an unexpected success, since error() may be read only from a failure.
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Plovern's server failed (500). Try again.");
  // The dropped reads finish on their own tasks: wait for their answers
  // (the facts, the leads and the tags) before going on.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Requests still on their way would otherwise add to the count taken below. The deadline ends
  // the loop if an answer never comes.
  while (log.of("api-answered").size() < 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

  // A session with a token but no org: signed in, yet without what the reports require.
  keep_session(R"({"token":"tok"})");
  const std::size_t before = server.requests().size();
  EXPECT_EQ(state::costs(*state).error(), "Choose the org you work in first.");
  EXPECT_EQ(state::analytics(*state, 1).error(), "Choose the org you work in first.");
  EXPECT_EQ(state::coverage(*state, 1).error(), "Choose the org you work in first.");
  EXPECT_EQ(state::usage(*state, 1).error(), "Choose the org you work in first.");
  // The org is checked before anything is fetched, so four refused reports send nothing.
  EXPECT_EQ(server.requests().size(), before);
}

TEST_F(AnalyticsReports, TheEngagementReportWhole) {
  // One item collected on 21 October and one lead added on the 19th, which is before the first of
  // the two days asked for.
  server.once(
      "GET", std::string(analytics_org) + "/analytics/engagement",
      Reply::json(
          200,
          R"({"collected":[{"at":)" + std::to_string(utc(2026, 10, 21, 9)) +
              R"(,"proposal":"written","commented":false,"engaged":true,"scheduled":false,"settled":true}],)"
              R"("standings":[{"addedAt":)" +
              std::to_string(utc(2026, 10, 19, 9)) +
              R"(,"active":true,"engaged":true,"commented":true,"responded":true}]})"));
  auto report = state::analytics(*state, 2);
  ASSERT_TRUE(report) << report.error();
  // 20 October is listed with zeros although nothing was collected. The lead counts in spite of
  // being added before the range, in the week starting on Sunday 18 October. The tiers show two
  // leads because they come from the candidates in SetUp and not from the standings. The text is
  // compared whole, so a change in the names or order of the keys fails here too.
  EXPECT_EQ(
      plovern_core::json::to_json(*report).dump(),
      R"({"days":[{"date":"2026-10-20","collected":0,"proposed":0,"commented":0,"engaged":0,"scheduled":0,)"
      R"("skipped":0,"toReview":0,"writing":0,"failed":0},{"date":"2026-10-21","collected":1,"proposed":1,)"
      R"("commented":0,"engaged":1,"scheduled":0,"skipped":0,"toReview":0,"writing":0,"failed":0}],)"
      R"("leads":{"funnel":{"listed":1,"active":1,"engaged":1,"responded":1},)"
      R"("comments":{"commented":1,"responded":1},"weeks":[{"start":"2026-10-18","added":1,"removed":0}]},)"
      R"("tiers":{"fresh":1,"active":0,"quiet":0,"dormant":1},"stage_moves":[]})");
}

}  // namespace
}  // namespace plovern_lib::testing
