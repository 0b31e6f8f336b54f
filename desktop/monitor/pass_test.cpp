#include "desktop/monitor/pass.h"

#include <atomic>
#include <fstream>
#include <thread>

#include "desktop/commands/test_calls.h"
#include "desktop/log/log.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/runs.h"
#include "desktop/state/signed_in_fixture.h"
#include "testing/apify_server.h"
#include "testing/eventually.h"

namespace plovern_lib::testing {
namespace {

using monitor::RunError;
using plovern_testing::ApifyServer;
using plovern_testing::Recorded;
using plovern_testing::Reply;
using namespace std::chrono_literals;

constexpr std::int64_t pass_now = 1791200000000;  // 2026-10-05T11:33:20Z
constexpr std::int64_t pass_day = 86'400'000;
constexpr const char* org = "/v1/orgs/o1";
constexpr const char* apify_token = "apify-SECRET";

std::string at(std::string_view p) {
  return std::string(org) + std::string(p);
}

// With a slot the run is scheduled and the slot a quoted string; without one it is manual and the
// slot is null. `planned` is 21 here whatever number of leads serve_org was given.
std::string run_json(std::string_view status, std::string_view slot = {}) {
  return fmt::format(R"({{"id":"r1","trigger":"{}","slot":{},"status":"{}","planned":21,"startedAt":{}}})",
                     slot.empty() ? "manual" : "scheduled",
                     slot.empty() ? "null" : fmt::format("\"{}\"", slot), status, pass_now);
}

// Comments are not collected, so posts are a lead's one source and the tests can count scrapes as
// leads.
std::string org_settings(int cents) {
  return fmt::format(R"({{"runBudgetCents":{},"postsPerLead":2,"collectComments":false,"importance":{{}},)"
                     R"("mockPublora":false,"secrets":{{}}}})",
                     cents);
}

// Lead i: seven active, seven quiet, six dormant by their latest post; lead
// 0 is the profile of the posts fixture.
std::string lead_url(int i) {
  return i == 0 ? "https://www.linkedin.com/in/mira-kestel"
                : fmt::format("https://www.linkedin.com/in/l{}", i);
}
// Leads 0 to 6 posted 3 days before pass_now, 7 to 13 30 days and those from 14 on 90 days.
// Numbers rise with the age of the post, so a lead's number alone shows whether it was taken too
// early.
std::int64_t posted_at(int i) {
  return pass_now - (i < 7 ? 3 : i < 14 ? 30 : 90) * pass_day;
}

class MonitorPass : public SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    // The log belongs to the process, so it is opened only when nobody has opened it yet. Where
    // own_log is false, the entries are not in this test's folder and the log checks must be left
    // out.
    own_log = !logs::log_is_open() && logs::open_log(folder.path());
    wire();
  }
  // The state's monitor as set-up builds it, against the stand-ins.
  void wire() {
    monitor = state->monitor;
    monitor->run_marker = folder.path() / "run";
    monitor->cloud = cloud;
    monitor->notify_changed = state->notify_changed;
    monitor->writer = state->workers.writer;
    monitor->timing.apify_base = apify.url();
    monitor->timing.system_ms = [] { return pass_now; };
    // Whole UTC days since the epoch, so that the tiers do not hang on the time zone of the
    // machine.
    monitor->timing.local_day = [](std::int64_t ms) { return std::optional<std::int64_t>(ms / pass_day); };
    // Three waits for three attempts at closing the run, the first without delay. ClosingTheRun
    // counts on this number.
    monitor->timing.finish_waits = {0ms, 20ms, 50ms};
  }

