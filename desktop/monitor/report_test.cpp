/*
 * Feeds hand-made checks of one run to the summing function and compares the result with totals
 * worked out by hand. A small helper builds each check from only the fields a case needs, leaving
 * the other numbers empty. One test mixes outcomes, tiers and missing numbers; the other covers a
 * run without a plan and one that checked more than it planned.
 */
#include "desktop/monitor/report.h"

#include <gtest/gtest.h>

namespace plovern_lib::report {
namespace {

using models::scrapes::Scrape;
using models::scrapes::Source;
using models::scrapes::Status;

Scrape check(std::string lead, Source source, Status status, std::optional<Tier> tier = {},
             std::optional<std::int64_t> found = {}, std::optional<std::int64_t> added = {},
             std::optional<double> cost = {}) {
  Scrape s;
  s.lead_id = std::move(lead);
  s.source = source;
  s.status = status;
  s.tier = tier;
  s.found = found;
  s.added = added;
  s.cost_usd = cost;
  return s;
}

TEST(RunReport, SumsTheChecks) {
  models::runs::Run run;
  run.planned = 10;
  run.planned_tiers = priority::Tiers{1, 4, 3, 2};
  const std::vector<Scrape> checks = {
      check("A", Source::posts, Status::succeeded, Tier::active, 4, 3, 0.01),
      check("A", Source::posts, Status::succeeded, Tier::active, 1, 0, 0.02),
      check("B", Source::posts, Status::succeeded, Tier::fresh, 6, 5),
      check("B", Source::comments, Status::failed, Tier::fresh),
      check("C", Source::posts, Status::failed, Tier::quiet),
      check("C", Source::comments, Status::failed),
      check("D", Source::posts, Status::running),
      check("E", Source::comments, Status::succeeded, Tier::dormant, 3, 3, 0.5),
  };
  // A, B, C and E have ended checks, so 4 leads count as checked; D is still running and falls
  // among the 10 - 4 = 6 not reached. C fails twice but counts once, which with B makes 2 failed.
  const Report r = sum_up_report(run, checks);
  EXPECT_EQ(r.planned, 10u);
  EXPECT_EQ(r.checked, 4u);
  EXPECT_EQ(r.notReached, 6u);
  EXPECT_EQ(r.failed, 2u);
  EXPECT_EQ(r.found, 14);
  EXPECT_EQ(r.added, 11);
  EXPECT_NEAR(r.costUsd, 0.53, 1e-12);
  // E's only check is of comments and leaves dormant at 0, while C's failed posts check still
  // covers quiet.
  EXPECT_EQ(r.tiers,
            (std::vector<Coverage>{
                {Tier::fresh, 1, 1}, {Tier::active, 4, 1}, {Tier::quiet, 3, 1}, {Tier::dormant, 2, 0}}));
  // B 5, then A and E with 3 each in byte order.
  EXPECT_EQ(r.news, (std::vector<News>{{"B", 5}, {"A", 3}, {"E", 3}}));
}

TEST(RunReport, OldRunsAndOverreach) {
  models::runs::Run old;
  const Report none = sum_up_report(old, {});
  EXPECT_EQ(none, Report{});
  models::runs::Run small;
  small.planned = 1;
  const Report over = sum_up_report(
      small, {check("A", Source::posts, Status::succeeded), check("B", Source::posts, Status::succeeded)});
  EXPECT_EQ(over.checked, 2u);
  // One planned and two checked must give 0, not a count below it.
  EXPECT_EQ(over.notReached, 0u);
  EXPECT_TRUE(over.tiers.empty());
  EXPECT_TRUE(over.news.empty());
}

}  // namespace
}  // namespace plovern_lib::report
