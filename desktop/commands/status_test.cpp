/*
 * Checks how state::status_from builds one status answer out of many reads, and what the `status`
 * command says when the session names no org. Status::reads makes those reads by hand: they answer
 * fixed values in the process, except the visits, which go through fetch_own_visits to the
 * fixture's server. Tests steer them through the fixture's fields, which are looked at when a read
 * runs, so a field is set before status_from is called. The clock comes with the reads, so
 * expected slots don't hang on the machine's time or zone.
 */
#include "desktop/state/status.h"

#include <date/date.h>
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "desktop/commands/test_calls.h"
#include "desktop/state/account_test_fixture.h"
#include "json/record.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Reply;
using state::LocalDateTime;

// Takes the wall time as if it were UTC, with no zone rules. The clock in reads() converts with
// this same function, so expected and answered slots agree on any machine.
std::int64_t utc_millis(const LocalDateTime& at) {
  auto day = date::sys_days(date::year(at.year) / date::month(at.month) / date::day(at.day));
  auto t =
      day + std::chrono::hours(at.hour) + std::chrono::minutes(at.minute) + std::chrono::seconds(at.second);
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// Serves both as the server's reply and as the value expected under `visits`, so each field here,
// nulls and empty lists included, has to survive being read and written again.
const char* visits_json =
    R"({"plan":null,"profiles":{"day":{"plovern":1,"own":2},"week":{"plovern":3,"own":4},)"
    R"("month":{"plovern":5,"own":6}},"limits":{"day":80,"week":null,"month":null},)"
    R"("levels":{"day":"calm","week":"calm","month":"calm","worst":"calm"},"byKind":[],"days":[],)"
    R"("engagements":{"day":{"comments":0,"reactions":1},"week":{"comments":0,"reactions":1},)"
    R"("month":{"comments":2,"reactions":1}}})";

class Status : public AccountTest {
 protected:
  // The org in this session is the one in serve_visits' path; with another org the visits request
  // would miss the route.
  void SetUp() override {
    AccountTest::SetUp();
    keep_session(R"({"token":"tok","org":"o1"})");
  }
  void serve_visits(Reply reply = Reply::json(200, visits_json)) {
    server.on("GET", "/v1/orgs/o1/me/visits", reply);
  }
  // The seams filled as their areas will fill them, each read `delay` long.
  state::StatusReads reads(LocalDateTime now, std::chrono::milliseconds delay = {}) {
    // Nobody notifies this condition variable and its predicate stays false, so the wait ends only
    // after `delay` or when a stop is requested. A plain sleep would hold a stopped read for its
    // full time. The mutex and variable are local, so reads on different threads don't block each
    // other.
    auto wait = [delay](std::stop_token stop) {
      if (delay.count() == 0) return;
      std::mutex m;
      std::condition_variable_any cv;
      std::unique_lock lock(m);
      cv.wait_for(lock, stop, delay, [] { return false; });
    };
    state::StatusReads r;
    // `wait` is captured by copy because the reads outlive this call; `this` is captured so that
    // org_fails and auto_run are seen as they stand when the read runs.
    r.org_settings = [=, this](const cloud::OrgSession&,
                               std::stop_token stop) -> Result<state::OrgSettingsSeen> {
      wait(stop);
      if (org_fails) return std::unexpected(std::string("Plovern's server failed (502). Try again."));
      state::OrgSettingsSeen seen;
      seen.autoRunSince = auto_run ? std::optional<std::int64_t>(1) : std::nullopt;
      seen.collectComments = true;
      seen.runBudgetCents = 250;
      seen.postsPerLead = 2;
      seen.apifyToken = "apify_…9f";
      return seen;
    };
    r.runs = [=, this](const cloud::OrgSession&, std::uint32_t limit,
                       std::stop_token stop) -> Result<std::vector<Json>> {
      wait(stop);
      // Keeps the limit status_from asked for. The runs are answered uncut whatever the limit, so
      // a shorter `recent` is status_from's own doing.
      asked_runs = limit;
      return runs;
    };
    r.member_settings = [=](const cloud::OrgSession&,
                            std::stop_token stop) -> Result<state::MemberSettingsSeen> {
      wait(stop);
      state::MemberSettingsSeen seen;
      seen.pace = Json::parse(
          R"({"pausedUntil":null,"minGapMinutes":10,"maxGapMinutes":20,"mostADay":null,"strikes":0})");
      seen.dailyLimit = 3;
      return seen;
    };
    r.proposals_count = [=](const cloud::OrgSession&, std::string_view status,
                            std::stop_token stop) -> Result<std::int64_t> {
      wait(stop);
      // The two counts differ so that swapped statuses would show: 2 for "writing", 1 for any
      // other.
      return status == "writing" ? 2 : 1;
    };
    r.schedules_count = [=](const cloud::OrgSession&, std::string_view statuses,
                            std::stop_token stop) -> Result<std::int64_t> {
      wait(stop);
      // The statuses are compared as one string, so their order and the comma matter: 7 for
      // exactly this text, 4 otherwise.
      return statuses == "scheduled,sending" ? 7 : 4;
    };
    r.leads_count = [=](AppState&, std::stop_token stop) -> Result<std::uint64_t> {
      wait(stop);
      return 12;
    };
    r.to_review = [=](AppState&, std::stop_token stop) -> Result<Json> {
      wait(stop);
      return Json::parse(
          R"({"total":3,"byImportance":{"high":1,"medium":1,"low":1},"snoozed":0,"archived":5})");
    };
    // The delay comes before the request, so this read takes at least as long as the others.
    r.member_visits = [=](const cloud::OrgSession& s, std::stop_token stop) {
      wait(stop);
      return state::fetch_own_visits(s, stop);
    };
    r.clock.now = [now] { return now; };
    r.clock.to_millis = [](const LocalDateTime& at) -> std::optional<std::int64_t> { return utc_millis(at); };
    return r;
  }
  bool auto_run = true;
  bool org_fails = false;
  std::vector<Json> runs;
  std::uint32_t asked_runs = 0;
};

// Calling error() on a result that holds a value is undefined, so a success becomes a word that no
// expected sentence equals.
std::string error_of(const Result<state::Status>& got) {
  return got ? "answered" : got.error();
}

Json run(std::string_view id, std::string_view status) {
  return Json{{"id", id},         {"trigger", "manual"}, {"slot", nullptr},
              {"status", status}, {"planned", nullptr},  {"plannedTiers", nullptr},
              {"startedAt", 1},   {"heardAt", nullptr},  {"finishedAt", nullptr}};
}

// A slot counts only when it is strictly later than now: at 07:59:59 the next is 08:00 the same
// day, but at 08:00:00 sharp it is already 13:00. From 13:00:00 on it is 08:00 the next day, which
// the cases carry over the end of a month, the end of a year and into 29 February 2028.
TEST_F(Status, TheNextRunIsTheFirstSlotAfterThisSecond) {
  serve_visits();
  struct Case {
    LocalDateTime now, slot;
  };
  const Case cases[] = {
      {{2026, 3, 31, 7, 59, 59}, {2026, 3, 31, 8, 0, 0}},   {{2026, 3, 31, 8, 0, 0}, {2026, 3, 31, 13, 0, 0}},
      {{2026, 3, 31, 12, 59, 59}, {2026, 3, 31, 13, 0, 0}}, {{2026, 3, 31, 13, 0, 0}, {2026, 4, 1, 8, 0, 0}},
      {{2026, 12, 31, 23, 59, 59}, {2027, 1, 1, 8, 0, 0}},  {{2028, 2, 28, 14, 0, 0}, {2028, 2, 29, 8, 0, 0}},
  };
  for (const auto& c : cases) {
    auto got = state::status_from(*state, 20, reads(c.now));
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->nextRunAt, utc_millis(c.slot)) << c.now.hour << ":" << c.now.minute << ":" << c.now.second;
    EXPECT_EQ(got->schedule, (std::vector<std::string>{"08:00", "13:00"}));
  }
  // With autoRun off there is no next run, yet the schedule is still answered in full.
  auto_run = false;
  auto off = state::status_from(*state, 20, reads({2026, 3, 31, 7, 59, 59}));
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->autoRun);
  EXPECT_EQ(off->nextRunAt, std::nullopt);
  EXPECT_EQ(off->schedule, (std::vector<std::string>{"08:00", "13:00"}));
}