  // Twenty leads and 21 candidates (one without its lead), a token and a
  // budget in cents.
  void serve_org(int cents, int leads = 20) {
    std::string list, candidates;
    for (int i = 0; i < leads; ++i) {
      list += fmt::format(R"({}{{"id":"l{}","ownerId":"u1","linkedinUrl":"{}","createdAt":1}})", i ? "," : "",
                          i, lead_url(i));
      // Each entry ends with a comma because the candidate without a lead, added after the loop,
      // is the last of the array for any number of leads.
      candidates +=
          fmt::format(R"({{"leadId":"l{}","lookedUp":true,"high":0,"medium":0,"tags":[],"postedAt":{}}},)", i,
                      posted_at(i));
    }
    // Posted one day before pass_now, so the plan counts it as active: 7 leads and this one make
    // the 8 the tests expect.
    candidates +=
        fmt::format(R"({{"leadId":"gone","lookedUp":true,"high":0,"medium":0,"tags":[],"postedAt":{}}})",
                    pass_now - pass_day);
    server.on("GET", at("/secrets/apify-token"),
              Reply::json(200, fmt::format(R"({{"token":"{}"}})", apify_token)));
    server.on("GET", at("/leads/all"), Reply::json(200, "{\"leads\":[" + list + "]}"));
    server.on("GET", at("/settings"), Reply::json(200, org_settings(cents)));
    server.on("GET", at("/runs/candidates"), Reply::json(200, "{\"leads\":[" + candidates + "]}"));
    server.on("GET", at("/tags"), Reply::json(200, R"({"tags":[]})"));
  }

  // The run's own calls and the scrapes' calls, scrape ids s1, s2, ...
  void serve_run(Reply finish = Reply::json(200, run_json("succeeded"))) {
    server.on("POST", at("/runs"), Reply::json(200, run_json("running")));
    server.on("POST", at("/runs/r1/lease"), Reply::json(200, run_json("running")));
    server.on("POST", at("/runs/r1/finish"), std::move(finish));
    server.on("POST", at("/runs/r1/scrapes"), [this](const Recorded& r) {
      const int n = ++scrapes;
      {
        // The run file must hold the run's id before the first scrape is recorded, or the next
        // start could not close a run that was cut off. Reading it inside the handler checks this
        // at the moment that matters.
        std::ifstream in(monitor->run_marker);
        std::string text(std::istreambuf_iterator<char>(in), {});
        if (text == "r1") ++marker_seen;
      }
      const auto lead = Json::parse(r.body)["leadId"].get<std::string>();
      return Reply::json(200, fmt::format(R"({{"id":"s{}","runId":"r1","leadId":"{}","source":"posts",)"
                                          R"("status":"running","startedAt":1}})",
                                          n, lead));
    });
    // `scrapes` counts on through the passes of a test, so their scrapes together must stay within
    // these thirty ids. The largest test makes twelve.
    for (int i = 1; i <= 30; ++i) {
      const std::string id = "s" + std::to_string(i);
      server.on("POST", at("/scrapes/" + id + "/apify"), Reply::json(200, "{}"));
      server.on("POST", at("/scrapes/" + id + "/results"),
                Reply::json(200, fmt::format(R"({{"id":"{}","runId":"r1","leadId":"l","source":"posts",)"
                                             R"("status":"succeeded","startedAt":1}})",
                                             id)));
    }
  }

