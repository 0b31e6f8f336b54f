// The window's analytics views against the stand-in cloud: their answers as
// the page reads them and the refusals of `days` before any request.
#include <gtest/gtest.h>

#include "desktop/commands/test_calls.h"
#include "desktop/remote/test_cards.h"
#include "desktop/shell/managed_state.h"
#include "desktop/state/signed_in_fixture.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Reply;

class AnalyticsCommands : public SignedInTest {
 protected:
  void SetUp() override {
    // The base SetUp comes first, because the lines below use the state and the server inherited
    // from it.
    SignedInTest::SetUp();
    managed.manage(state);
    state->clocks.system = [] { return cards::utc(2026, 10, 21, 12); };
    // The sign in Etc names is reversed: Etc/GMT+5 is five hours behind UTC. Noon UTC is 07:00
    // here, still 2026-10-21, and with no daylight saving the offset is -300 minutes all year.
    state->clocks.zone = [] { return *schedule::Zone::named("Etc/GMT+5"); };
    const std::string o = "/v1/orgs/o1";
    server.on("GET", o + "/analytics/costs",
              Reply::json(200, R"({"charges":[{"leadId":"l1","day":"2026-10-21","usd":0.25,"checks":2}],)"
                               R"("posted":[],"responded":[]})"));
    server.on("GET", o + "/analytics/coverage",
              Reply::json(200, R"({"runBudgetCents":0,"runs":[],"checks":[],)"
                               R"("stages":[{"stage":"new","leads":2,"checked":1}]})"));
    // The budget arrives in cents and is answered in dollars: 250 becomes 2.5.
    server.on(
        "GET", o + "/analytics/usage",
        Reply::json(200, R"({"runBudgetCents":250,"runs":[{"runId":"r1","startedAt":3,"spentUsd":0.5}],)"
                         R"("researches":[],"lookups":[]})"));
    // The move has no fromStage; the answer must still show the key, as null.
    server.on(
        "GET", o + "/analytics/engagement",
        Reply::json(200, R"({"collected":[],"standings":[],"stageMoves":[{"toStage":"warm","leads":4}]})"));
    server.on("GET", o + "/leads/all", Reply::json(200, R"({"leads":[]})"));
    server.on("GET", o + "/runs/candidates", Reply::json(200, R"({"leads":[]})"));
    server.on("GET", o + "/tags", Reply::json(200, R"({"tags":[]})"));
  }
  ManagedState managed;
};

TEST_F(AnalyticsCommands, AnswersAsThePageReadsThem) {
  const Json one_day = {{"days", 1}};
  struct Row {
    const char* command;
    Json args;
    std::string answer;
  };
  // The one charge of 0.25 shows up three times in costs: under its day, under the week from
  // Sunday 2026-10-18 and under the month from 2026-10-01. No lead is active, so the per-lead
  // prices are null rather than a division by zero, and the whole sum counts as silent. Ranges
  // include today: `days` 2 gives the 20th and the 21st, and 0 still gives the 21st.
  const Row rows[] = {
      {"costs", Json::object(),
       R"({"days":[{"start":"2026-10-21","spentUsd":0.25,"checked":1,"active":0,"responded":0,"perActiveUsd":null,)"
       R"("perRespondedUsd":null,"silentUsd":0.25}],"weeks":[{"start":"2026-10-18","spentUsd":0.25,"checked":1,)"
       R"("active":0,"responded":0,"perActiveUsd":null,"perRespondedUsd":null,"silentUsd":0.25}],)"
       R"("months":[{"start":"2026-10-01","spentUsd":0.25,"checked":1,"active":0,"responded":0,)"
       R"("perActiveUsd":null,"perRespondedUsd":null,"silentUsd":0.25}]})"},
      {"coverage", one_day,
       R"({"budgetUsd":0.0,"runs":[],"costs":[],"stages":[{"stage":"new","leads":2,"checked":1}]})"},
      {"usage",
       {{"days", 2}},
       R"({"budgetUsd":2.5,"runs":[{"runId":"r1","startedAt":3,"spentUsd":0.5}],)"
       R"("research":[{"date":"2026-10-20","researches":0,"returned":0,"costUsd":0.0},)"
       R"({"date":"2026-10-21","researches":0,"returned":0,"costUsd":0.0}],)"
       R"("lookups":[{"date":"2026-10-20","lookups":0,"costUsd":0.0},{"date":"2026-10-21","lookups":0,"costUsd":0.0}]})"},
      {"analytics",
       {{"days", 0}},
       R"({"days":[{"date":"2026-10-21","collected":0,"proposed":0,"commented":0,"engaged":0,"scheduled":0,)"
       R"("skipped":0,"toReview":0,"writing":0,"failed":0}],"leads":{"funnel":{"listed":0,"active":0,)"
       R"("engaged":0,"responded":0},"comments":{"commented":0,"responded":0},)"
       R"("weeks":[{"start":"2026-10-18","added":0,"removed":0}]},)"
       R"("tiers":{"fresh":0,"active":0,"quiet":0,"dormant":0},)"
       R"("stage_moves":[{"fromStage":null,"toStage":"warm","leads":4}]})"},
  };
  // Text is compared, so the order of keys and the form of numbers (0.0, not 0) matter too.
  for (const auto& row : rows)
    EXPECT_EQ(shown(call_command(managed, row.command, row.args)), row.answer) << row.command;
  // Etc/GMT+5's midnight of 2026-10-20 and the offset of -300 minutes.
  EXPECT_EQ(server.requests().back().target.find("/v1/orgs/o1/"), 0u);
  bool costs_asked = false;
  // Costs reach back to the first of a month, twelve calendar months with the current one:
  // November 2025 to October 2026. Local midnight of 2025-11-01 is 05:00 UTC, hence the 5.
  for (const auto& r : server.requests())
    costs_asked = costs_asked || r.target == "/v1/orgs/o1/analytics/costs?since=" +
                                                 std::to_string(cards::utc(2025, 11, 1, 5)) + "&offset=-300";
  EXPECT_TRUE(costs_asked);
}

TEST_F(AnalyticsCommands, DaysThatAreNoCountAreRefusedBeforeAnyRequest) {
  const std::size_t before = server.requests().size();
  // costs is left out, as it takes no `days`.
  for (const char* command : {"usage", "coverage", "analytics"}) {
    const std::string refused = std::string("error: invalid args `days` for command `") + command + "`: ";
    EXPECT_EQ(shown(call_command(managed, command)),
              refused + "command " + command + " missing required key days");
    // 7.0 is refused although it is whole, because it is a JSON float, and 4294967296 is 2^32, one
    // more than 32 bits hold. The rest of the message depends on the value, so only its start is
    // compared.
    for (const Json& days : {Json(-1), Json(7.0), Json(2.5), Json("7"), Json(4294967296)})
      EXPECT_EQ(shown(call_command(managed, command, {{"days", days}})).rfind(refused, 0), 0u)
          << command << " " << days.dump();
  }
  EXPECT_EQ(server.requests().size(), before);
}

}  // namespace
}  // namespace plovern_lib::testing
