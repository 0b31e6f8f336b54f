/*
 * Tests the scheduler in three layers. The slot arithmetic and the due rule are checked as plain
 * functions over tables of cases. Single ticks then run on the test's own thread against a local
 * server, with a settable clock, and are judged by the passes started, the requests sent and the
 * run marker left behind. Last, the real loop runs on its own thread with a fast clock, to show
 * that a slot is served once and that stopping ends both a pass and a wait.
 */
#include "desktop/monitor/scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <vector>

#include "desktop/monitor/leftover_run.h"
#include "testing/cloud_server.h"
#include "testing/eventually.h"
#include "testing/test_folder.h"

namespace plovern_lib::monitor {
namespace {

using namespace std::chrono;
// Not `Run`: inside a test body that names gtest's Test::Run.
using RunRecord = models::runs::Run;
using models::runs::Status;
using plovern_core::json::Json;
using plovern_testing::Reply;

// Unix milliseconds of a UTC reading.
std::int64_t utc(int y, unsigned m, unsigned d, int hh, int mm = 0, int ss = 0) {
  const sys_seconds t = sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
  return duration_cast<milliseconds>(t.time_since_epoch()).count();
}

// A helper that returns a value cannot use gtest's ASSERT macros, so an unknown name is recorded
// as a failure and the test goes on in UTC instead of reading an empty optional.
schedule::Zone zone(std::string_view name) {
  auto found = schedule::Zone::named(name);
  EXPECT_TRUE(found) << name;
  return found ? *found : *schedule::Zone::named("UTC");
}

TEST(SchedulerSlots, CurrentSlotItsKeyAndItsInstant) {
  // Each case goes from an instant to the slot's key and back to the slot's own instant. In the
  // first, 05:59 UTC is 07:59 in Berlin, a minute short of 08:00, so the slot is the previous
  // day's 13:00, which is 11:00 UTC. An empty slot_ms means that the local time never existed in
  // that zone.
  const struct {
    std::string_view zone;
    std::int64_t now;
    std::string_view key;
    std::optional<std::int64_t> slot_ms;
  } cases[] = {
      // An ordinary summer day in Berlin (UTC+2).
      {"Europe/Berlin", utc(2026, 10, 10, 5, 59), "2026-10-09T13:00", utc(2026, 10, 9, 11)},
      {"Europe/Berlin", utc(2026, 10, 10, 5, 59, 59) + 999, "2026-10-09T13:00", utc(2026, 10, 9, 11)},
      {"Europe/Berlin", utc(2026, 10, 10, 6), "2026-10-10T08:00", utc(2026, 10, 10, 6)},
      {"Europe/Berlin", utc(2026, 10, 10, 10, 59), "2026-10-10T08:00", utc(2026, 10, 10, 6)},
      {"Europe/Berlin", utc(2026, 10, 10, 11), "2026-10-10T13:00", utc(2026, 10, 10, 11)},
      {"Europe/Berlin", utc(2026, 10, 10, 21, 59), "2026-10-10T13:00", utc(2026, 10, 10, 11)},
      {"Europe/Berlin", utc(2026, 10, 10, 22), "2026-10-10T13:00", utc(2026, 10, 10, 11)},
      // Clocks go forward at 02:00 on 29 March: yesterday's slot is still
      // in winter time, today's in summer time.
      {"Europe/Berlin", utc(2026, 3, 29, 0, 30), "2026-03-28T13:00", utc(2026, 3, 28, 12)},
      {"Europe/Berlin", utc(2026, 3, 29, 1), "2026-03-28T13:00", utc(2026, 3, 28, 12)},
      {"Europe/Berlin", utc(2026, 3, 29, 5, 59), "2026-03-28T13:00", utc(2026, 3, 28, 12)},
      {"Europe/Berlin", utc(2026, 3, 29, 6), "2026-03-29T08:00", utc(2026, 3, 29, 6)},
      {"Europe/Berlin", utc(2026, 3, 29, 10, 59), "2026-03-29T08:00", utc(2026, 3, 29, 6)},
      {"Europe/Berlin", utc(2026, 3, 29, 11), "2026-03-29T13:00", utc(2026, 3, 29, 11)},
      // Clocks go back at 03:00 on 25 October: both readings of 02:30, then
      // the day's slots in winter time.
      {"Europe/Berlin", utc(2026, 10, 25, 0, 30), "2026-10-24T13:00", utc(2026, 10, 24, 11)},
      {"Europe/Berlin", utc(2026, 10, 25, 1, 30), "2026-10-24T13:00", utc(2026, 10, 24, 11)},
      {"Europe/Berlin", utc(2026, 10, 25, 6, 59), "2026-10-24T13:00", utc(2026, 10, 24, 11)},
      {"Europe/Berlin", utc(2026, 10, 25, 7), "2026-10-25T08:00", utc(2026, 10, 25, 7)},
      {"Europe/Berlin", utc(2026, 10, 25, 11, 59), "2026-10-25T08:00", utc(2026, 10, 25, 7)},
      {"Europe/Berlin", utc(2026, 10, 25, 12), "2026-10-25T13:00", utc(2026, 10, 25, 12)},
      // Apia skipped 30 December 2011 whole (UTC-10 to UTC+14): its slots are
      // inside the skipped stretch even an hour later, so they cannot be
      // placed; the next day's are.
      {"Pacific/Apia", utc(2011, 12, 29, 23), "2011-12-29T13:00", utc(2011, 12, 29, 23)},
      {"Pacific/Apia", utc(2011, 12, 30, 17, 59), "2011-12-30T13:00", std::nullopt},
      {"Pacific/Apia", utc(2011, 12, 30, 18), "2011-12-31T08:00", utc(2011, 12, 30, 18)},
      // Pago Pago lived 4 July 1892 twice (LMT +12:37:12 to -11:22:48): a
      // slot of that day is placed at its first occurrence.
      {"Pacific/Pago_Pago", utc(1892, 7, 4, 19, 22, 48), "1892-07-04T08:00", utc(1892, 7, 3, 19, 22, 48)},
      {"Pacific/Pago_Pago", utc(1892, 7, 5, 0, 22, 48), "1892-07-04T13:00", utc(1892, 7, 4, 0, 22, 48)},
  };
  for (const auto& c : cases) {
    const auto z = zone(c.zone);
    // The zone is applied twice, here to read the local clock and below to place the slot. The two
    // offsets can differ: after a clock change during the night, yesterday's slot needs
    // yesterday's offset.
    const LocalDateTime slot = current_slot(schedule::local_date_time(c.now, z));
    EXPECT_EQ(slot_key(slot), c.key) << c.zone << " " << c.now;
    EXPECT_EQ(schedule::local_time_to_millis(slot, z), c.slot_ms) << c.zone << " " << c.now;
  }
}

constexpr std::string_view key = "2026-10-10T08:00";
// 11:00 in Berlin, so the key above is the current slot and began three hours earlier.
const std::int64_t now = utc(2026, 10, 10, 9);
constexpr std::int64_t minute = 60'000;

// Builds a run as the server would list it. The slot decides the trigger: a run with one is
// scheduled, a run without one is manual.
RunRecord run(std::string id, std::optional<std::string> slot, Status status, std::int64_t started_at) {
  RunRecord r;
  r.id = std::move(id);
  r.trigger = slot ? plovern_core::runs::Trigger::scheduled : plovern_core::runs::Trigger::manual;
  r.slot = std::move(slot);
  r.status = status;
  r.started_at = started_at;
  // A running run has no finish time; the others get one a minute after their start.
  if (status != Status::running) r.finished_at = started_at + minute;
  return r;
}

// An attempt at the slot of `key`, placed by its age: 16 minutes ago starts at 08:44 UTC and has
// the id "r16". Ages within one list should differ, or the ids repeat.
RunRecord attempt(Status status, std::int64_t minutes_ago) {
  return run("r" + std::to_string(minutes_ago), std::string(key), status, now - minutes_ago * minute);
}

// The lists are given in the order the rule sees them. The cases at 16, 15 and 14 minutes pin the
// limit: 15 minutes is exactly 900,000 ms, and a start at the limit itself is already due. The
// cases of 60 and 300 minutes show that age never reopens a slot whose run did not fail.
TEST(SchedulerSlots, DueRule) {
  const struct {
    std::string_view what;
    std::vector<RunRecord> latest;
    bool due;
  } cases[] = {
      {"no run yet", {}, true},
      {"only runs of other slots and manual runs",
       {run("m", std::nullopt, Status::running, now), run("o", "2026-10-09T13:00", Status::succeeded, now)},
       true},
      {"one failed, 16 minutes ago", {attempt(Status::failed, 16)}, true},
      {"one failed, exactly 15 minutes ago", {attempt(Status::failed, 15)}, true},
      {"one failed, 14 minutes ago", {attempt(Status::failed, 14)}, false},
      {"two failed, the last listed 16 minutes ago",
       {attempt(Status::failed, 30), attempt(Status::failed, 16)},
       true},
      // The spacing is measured on the run listed last, whatever its start.
      {"two failed, the last listed 5 minutes ago",
       {attempt(Status::failed, 30), attempt(Status::failed, 5)},
       false},
      {"three failed",
       {attempt(Status::failed, 20), attempt(Status::failed, 40), attempt(Status::failed, 60)},
       false},
      {"one running", {attempt(Status::running, 60)}, false},
      {"a failed one after a running one",
       {attempt(Status::failed, 20), attempt(Status::running, 60)},
       false},
      {"one partial", {attempt(Status::partial, 300)}, false},
      {"one succeeded", {attempt(Status::succeeded, 300)}, false},
      {"a failed retry of a partial", {attempt(Status::failed, 20), attempt(Status::partial, 300)}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(slot_is_due(c.latest, key, now), c.due) << c.what;
}

constexpr const char* org_settings_without_auto =
    R"({"runBudgetCents":100,"postsPerLead":2,"collectComments":true,"importance":{"high":"Launches"},)"
    R"("mockPublora":false,"secrets":{"apifyToken":"apif…7x2k","publoraKey":null}})";

// The settings answer with the moment automatic runs were turned on, in Unix milliseconds. Without
// a moment the field is still present but holds an empty Json, which stands for automatic runs
// being off.
std::string org_settings(std::optional<std::int64_t> auto_run_since) {
  Json settings = Json::parse(org_settings_without_auto);
  settings["autoRunSince"] = auto_run_since ? Json(*auto_run_since) : Json();
  return settings.dump();
}

// Writes the runs in the order given and does not sort them, so a test that wants the server's
// order must pass the latest first.
std::string runs_page(const std::vector<RunRecord>& runs) {
  Json page = {{"runs", Json::array()}, {"next", nullptr}};
  for (const RunRecord& r : runs) page["runs"].push_back(models::runs::write_run(r));
  return page.dump();
}

// The answer to a finish request: a manual run that has ended as partial. Only the id matters to
// the recovery tests.
std::string closed_run(std::string_view id) {
  return models::runs::write_run(run(std::string(id), std::nullopt, Status::partial, utc(2026, 10, 9, 13)))
      .dump();
}

// A scheduler in Berlin on a set clock, against the stand-in server, with a
// monitor whose run marker lives in a temporary data folder.
class SchedulerTick : public ::testing::Test {
 protected:
  SchedulerTick() {
    monitor->run_marker = folder.path() / "run";
    monitor->cloud = std::make_shared<cloud::CloudClient>(
        std::make_shared<cloud::CloudConnection>(server.url()), "d", nullptr);
    monitor->cloud->start_session(cloud::Saved{.token = "t1", .org = "o1"});
    // The handlers read the reply members at each request, so a test can change an answer between
    // two ticks without registering the route again. They take the lock because requests are not
    // answered on the test's thread.
    server.on("GET", "/v1/orgs/o1/settings", [this](const plovern_testing::Recorded&) {
      std::lock_guard lock(replies);
      return settings_reply;
    });
    server.on("GET", "/v1/orgs/o1/runs", [this](const plovern_testing::Recorded&) {
      std::lock_guard lock(replies);
      return runs_reply;
    });
  }
  void answer_settings(Reply reply) {
    std::lock_guard lock(replies);
    settings_reply = std::move(reply);
  }
  void answer_runs(Reply reply) {
    std::lock_guard lock(replies);
    runs_reply = std::move(reply);
  }

  // The clock and the pass both point into the fixture, so the scheduler must not outlive it. The
  // clock is read afresh at each call, which lets a test move `clock_ms` under a scheduler it
  // already has.
  Scheduler scheduler() {
    SchedulerClock clock{.now_ms = [this] { return clock_ms.load(); }, .zone = zone("Europe/Berlin")};
    // The pass only notes the slot and starts no run, so the run list stays as the test set it. It
    // needs no lock, as these tests call tick themselves and the pass runs inside that call.
    return Scheduler(
        monitor, [this](const std::string& slot, std::stop_token) { passes.push_back(slot); }, clock);
  }
  // Leaves the marker as an earlier process would, replacing what it held.
  void mark(std::string_view text) { std::ofstream(monitor->run_marker, std::ios::trunc) << text; }
  bool marked() const { return std::filesystem::exists(monitor->run_marker); }
  std::vector<std::string> targets() const {
    std::vector<std::string> all;
    for (const auto& r : server.requests()) all.push_back(r.method + " " + r.target);
    return all;
  }

  testing::TestFolder folder;
  std::shared_ptr<MonitorHandle> monitor = std::make_shared<MonitorHandle>();
  std::atomic<std::int64_t> clock_ms = now;  // 11:00 in Berlin
  std::vector<std::string> passes;
  std::mutex replies;  // guards the two replies below
  // By default automatic runs have been on since 1 October and the list is empty, so a tick at the
  // default clock finds its slot due. Tests change only what should prevent that.
  Reply settings_reply = Reply::json(200, org_settings(utc(2026, 10, 1, 0)));
  Reply runs_reply = Reply::json(200, runs_page({}));
  // Last, so it goes first: a read the stopped scheduler gave up on can
  // still arrive while the fixture ends, and its handlers read the replies.
  plovern_testing::CloudServer server;
};

TEST_F(SchedulerTick, RunsTheDueSlotAfterOneSettingsAndOneRunListRead) {
  clock_ms = utc(2026, 10, 10, 6, 30);  // 08:30
  auto s = scheduler();
  s.tick();
  EXPECT_EQ(passes, std::vector<std::string>{"2026-10-10T08:00"});
  // The exact list also shows that a recovery without a marker sends nothing, and that the
  // settings are read before the runs.
  EXPECT_EQ(targets(),
            (std::vector<std::string>{"GET /v1/orgs/o1/settings", "GET /v1/orgs/o1/runs?limit=20"}));
  EXPECT_TRUE(s.recovery_done());
  EXPECT_EQ(server.requests()[1].header("authorization"), "Bearer t1");
}

TEST_F(SchedulerTick, AutomaticRunsTurnedOnAfterTheMorningSlot) {
  // 07:00 UTC lies between the day's two slots, at 06:00 and 11:00 UTC, so the same setting rules
  // out the first and allows the second.
  answer_settings(Reply::json(200, org_settings(utc(2026, 10, 10, 7))));  // 09:00
  auto s = scheduler();
  clock_ms = utc(2026, 10, 10, 7, 30);  // 09:30: today's 08:00 slot is not run
  s.tick();
  EXPECT_TRUE(passes.empty());
  // The slot is turned down on the settings alone, before the run list is asked for.
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/runs"), 0u);
  clock_ms = utc(2026, 10, 10, 11, 1);  // 13:01: today's 13:00 slot is
  s.tick();
  EXPECT_EQ(passes, std::vector<std::string>{"2026-10-10T13:00"});
}

TEST_F(SchedulerTick, AutomaticRunsOffOrSettingsUnreadable) {
  auto s = scheduler();
  answer_settings(Reply::json(200, org_settings(std::nullopt)));
  s.tick();
  // Settings that cannot be read count as no permission to run, the same as automatic runs being
  // off.
  answer_settings(Reply::refusal(500, "down"));
  s.tick();
  EXPECT_TRUE(passes.empty());
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/runs"), 0u);
}

TEST_F(SchedulerTick, SlotAttemptsFromTheRunList) {
  const struct {
    std::string_view what;
    std::vector<RunRecord> latest;
    bool runs;
  } cases[] = {
      {"two failed, the last listed 16 minutes ago",
       {attempt(Status::failed, 20), attempt(Status::failed, 16)},
       true},
      {"three failed",
       {attempt(Status::failed, 20), attempt(Status::failed, 40), attempt(Status::failed, 60)},
       false},
      {"one running", {attempt(Status::running, 30)}, false},
      {"one partial", {attempt(Status::partial, 50)}, false},
      {"one succeeded", {attempt(Status::succeeded, 50)}, false},
      {"a run list that does not read", {}, false},
  };
  // One scheduler serves all cases, though its first one starts a pass. The later ones are still
  // decided by the list alone, since the scheduler keeps no memory of slots it ran.
  auto s = scheduler();
  clock_ms = now;  // 11:00: the 08:00 slot
  for (const auto& c : cases) {
    passes.clear();
    // An empty case stands for the unreadable list: its only run has a number for an id and lacks
    // the other fields. A truly empty list would make the slot due.
    answer_runs(c.latest.empty() ? Reply::json(200, R"({"runs":[{"id":1}]})")
                                 : Reply::json(200, runs_page(c.latest)));
    s.tick();
    EXPECT_EQ(passes.size(), c.runs ? 1u : 0u) << c.what;
  }
}

TEST_F(SchedulerTick, NothingAtAllWhileSignedOutOrMovingToTheCloud) {
  // The marker gives the recovery something to do, so the missing requests below prove that it was
  // held back as well as the slot.
  mark("r1");
  auto s = scheduler();
  (void)cloud::forget_session(*monitor->cloud);
  s.tick();
  // Signed in again, so that in the second tick only the move can be what stops it.
  monitor->cloud->start_session(cloud::Saved{.token = "t1", .org = "o1"});
  monitor->cloud->moving()->store(true);
  s.tick();
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(passes.empty());
  EXPECT_TRUE(marked());
  EXPECT_FALSE(s.recovery_done());
}

// The recovery of a run an earlier process left in the marker.
TEST_F(SchedulerTick, RecoveryOfALeftoverRun) {
  // `finish` answers the request to close the run and `read` the lookup that follows when closing
  // gave no clear answer. The marker goes once the run is known to be closed or unknown to the
  // server, and stays while that is in doubt. For "the run still known" the tick sends the finish,
  // one read and then the settings request.
  const struct {
    std::string_view what;
    std::string_view marker;
    std::optional<Reply> finish;
    std::optional<Reply> read;
    bool marker_kept;
    std::size_t reads = 0;
  } cases[] = {
      {"finish answered with the run", "r1", Reply::json(200, closed_run("r1")), std::nullopt, false},
      {"finish answered 409", "r1", Reply::refusal(409, "The run has ended."), std::nullopt, false},
      {"finish failed, the run still known", "r1", Reply::refusal(500, "busy"),
       Reply::json(200, models::runs::write_run(attempt(Status::running, 120)).dump()), true, 1},
      {"finish failed, the run unknown", "r1", Reply::refusal(500, "busy"),
       Reply::refusal(404, "No such run."), false, 1},
      {"finish answered with something but a run", "r1", Reply::json(200, R"({"id":"r1"})"),
       Reply::refusal(404, "No such run."), false, 1},
      // A GET the server failed is sent once more at once.
      {"finish failed, the read too", "r1", Reply::refusal(500, "busy"), Reply::refusal(503, "down"), true,
       2},
      {"an id and a line break", "r1\n", Reply::json(200, closed_run("r1")), std::nullopt, false},
  };
  for (const auto& c : cases) {
    // A server for each case starts the request counts at zero and keeps one case's routes out of
    // the next.
    plovern_testing::CloudServer peer;
    monitor->cloud = std::make_shared<cloud::CloudClient>(
        std::make_shared<cloud::CloudConnection>(peer.url()), "d", nullptr);
    monitor->cloud->start_session(cloud::Saved{.token = "t1", .org = "o1"});
    // Automatic runs are off, so the slot's part of the tick ends with this read and the settings
    // request is the last one sent.
    peer.on("GET", "/v1/orgs/o1/settings", Reply::json(200, org_settings(std::nullopt)));
    peer.on("POST", "/v1/orgs/o1/runs/r1/finish", *c.finish);
    if (c.read) peer.on("GET", "/v1/orgs/o1/runs/r1", *c.read);
    mark(c.marker);
    // A new scheduler each time, because a finished recovery is never repeated by the same one.
    auto s = scheduler();
    s.tick();
    EXPECT_EQ(marked(), c.marker_kept) << c.what;
    EXPECT_EQ(s.recovery_done(), !c.marker_kept) << c.what;
    const auto sent = peer.requests();
    // The finish and the settings request are the least a tick sends here; with fewer, the first
    // and last entries read below might not exist.
    ASSERT_GE(sent.size(), 2u) << c.what;
    EXPECT_EQ(sent[0].body, "{}") << c.what;
    EXPECT_EQ(peer.count("GET", "/v1/orgs/o1/runs/r1"), c.reads) << c.what;
    // The slot's decision goes on in the same tick.
    EXPECT_EQ(sent.back().target, "/v1/orgs/o1/settings") << c.what;
    // The lock is free again.
    ASSERT_TRUE(monitor->run_lock.try_lock()) << c.what;
    monitor->run_lock.unlock();
    monitor->cloud.reset();  // its kept-alive connection goes before the peer
  }
}

TEST_F(SchedulerTick, RecoveryKeptIsTriedAgainAtTheNextTickUntilItCloses) {
  mark("r1");
  // The first finish gets the 502 and later ones the closed run. The read between them still shows
  // the run as running, which keeps the marker for the second tick.
  server.once("POST", "/v1/orgs/o1/runs/r1/finish", Reply::refusal(502, "gateway"));
  server.on("GET", "/v1/orgs/o1/runs/r1",
            Reply::json(200, models::runs::write_run(attempt(Status::running, 120)).dump()));
  server.on("POST", "/v1/orgs/o1/runs/r1/finish", Reply::json(200, closed_run("r1")));
  auto s = scheduler();
  s.tick();
  EXPECT_TRUE(marked());
  s.tick();
  EXPECT_FALSE(marked());
  EXPECT_TRUE(s.recovery_done());
  s.tick();  // done for the life of the process
  // Two finishes and one read over three ticks: the second finish succeeded and needed no read,
  // and the third tick sent neither.
  EXPECT_EQ(server.count("POST", "/v1/orgs/o1/runs/r1/finish"), 2u);
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/runs/r1"), 1u);
}

TEST_F(SchedulerTick, RecoveryLeavesARunOfThisProcessAlone) {
  mark("r1");
  auto s = scheduler();
  {
    // While the lock is held, the marker belongs to a run of this process, which must not be
    // closed from outside.
    std::lock_guard held(monitor->run_lock);
    s.tick();
  }
  EXPECT_TRUE(marked());
  // This counts as done, not as postponed: the scheduler will not look at the marker again after
  // the lock is released.
  EXPECT_TRUE(s.recovery_done());
  EXPECT_EQ(server.count("POST", "/v1/orgs/o1/runs/r1/finish"), 0u);
}

TEST_F(SchedulerTick, RecoveryWithoutAWorkingOrgWaits) {
  mark("r1");
  // Signed in but with no organisation chosen, so neither the finish nor the settings request has
  // a path to go to. The recovery stays open for a later tick.
  monitor->cloud->start_session(cloud::Saved{.token = "t1", .org = std::nullopt});
  auto s = scheduler();
  s.tick();
  EXPECT_TRUE(marked());
  EXPECT_FALSE(s.recovery_done());
  EXPECT_TRUE(server.requests().empty());
}

// The loop on a clock running 3,000 times faster than the real one: a
// minute every 20 ms.
class SchedulerLoop : public SchedulerTick {
 protected:
  static constexpr int scale = 3000;
  // A clock that starts at `from` and gains 3 seconds for each real millisecond. It counts from a
  // steady clock, so a change of the computer's time cannot disturb it, and the tick shrinks by
  // the same factor: 60,000 / 3,000 = 20 ms.
  SchedulerClock scaled(std::int64_t from) {
    const auto start = steady_clock::now();
    return {.now_ms =
                [start, from] {
                  return from + duration_cast<milliseconds>(steady_clock::now() - start).count() * scale;
                },
            .zone = zone("Europe/Berlin"),
            .tick_every = milliseconds(60'000 / scale)};
  }
  std::mutex mutex;  // guards recorded and slots
  // Kept with the latest first, as the server lists them.
  std::vector<RunRecord> recorded;
  std::vector<std::string> slots;
};

TEST_F(SchedulerLoop, RunsEachSlotOnceAsTheScaledClockPassesIt) {
  mark("r0");
  server.on("POST", "/v1/orgs/o1/runs/r0/finish", Reply::json(200, closed_run("r0")));
  // 07:57 on a day whose automatic runs were turned on at 07:00: yesterday's
  // 13:00 slot is not run; 08:00 is, once.
  const std::int64_t from = utc(2026, 10, 10, 5, 57);
  // On since 05:00 UTC, which is after yesterday's slot and before today's first, at 06:00 UTC.
  // The clock starts three scaled minutes short of that slot, about 60 real milliseconds.
  answer_settings(Reply::json(200, org_settings(utc(2026, 10, 10, 5))));
  std::atomic<int> calls = 0;
  {
    // The inner scope makes the thread stop and join before the results are read, and before the
    // locals its pass refers to are gone.
    auto thread = spawn_monitor_scheduler(
        monitor,
        [&](const std::string& slot, std::stop_token) {
          // The pass plays the server's part: it puts a succeeded run at the front and publishes
          // the new list before it returns. The next tick therefore finds the slot served; without
          // this the slot would run again at each tick.
          std::lock_guard lock(mutex);
          slots.push_back(slot);
          recorded.insert(recorded.begin(),
                          run("s" + std::to_string(++calls), slot, Status::succeeded, from));
          answer_runs(Reply::json(200, runs_page(recorded)));
        },
        scaled(from));
    ASSERT_TRUE(testing::eventually([&] { return calls.load() > 0; }));
    std::this_thread::sleep_for(100ms);  // five more minutes of the scaled clock
  }
  std::lock_guard lock(mutex);
  EXPECT_EQ(slots, std::vector<std::string>{"2026-10-10T08:00"});
  EXPECT_FALSE(marked());
}

TEST_F(SchedulerLoop, FirstTickAtOnceAndStopEndsAPassUnderWay) {
  std::atomic<bool> started = false, stopped = false;
  SchedulerClock clock = scaled(now);
  // With an hour between ticks, a pass that starts soon can only come from the tick made at once.
  clock.tick_every = hours(1);
  auto begun = steady_clock::now();
  {
    auto thread = spawn_monitor_scheduler(
        monitor,
        [&](const std::string&, std::stop_token stop) {
          started = true;
          std::mutex m;
          std::condition_variable_any cv;
          std::unique_lock lock(m);
          // The condition is never true, so only the stop token can end this wait. A stop that did
          // not reach the pass would leave the join below hanging.
          cv.wait(lock, stop, [] { return false; });
          stopped = stop.stop_requested();
        },
        clock);
    EXPECT_TRUE(testing::eventually([&] { return started.load(); }));
  }
  EXPECT_TRUE(stopped);
  // Far less than the hour between ticks, so neither the start nor the stop waited for one.
  EXPECT_LT(steady_clock::now() - begun, 30s);
}

TEST_F(SchedulerLoop, StopsWhileWaitingForTheNextTick) {
  // With automatic runs off the first tick ends after its settings request, and the thread goes on
  // to wait out the hour.
  answer_settings(Reply::json(200, org_settings(std::nullopt)));
  SchedulerClock clock = scaled(now);
  clock.tick_every = hours(1);
  {
    auto thread = spawn_monitor_scheduler(
        monitor, [](const std::string&, std::stop_token) {}, clock);
    // One request shows that the first tick is under way. Leaving the scope then has to end the
    // thread long before a second tick, which the count of 1 below confirms.
    ASSERT_TRUE(server.wait_for_requests(1));
  }
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/settings"), 1u);
}

}  // namespace
}  // namespace plovern_lib::monitor