  // Matches the end of the path: "/v1/orgs/o1/runs" finds the recordings of runs but not the calls
  // below a run, such as "/runs/r1/finish".
  std::vector<Recorded> posted(std::string_view suffix) const {
    std::vector<Recorded> out;
    for (auto& r : server.requests())
      if (r.method == "POST" && r.path().ends_with(suffix)) out.push_back(r);
    return out;
  }
  std::vector<logs::Entry> logged(std::string_view event) const {
    std::vector<logs::Entry> out;
    auto all = logs::read_log_entries(folder.path() / "logs.jsonl");
    // A log that cannot be read gives an empty list, the same as a log without the event, so a
    // check that expects no entry means something only with own_log.
    if (all)
      for (auto& e : *all)
        if (e.event == event) out.push_back(e);
    return out;
  }
  // Waits until `n` requests of `suffix` were posted and no run holds the lock.
  bool run_over(std::string_view suffix = "/runs/r1/finish", std::size_t n = 1,
                std::chrono::milliseconds limit = 20s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      // The count is tested first, so the lock is not tried before the request is there. A run
      // never waits for the lock, and a try just as it starts could make it answer Busy. The
      // request alone is not enough either: after closing, the run still removes its file and
      // writes its log entry.
      if (posted(suffix).size() >= n && monitor->run_lock.try_lock()) {
        monitor->run_lock.unlock();
        return true;
      }
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  ApifyServer apify{apify_token};
  std::shared_ptr<MonitorHandle> monitor;
  bool own_log = false;
  // Atomic because the server's handler counts while up to eight checks are under way; the test
  // reads them.
  std::atomic<int> scrapes{0};
  std::atomic<int> marker_seen{0};
};

TEST_F(MonitorPass, AManualRunChecksEightAtATimeUntilItsBudgetIsSpent) {
  // 5 cents; each lead asks for two posts, estimated and booked at $0.00405:
  // twelve leads fit.
  serve_org(5);
  serve_run();
  for (int i = 0; i < 20; ++i)
    apify.script("harvestapi~linkedin-profile-posts",
                 {.items = plovern_testing::apify_fixture("posts"), .start_delay = 10s, .start_together = 8});

  ASSERT_TRUE(state::run_now(*state));
  ASSERT_TRUE(run_over());

  const auto runs = posted("/v1/orgs/o1/runs");
  ASSERT_EQ(runs.size(), 1u);
  // The candidate without its lead is part of the plan, 8 + 7 + 6 = 21, though no check is made
  // for it.
  EXPECT_EQ(runs[0].body,
            R"({"slot":null,"planned":21,"plannedTiers":{"fresh":0,"active":8,"quiet":7,"dormant":6}})");
  // Twelve checks come to 12 x $0.00405 = $0.0486; a thirteenth would make $0.05265, above the
  // $0.05.
  EXPECT_EQ(scrapes, 12);
  EXPECT_LE(apify.peak_open_runs(), 8u);
  EXPECT_EQ(apify.peak_open_starts(), 8u) << apify.peak_open_runs();
  for (const auto& r : posted("/runs/r1/scrapes")) {
    const auto lead = Json::parse(r.body)["leadId"].get<std::string>();
    EXPECT_NE(lead, "gone");
    // Twelve checks take the seven active leads and five of the seven quiet ones. Which five is
    // left open.
    EXPECT_LT(std::stoi(lead.substr(1)), 14) << "a dormant lead came before the quiet ones";
  }

  const auto results = posted("/results");
  ASSERT_EQ(results.size(), 12u);
  bool mira = false;
  for (const auto& r : results) {
    const auto body = Json::parse(r.body);
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"costUsd", "lead", "lookedUp", "activities"}));
    EXPECT_NEAR(body["costUsd"].get<double>(), 0.00405, 1e-12);
    // serve_org marks its candidates as looked up already; the results still say false.
    EXPECT_EQ(body["lookedUp"], false);
    if (body["lead"]["name"] == "Mira Kestel") mira = body["activities"].size() == 2;
  }
  EXPECT_TRUE(mira);

  EXPECT_EQ(posted("/runs/r1/finish").size(), 1u);
  EXPECT_EQ(posted("/runs/r1/finish").at(0).body, "{}");
  EXPECT_GE(server.count("POST", at("/runs/r1/lease")), 1u);
  // Equal to the number of scrapes, so the run file was in place at each of them; it must be gone
  // once the run is closed.
  EXPECT_EQ(marker_seen, 12);
  EXPECT_FALSE(std::filesystem::exists(monitor->run_marker));
  for (const auto& r : apify.requests()) {
    // The token travels in the header and must not show up in the address of a request.
    EXPECT_EQ(r.header("Authorization"), std::string("Bearer ") + apify_token);
    EXPECT_EQ(r.target.find(apify_token), std::string::npos);
  }
  const auto told = window();
  EXPECT_GE(std::count(told.begin(), told.end(), R"(monitor-changed ["runs","activities"])"), 2);
  EXPECT_TRUE(writer_woken());

  // What follows reads the log, so it is skipped when the log was opened elsewhere.
  if (!own_log) GTEST_SKIP() << "the process's log is another test's";
  const auto started = logged("run-started");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].message, "A run started");
  EXPECT_EQ(started[0].context.dump(), R"({"run":"r1","slot":null,"planned":21})");
  const auto ended = logged("run-ended");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].message, "A run ended succeeded");
  EXPECT_EQ(ended[0].level, logs::Level::info);
  // The length is 0 because the clock stands still at pass_now, which is also the run's startedAt.
  EXPECT_EQ(ended[0].context.dump(), R"({"run":"r1","status":"succeeded","ms":0})");
}