// The computer's clock places a slot as every calendar of the application
// does: a wall time that happens twice is its earlier instant, whatever the C
// library would guess.
TEST(StatusClock, TheComputersClockPlacesASlotAsTheCalendarsDo) {
  const char* old = ::getenv("TZ");
  // Copied before setenv, which may change or free the text getenv pointed to.
  const std::string kept = old ? old : "";
  ::setenv("TZ", "America/New_York", 1);
  ::tzset();
  const auto clock = state::system_local_clock();
  // 01:30 comes twice on this night. The earlier one is still at UTC-4, so 05:30 UTC; the later,
  // at UTC-5, would be 06:30 UTC.
  EXPECT_EQ(clock.to_millis({2026, 11, 1, 1, 30, 0}), std::int64_t(1'793'511'000'000));  // 05:30 UTC, EDT
  // 02:30 doesn't exist on this night. Counted with the offset from before the change, UTC-5, it
  // is 07:30 UTC, which the clocks show as 03:30.
  EXPECT_EQ(clock.to_millis({2026, 3, 8, 2, 30, 0}), std::int64_t(1'772'955'000'000));   // skipped: 03:30 EDT
  // A date that is not in the calendar has no instant; it isn't rolled over into March.
  EXPECT_EQ(clock.to_millis({2026, 2, 30, 8, 0, 0}), std::nullopt);
  // An unset TZ and an empty one mean different things, so an unset one is removed again, not set
  // to "". The checks above are EXPECTs, so a failing one still gets here and later tests keep
  // their zone.
  if (old)
    ::setenv("TZ", kept.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

TEST_F(Status, TheAnswerHoldsEveryKeyInOrder) {
  serve_visits();
  runs = {run("r3", "running"), run("r2", "running"), run("r1", "succeeded")};
  // Three runs against a limit of 2: `recent` is cut to two, and of the two that say "running" the
  // first in the list, r3, is the one told.
  auto got = state::status_from(*state, 2, reads({2026, 3, 31, 7, 59, 59}));
  ASSERT_TRUE(got) << got.error();
  Json written = plovern_core::json::to_json(*got);
  std::vector<std::string> keys;
  for (auto& [key, value] : written.items()) keys.push_back(key);
  // Compares the sequence, not just the set, so a field moved within the record fails here too.
  EXPECT_EQ(keys,
            (std::vector<std::string>{
                "running",        "recent",         "nextRunAt",       "schedule",        "autoRun",
                "apifyTokenHint", "launchAtLogin",  "collectComments", "runBudgetCents",  "postsPerLead",
                "defaultOwnerId", "publoraKeyHint", "githubTokenHint", "publoraPlatform", "mockPublora",
                "scheduling",     "autoReact",      "autoRepost",      "dailyLimit",      "pace",
                "advanced",       "model",          "effort",          "writing",         "failedWriting",
                "queued",         "failed",         "leads",           "toReview",        "version",
                "update",         "visits"}));
  EXPECT_EQ(written["running"]["id"], "r3");
  EXPECT_EQ(written["recent"].size(), 2u);
  EXPECT_EQ(written["nextRunAt"], utc_millis({2026, 3, 31, 8, 0, 0}));
  EXPECT_EQ(written["apifyTokenHint"], "apify_…9f");
  EXPECT_EQ(written["launchAtLogin"], true);
  EXPECT_EQ(written["defaultOwnerId"], nullptr);
  EXPECT_EQ(written["publoraKeyHint"], nullptr);
  EXPECT_EQ(written["mockPublora"], nullptr);
  EXPECT_EQ(written["model"], "claude-sonnet-5-5");
  EXPECT_EQ(written["effort"], "high");
  EXPECT_EQ(written["writing"], 2);
  EXPECT_EQ(written["failedWriting"], 1);
  EXPECT_EQ(written["queued"], 7);
  EXPECT_EQ(written["failed"], 4);
  EXPECT_EQ(written["leads"], 12);
  EXPECT_EQ(written["toReview"]["archived"], 5);
  EXPECT_EQ(written["version"], "0.0.0");
  EXPECT_EQ(written["update"], Json::parse(R"({"state":"unknown"})"));
  EXPECT_EQ(written["visits"], Json::parse(visits_json));
  // The token comes from the session kept in SetUp.
  EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer tok");

  // The newest run finished: none is running though an older one says so.
  runs = {run("r2", "succeeded"), run("r1", "running")};
  auto later = state::status_from(*state, 0, reads({2026, 3, 31, 7, 59, 59}));
  ASSERT_TRUE(later);
  EXPECT_EQ(later->running, std::nullopt);
  EXPECT_TRUE(later->recent.empty());
  EXPECT_EQ(asked_runs, 1u) << "one run is read so the running one can still be told";
}

TEST_F(Status, TheVisitsFailingGiveNullTheOthersFailTheWhole) {
  // A 503 leaves `visits` null while the answer as a whole still succeeds. The org settings
  // failing below passes its own sentence on as the whole error.
  serve_visits(Reply::json(503, "{}"));
  auto got = state::status_from(*state, 20, reads({2026, 3, 31, 9, 0, 0}));
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(plovern_core::json::to_json(*got)["visits"], nullptr);
  org_fails = true;
  EXPECT_EQ(error_of(state::status_from(*state, 20, reads({2026, 3, 31, 9, 0, 0}))),
            "Plovern's server failed (502). Try again.");
}

TEST_F(Status, ItsReadsRunTogether) {
  serve_visits();
  auto started = std::chrono::steady_clock::now();
  // Each read waits 200 ms, so any two run one after the other would need 400 ms. The upper bound
  // therefore demands that all overlap, and the lower one shows that the waits did take place.
  auto got = state::status_from(*state, 20, reads({2026, 3, 31, 9, 0, 0}, std::chrono::milliseconds(200)));
  auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(got) << got.error();
  EXPECT_NE(got->visits, std::nullopt);
  EXPECT_LT(took, std::chrono::milliseconds(400));
  EXPECT_GE(took, std::chrono::milliseconds(200));
}

TEST_F(Status, SignedOutReadsNothing) {
  // An empty session and one with a token but no org are told apart by their sentences; both stop
  // before the visits request.
  keep_session("");
  EXPECT_EQ(error_of(state::status_from(*state, 20, reads({2026, 3, 31, 9, 0, 0}))),
            "You're signed out. Sign in again.");
  keep_session(R"({"token":"tok","org":null})");
  EXPECT_EQ(error_of(state::status_from(*state, 20, reads({2026, 3, 31, 9, 0, 0}))),
            "Choose the org you work in first.");
  EXPECT_TRUE(server.requests().empty());
  // Through the table: the command answers the operation's sentence.
  ManagedState managed;
  // The command takes no reads from this fixture; it gets only the state managed here, whose
  // session still lacks an org.
  managed.manage(state);
  EXPECT_EQ(shown(call_command(managed, "status")), "error: Choose the org you work in first.");
}

}  // namespace
}  // namespace plovern_lib::testing