// An answer of Apify's in another shape than expected, to each of a check's
// three requests, quoting the token it carried: the scrape is failed with
// the reader's quote of it, the token hidden.
TEST_F(MonitorPass, AnApifyAnswerOfAnotherShapeFailsTheScrapeWithoutTheToken) {
  serve_org(100, 1);
  serve_run();
  for (int i = 1; i <= 3; ++i) {
    const std::string id = "s" + std::to_string(i);
    server.on("POST", at("/scrapes/" + id + "/fail"),
              Reply::json(200, fmt::format(R"({{"id":"{}","runId":"r1","leadId":"l0","source":"posts",)"
                                           R"("status":"failed","startedAt":1}})",
                                           id)));
  }
  // Counts the passes so far. Requests add up, so the wait for the second pass must ask for two
  // closings; asking for one would be met by the first pass.
  std::size_t ran = 0;
  for (const auto& answer : plovern_testing::answers_quoting(apify_token)) {
    apify.script("harvestapi~linkedin-profile-posts", {.statuses = {"RUNNING", "SUCCEEDED"}});
    apify.fail_next(answer.step, answer.reply);
    ASSERT_TRUE(state::run_now(*state));
    ASSERT_TRUE(run_over("/runs/r1/finish", ++ran));
    const auto fails = posted("/fail");
    ASSERT_EQ(fails.size(), ran);
    // The newest failure belongs to the pass just run, and its body must be this sentence and
    // nothing more.
    EXPECT_EQ(fails.back().body, (Json{{"error", answer.sentence}}).dump());
  }
  EXPECT_TRUE(posted("/results").empty());
  for (const auto& r : server.requests()) EXPECT_EQ(r.body.find(apify_token), std::string::npos) << r.target;
}

TEST(RunBudget, AnEstimateFitsWithinRounding) {
  struct Case {
    monitor::RunMoney money;
    double estimate;
    bool fits;
  };
  // The three sums are budget, spent and reserved. In the second case 0.1 + 0.1 + 0.1 is slightly
  // above 0.3 in binary and still fits, while an estimate larger by 0.00000001 does not. A budget
  // already overspent refuses even an estimate of 0.
  const Case cases[] = {
      {{0.3, 0.1, 0.2}, 0, true},  // 0.1 + 0.2 is a hair over 0.3 in binary
      {{0.3, 0.1, 0.1}, 0.1, true}, {{0.3, 0.1, 0.1}, 0.10000001, false}, {{0, 0, 0}, 0.00105, false},
      {{0, 0, 0}, 0, true},         {{0.05, 0.06, 0}, 0, false},  // a charge above its estimate overspent
  };
  for (const auto& c : cases)
    EXPECT_EQ(monitor::fits_budget(c.money, c.estimate), c.fits) << c.money.spent << " " << c.estimate;
}

TEST_F(MonitorPass, BookingsBelowTheEstimatesMakeRoomForTheNextLead) {
  // One cent and three leads estimated at $0.00405 each: two are reserved at
  // once; the third waits for a booking, and fits when the actor charged the
  // least ($0.00105 for no items), not when it charged the estimate.
  struct Case {
    const char* what;
    std::optional<double> usage;
    int checked;
  };
  // Two estimates reserve $0.0081, and a third would make $0.01215, over the $0.01. One booking at
  // $0.00105 brings the sum with the third to $0.00915, which fits; a booking at $0.00405 frees
  // nothing.
  const Case cases[] = {{"the least charge", {}, 3}, {"the estimate charged", 0.00405, 2}};
  serve_org(1, 3);
  serve_run();
  for (const auto& c : cases) {
    if (c.usage)
      for (int i = 0; i < 3; ++i) apify.script("harvestapi~linkedin-profile-posts", {.usage_usd = c.usage});
    // The count goes on from the case before, so only the difference belongs to this one.
    const int before = scrapes;
    ASSERT_TRUE(monitor::run_monitor_pass(*monitor, std::nullopt)) << c.what;
    EXPECT_EQ(scrapes - before, c.checked) << c.what;
  }
}

TEST_F(MonitorPass, ALostLeaseCancelsTheChecksAndStillClosesTheRun) {
  serve_org(100);
  serve_run();
  // Short enough for the second renewal, which is refused, to come while the checks still wait for
  // their actor runs.
  monitor->timing.lease_every = 40ms;
  server.once("POST", at("/runs/r1/lease"), Reply::json(200, run_json("running", "2026-10-10T08:00")));
  server.once("POST", at("/runs/r1/lease"), Reply::refusal(409, "The run was ended."));
  // Actor runs slow to start: the checks are under way when the lease is lost.
  for (int i = 0; i < 20; ++i) apify.script("harvestapi~linkedin-profile-posts", {.start_delay = 3s});

  const auto began = std::chrono::steady_clock::now();
  auto ended = monitor::run_monitor_pass(*monitor, "2026-10-10T08:00");
  ASSERT_TRUE(ended);
  // Below the 3 s an actor run takes to start: the pass did not sit out the checks it cancelled.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 2500ms);
  EXPECT_EQ(ended->status, models::runs::Status::succeeded);
  EXPECT_EQ(Json::parse(posted("/v1/orgs/o1/runs").at(0).body)["slot"], "2026-10-10T08:00");
  // One renewal granted and one refused; after the refusal the run asks no more.
  EXPECT_EQ(server.count("POST", at("/runs/r1/lease")), 2u);
  EXPECT_GE(scrapes, 1);
  // The budget of $1 would pay for all twenty leads, $0.081 together, so what holds the number
  // down to eight is the limit on checks at a time.
  EXPECT_LE(scrapes, 8);
  // Cancelled checks report neither a result nor a failure.
  EXPECT_TRUE(posted("/results").empty());
  EXPECT_TRUE(posted("/fail").empty());
  EXPECT_EQ(posted("/runs/r1/finish").size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(monitor->run_marker));
  if (own_log) {
    EXPECT_EQ(logged("run-ended").size(), 1u);
  }
}

TEST_F(MonitorPass, AScrapeRefusedStopsTakingLeads) {
  serve_org(100, 1);
  serve_run();
  server.once("POST", at("/runs/r1/scrapes"), Reply::refusal(409, "The run has ended."));
  auto ended = monitor::run_monitor_pass(*monitor, std::nullopt);
  ASSERT_TRUE(ended);
  // The refusal is not tried again, and the run is still closed once.
  EXPECT_EQ(server.count("POST", at("/runs/r1/scrapes")), 1u);
  EXPECT_EQ(posted("/runs/r1/finish").size(), 1u);
}

TEST_F(MonitorPass, ClosingTheRun) {
  // A budget of nothing: the run is recorded whole, checks no lead and
  // closes at once.
  struct Case {
    const char* what;
    std::vector<Reply> finish;
    std::optional<Reply> read;
    const char* status;
    std::size_t attempts;
  };
  // A server error is tried again, up to three attempts, while a 409 ends the attempts and has the
  // run read instead. If no answer tells how the run ended, the pass answers it as it was
  // recorded, still "running".
  const Case cases[] = {
      {"closed", {Reply::json(200, run_json("failed"))}, {}, "failed", 1},
      {"second attempt", {Reply::json(500, "{}"), Reply::json(200, run_json("partial"))}, {}, "partial", 2},
      {"409 reads the run",
       {Reply::refusal(409, "Ended.")},
       Reply::json(200, run_json("succeeded")),
       "succeeded",
       1},
      {"409 and the read fails", {Reply::refusal(409, "Ended.")}, Reply::json(500, "{}"), "running", 1},
      {"three failures", {Reply::json(502, "{}")}, {}, "running", 3},
  };
  serve_org(0);
  serve_run(Reply::json(502, "{}"));
  for (const auto& c : cases) {
    // These replies come before the lasting 502 from serve_run, so "three failures" needs to list
    // just one: its second and third attempts get the lasting reply.
    for (const auto& reply : c.finish) server.once("POST", at("/runs/r1/finish"), reply);
    if (c.read) server.once("GET", at("/runs/r1"), *c.read);
    const auto before = posted("/runs/r1/finish").size();
    auto ended = monitor::run_monitor_pass(*monitor, std::nullopt);
    ASSERT_TRUE(ended) << c.what;
    EXPECT_EQ(plovern_core::json::to_json(ended->status), c.status) << c.what;
    EXPECT_EQ(posted("/runs/r1/finish").size() - before, c.attempts) << c.what;
    // The run file goes in each case, even after three failed attempts.
    EXPECT_FALSE(std::filesystem::exists(monitor->run_marker)) << c.what;
  }
  // An estimate above 0 does not fit a budget of 0, so no lead is taken, yet the plan recorded
  // below is complete.
  EXPECT_EQ(scrapes, 0);
  EXPECT_EQ(posted("/v1/orgs/o1/runs").at(0).body,
            R"({"slot":null,"planned":21,"plannedTiers":{"fresh":0,"active":8,"quiet":7,"dormant":6}})");
  if (!own_log) return;
  const auto ended = logged("run-ended");
  ASSERT_EQ(ended.size(), 5u);
  EXPECT_EQ(ended[0].level, logs::Level::warn);
  EXPECT_EQ(ended[0].message, "A run ended failed");
  // Only the status "failed" is checked to give a warning; a run whose end is unknown is logged as
  // info.
  EXPECT_EQ(ended[4].level, logs::Level::info);
  EXPECT_EQ(ended[4].message, "A run ended running");
  EXPECT_EQ(ended[4].context["status"], "running");
}

TEST_F(MonitorPass, RefusalsToStart) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* sentence;
  };
  // Each case answers the window's command and the operation alike.
  auto twice = [&](std::string path, Reply reply) {
    // A start reads its inputs at once, so each try uses up one reply per path: the first serves
    // state::run_now, the second the command.
    server.once("GET", at(path), reply);
    server.once("GET", at(path), reply);
  };
  // The first two cases have no lead either, which shows that the missing token is named first.
  const Case cases[] = {
      {"no token, no lead",
       [&] {
         twice("/secrets/apify-token", Reply::refusal(404, "No token."));
         twice("/leads/all", Reply::json(200, R"({"leads":[]})"));
       },
       "add your Apify API token in Settings first"},
      {"a null token",
       [&] {
         twice("/secrets/apify-token", Reply::json(200, R"({"token":null})"));
         twice("/leads/all", Reply::json(200, R"({"leads":[]})"));
       },
       "add your Apify API token in Settings first"},
      {"no lead", [&] { twice("/leads/all", Reply::json(200, R"({"leads":[]})")); },
       "add a lead to monitor first"},
      {"a read fails", [&] { twice("/settings", Reply::refusal(403, "Only members read the settings.")); },
       "Only members read the settings."},
  };
  serve_org(5);
  for (const auto& c : cases) {
    c.arrange();
    EXPECT_EQ(state::run_now(*state).error(), c.sentence) << c.what;
    ManagedState managed;
    managed.manage(state);
    EXPECT_EQ(shown(call_command(managed, "run_now")), std::string("error: ") + c.sentence) << c.what;
  }
  EXPECT_TRUE(posted("/v1/orgs/o1/runs").empty());

  // While a run holds the lock, nothing is read.
  const auto before = server.requests().size();
  {
    // The test holds the lock in place of a run. Both ways to start must answer at once, since
    // waiting for the lock here would hang the test.
    std::lock_guard held(monitor->run_lock);
    EXPECT_EQ(state::run_now(*state).error(), "a run is already in progress");
    EXPECT_EQ(monitor::run_monitor_pass(*monitor, std::nullopt).error(), RunError{RunError::Busy{}});
  }
  EXPECT_EQ(server.requests().size(), before);

  // The server refusing to record the run: its text, and nothing else done.
  server.once("POST", at("/runs"), Reply::refusal(409, "A run is already going."));
  EXPECT_EQ(monitor::run_monitor_pass(*monitor, std::nullopt).error(),
            RunError{RunError::Conflict{"A run is already going."}});
  // The run file belongs to a recorded run, so a refused one must leave none behind.
  EXPECT_FALSE(std::filesystem::exists(monitor->run_marker));
  if (own_log) {
    EXPECT_TRUE(logged("run-started").empty());
  }

  keep_session("");
  wire();
  EXPECT_EQ(state::run_now(*state).error(), signed_out);
}

TEST_F(MonitorPass, AManualRunTheServerRefusesLeavesAWarning) {
  serve_org(5);
  server.on("POST", at("/runs"), Reply::json(500, "{}"));
  // Succeeds although the server will refuse: recording the run happens in the task, after this
  // call's checks, so the failure can only reach the log.
  ASSERT_TRUE(state::run_now(*state));
  ASSERT_TRUE(run_over("/v1/orgs/o1/runs"));
  if (!own_log) GTEST_SKIP() << "the process's log is another test's";
  // The task's log line comes after the lock is given back.
  testing::eventually([&] { return !logged("run-failed").empty(); });
  const auto failed = logged("run-failed");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].level, logs::Level::warn);
  EXPECT_EQ(failed[0].message, "Plovern's server failed (500). Try again.");
}

TEST_F(MonitorPass, EndRunAnswersTheRunAndTellsTheWindow) {
  server.on("POST", at("/runs/r1/finish"), Reply::json(200, run_json("succeeded", "2026-10-10T08:00")));
  server.on("POST", at("/runs/r9/finish"), Reply::refusal(404, "No such run."));
  server.on("POST", at("/runs/r2/finish"), Reply::refusal(409, "The run has ended already."));
  auto ended = state::end_run(*state, "r1");
  ASSERT_TRUE(ended) << ended.error();
  EXPECT_EQ(ended->slot, "2026-10-10T08:00");
  EXPECT_EQ(window(), (std::vector<std::string>{R"(monitor-changed ["runs"])"}));
  EXPECT_EQ(state::end_run(*state, "r9").error(), "No such run.");
  EXPECT_EQ(state::end_run(*state, "r2").error(), "The run has ended already.");
  // Still the one message from the run that was ended: a refusal changes nothing, so the window is
  // not told.
  EXPECT_EQ(window().size(), 1u);

  ManagedState managed;
  managed.manage(state);
  const auto shown_run = Json::parse(shown(call_command(managed, "end_run", Json{{"runId", "r1"}})));
  EXPECT_EQ(shown_run["trigger"], "scheduled");
  EXPECT_EQ(shown(call_command(managed, "end_run", Json{{"runId", "r9"}})), "error: No such run.");

  // The tools: end_run answers the run, run_now its refusal or Done.
  auto find = [](std::string_view name) { return mcp::full_tool_set().find(name); };
  const Json args = Json{{"runId", "r1"}};
  auto tool_ended = find("end_run")->call(*state, {args, ""}, {});
  ASSERT_TRUE(tool_ended);
  EXPECT_EQ((*tool_ended)["structuredContent"]["id"], "r1");
  // An argument the tool does not know fails the call itself, whereas a refusal to run, below, is
  // a result marked isError with the sentence as its text.
  const Json extra = Json{{"runId", "r1"}, {"other", 1}};
  EXPECT_FALSE(find("end_run")->call(*state, {extra, ""}, {}));
  const Json none = Json::object();
  {
    std::lock_guard held(monitor->run_lock);
    auto refused = find("run_now")->call(*state, {none, ""}, {});
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["isError"], true);
    EXPECT_EQ((*refused)["content"][0]["text"], "a run is already in progress");
  }

  // Replaces the reply to r1's finish set at the top, so the pass closes the run with the one from
  // serve_run.
  serve_org(0);
  serve_run();
  auto started = find("run_now")->call(*state, {none, ""}, {});
  ASSERT_TRUE(started);
  EXPECT_EQ((*started)["structuredContent"]["message"], "The run started. get_status shows its progress.")
      << started->dump();
  // The fourth closing of r1: state::end_run, the command and the tool each made one before this
  // pass. The call with the extra argument made none.
  EXPECT_TRUE(run_over("/runs/r1/finish", 4));
}

}  // namespace
}  // namespace plovern_lib::testing
