// The stage operations against the stand-in cloud: the marks' fan-out with
// its bound, the count bound, the readings' chunks, and what each operation
// tells the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fmt/format.h>
#include <functional>
#include <mutex>
#include <thread>

#include "desktop/state/leads.h"
#include "desktop/state/signed_in_fixture.h"
#include "desktop/state/stages.h"
#include "desktop/state/tagging.h"

namespace plovern_lib::testing {
namespace {

using plovern_core::ids::LeadId;
using plovern_core::stages::mark::Mark;
using plovern_core::tagging::Subject;
using plovern_testing::Recorded;
using plovern_testing::Reply;
using remote::stages::ConnectionReading;

constexpr const char* stages_org = "/v1/orgs/o1";
constexpr const char* stages_settings_json =
    R"({"runBudgetCents":0,"postsPerLead":2,"collectComments":false,"importance":{},"mockPublora":false,"secrets":{}})";
constexpr const char* stages_tag_json = R"({"id":"t1","name":"n","description":"d","createdBy":"u1","createdAt":1,"updatedAt":2})";
constexpr const char* stages_lead_json =
    R"({"id":"l1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a","createdAt":1,"tagIds":[],"companyTagIds":[]})";
// Ends in a space on purpose: the JSON list of kinds is appended to it to form the whole window
// message.
constexpr const char* stages_changed = "monitor-changed ";

std::vector<LeadId> stages_lead_ids(std::size_t n) {
  std::vector<LeadId> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back({fmt::format("l{}", i)});
  return out;
}

// Each reading's seenAt is its index, so a test can tell from the body whether order was kept.
// State and source are left at their defaults.
std::vector<ConnectionReading> stages_readings(std::size_t n) {
  std::vector<ConnectionReading> out;
  for (std::size_t i = 0; i < n; ++i)
    out.push_back({fmt::format("https://www.linkedin.com/in/p{}", i), {}, {}, static_cast<std::int64_t>(i)});
  return out;
}

std::string stages_text_of(const Result<void>& r) {
  return r ? "ok" : "error: " + r.error();
}

// Serves the leads, the run candidates and the tags, so that list_leads succeeds and fills the
// snapshot. Tests then see whether an operation dropped the snapshot by filling it again: a kept
// one sends no further GET for /leads/all, a dropped one sends exactly one.
class Stages : public SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    const std::string o = stages_org;
    server.on("GET", o + "/leads/all", Reply::json(200, std::string(R"({"leads":[)") + stages_lead_json + "]}"));
    server.on("GET", o + "/runs/candidates", Reply::json(200, R"({"leads":[]})"));
    server.on("GET", o + "/tags", Reply::json(200, R"({"tags":[]})"));
  }
  // Fills the leads snapshot; true when that sent requests.
  std::size_t snapshot_reads() const { return server.count("GET", std::string(stages_org) + "/leads/all"); }
  void fill_snapshot() { ASSERT_TRUE(state::list_leads(*state, {})); }
  // In order of arrival, which for marks sent in parallel is not the order of the ids; compare
  // counts, or sort first.
  std::vector<std::string> marks_sent() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests())
      if (r.target.find("/marks/") != std::string::npos) out.push_back(r.method + " " + r.target + " " + r.body);
    return out;
  }
};

TEST_F(Stages, MarksKeepTheFanOutsBoundAndWaitForEveryRequest) {
  std::mutex mutex;
  std::condition_variable cv;
  // All three are guarded by mutex: active counts the handlers now waiting, most is the highest
  // count seen, and permits is how many may still answer.
  std::size_t active = 0, most = 0, permits = 0;
  for (const auto& id : stages_lead_ids(100))
    server.on("PUT", std::string(stages_org) + "/leads/" + id.value + "/marks/converted", [&](const Recorded&) {
      // Each handler holds its request open until it gets a permit. The wait gives up the lock, so
      // further requests can enter and be counted while this one is blocked.
      std::unique_lock lock(mutex);
      most = std::max(most, ++active);
      cv.notify_all();
      cv.wait(lock, [&] { return permits > 0; });
      --permits;
      --active;
      return Reply::json(200, "{}");
    });
  // One answer at a time, each only once as many are waiting as the bound lets out.
  std::thread releaser([&] {
    // left is the number of answers still to be released. From 100 down to 8 the thread waits for
    // 8 open requests; at 3 it waits for 3, because no others remain and waiting for 8 would run
    // into the timeout.
    for (std::size_t left = 100; left > 0; --left) {
      std::unique_lock lock(mutex);
      // The time limit turns a fan-out that never reaches the bound into a failed count instead of
      // a test that hangs.
      if (!cv.wait_for(lock, std::chrono::seconds(30), [&] { return active >= std::min<std::size_t>(8, left); })) {
        permits = 1000;  // let the call end; the counts below fail it
        cv.notify_all();
        break;
      }
      ++permits;
      cv.notify_all();
    }
  });
  auto marked = state::mark_leads(*state, stages_lead_ids(100), Mark::converted);
  {
    std::lock_guard lock(mutex);
    permits = 1000;  // nothing waits past the call's end
    cv.notify_all();
  }
  // The thread uses the mutex and counters of this scope by reference, and a std::thread destroyed
  // while joinable ends the program, so it is joined before any check.
  releaser.join();
  EXPECT_EQ(stages_text_of(marked), "ok");
  // Exactly 8: more would break the bound, fewer would mean that the fan-out does not use it
  // fully.
  EXPECT_EQ(most, 8u);
  EXPECT_EQ(marks_sent().size(), 100u);
  // One message for the whole call, not one for each of the hundred leads.
  EXPECT_EQ(window(), std::vector<std::string>{std::string(stages_changed) + R"(["leads"])"});
}

TEST_F(Stages, TheCountBoundAnswersBeforeTheSession) {
  for (bool signed_in : {true, false}) {
    // Replaces the kept session with an empty one, which counts as signed out. It stays that way
    // for the checks after the loops.
    if (!signed_in) keep_session("{}");
    // The nearest counts outside the allowed range of 1 to 100, one at either end.
    for (std::size_t n : {0u, 101u}) {
      // Default arguments do not carry over to function pointers, so the stop token is passed
      // explicitly in the call.
      for (auto op : {&state::mark_leads, &state::clear_marks_of_leads})
        EXPECT_EQ(stages_text_of(op(*state, stages_lead_ids(n), Mark::messaged, {})), "error: name 1 to 100 leads at once") << n;
    }
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(window().empty());
  // Three leads pass the count check, so this call gets as far as the session and fails there,
  // still without a request.
  EXPECT_EQ(stages_text_of(state::mark_leads(*state, stages_lead_ids(3), Mark::messaged)), std::string("error: ") + signed_out);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(Stages, OneFailingMarkAnswersAfterEveryRequestInInputOrder) {
  const std::string o = stages_org;
  for (const char* id : {"l0", "l1", "l3"}) server.on("DELETE", o + "/leads/" + id + "/marks/messaged", Reply::json(200, "{}"));
  // The later id's failure comes back first; the earlier id's answers.
  Reply slow = Reply::refusal(403, "Not yours.");
  // l4 fails at once with a 500 while l2 takes 300 ms to refuse. Getting l2's sentence shows that
  // the call waits for every answer and then picks the first failure by position in the list, not
  // by time.
  slow.delay = std::chrono::milliseconds(300);
  server.on("DELETE", o + "/leads/l2/marks/messaged", slow);
  server.on("DELETE", o + "/leads/l4/marks/messaged", Reply::json(500, "{}"));
  fill_snapshot();
  // Taken after the snapshot is filled, so the later comparison counts only the reads that follow
  // the clearing.
  const auto reads = snapshot_reads();
  auto cleared = state::clear_marks_of_leads(*state, stages_lead_ids(5), Mark::messaged);
  EXPECT_EQ(stages_text_of(cleared), "error: Not yours.");
  auto sent = marks_sent();
  // The requests run in parallel and may arrive in any order; sorting makes l0 the first.
  std::sort(sent.begin(), sent.end());
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0], "DELETE " + o + "/leads/l0/marks/messaged {}");
  EXPECT_EQ(window(), std::vector<std::string>{std::string(stages_changed) + R"(["leads"])"});
  fill_snapshot();
  EXPECT_EQ(snapshot_reads(), reads + 1);  // dropped
  // An id that cannot be a path segment sends nothing and tells nothing.
  EXPECT_EQ(stages_text_of(state::mark_leads(*state, {{"a"}, {".."}}, Mark::messaged)), "error: no such lead");
  // Still the five DELETEs from before: the usable id in the list was not sent either, so one bad
  // id stops the whole call before its first request.
  EXPECT_EQ(marks_sent().size(), 5u);
  EXPECT_EQ(window().size(), 1u);
}

TEST_F(Stages, ReadingsGoAHundredARequestOneAfterAnother) {
  std::vector<std::size_t> sizes;
  // Counted from 1, as sizes already includes the current request when it is compared; -1
  // therefore never matches and every request succeeds.
  int fail_at = -1;
  server.on("POST", std::string(stages_org) + "/leads/connections", [&](const Recorded& r) {
    auto body = Json::parse(r.body);
    sizes.push_back(body["readings"].size());
    if (static_cast<int>(sizes.size()) == fail_at) return Reply::refusal(400, "Bad reading.");
    // Only the first request reports 3 recorded and later ones report 0, so 250 readings give a
    // total of 3. The doubled braces are how fmt writes a literal brace.
    return Reply::json(200, fmt::format(R"({{"recorded":{},"other":1}})", sizes.size() == 1 ? 3 : 0));
  });
  auto total = state::send_connection_readings(*state, stages_readings(250));
  ASSERT_TRUE(total) << total.error();
  EXPECT_EQ(*total, 3u);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 50}));
  auto first = Json::parse(server.requests().front().body)["readings"];
  EXPECT_EQ(first[0].dump(),
            R"({"leadUrl":"https://www.linkedin.com/in/p0","state":"connected","source":"page","seenAt":0})");
  // The hundredth reading closes the first chunk, so the split neither skips nor reorders
  // readings.
  EXPECT_EQ(first[99]["seenAt"], 99);
  EXPECT_EQ(window(), std::vector<std::string>{std::string(stages_changed) + R"(["leads"])"});

  // The second of three chunks fails: the third is never sent, nothing told,
  // the snapshot dropped all the same; the sentence counts what the first
  // chunk recorded.
  sizes.clear();
  fail_at = 2;
  // The successful send above dropped the snapshot, so it has to be filled again before a second
  // drop can be observed.
  fill_snapshot();
  const auto reads = snapshot_reads();
  // 201 readings make chunks of 100, 100 and 1; the single one left over is the request that must
  // not be sent.
  auto failed = state::send_connection_readings(*state, stages_readings(201));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Bad reading. (3 recorded before that stay recorded.)");
  EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100}));
  // Still only the message of the first, successful send.
  EXPECT_EQ(window().size(), 1u);
  fill_snapshot();
  EXPECT_EQ(snapshot_reads(), reads + 1);

  // The first chunk failing has recorded nothing: its sentence alone.
  sizes.clear();
  fail_at = 1;
  failed = state::send_connection_readings(*state, stages_readings(201));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Bad reading.");
  EXPECT_EQ(sizes, std::vector<std::size_t>{100});

  // An empty list sends nothing, signed in or not (where it fails).
  sizes.clear();
  // Signed in, an empty list is a success with 0; value() would throw if an error came back.
  EXPECT_EQ(state::send_connection_readings(*state, {}).value(), 0u);
  keep_session("{}");
  EXPECT_EQ(state::send_connection_readings(*state, {}).error(), signed_out);
  EXPECT_TRUE(sizes.empty());
}

// One row of the table below: serve sets up the server's answer, run makes the change, and told
// lists the kinds of each window message in order. An empty told means that nothing may be sent to
// the window.
struct StagesTold {
  const char* name;
  std::function<void(plovern_testing::CloudServer&)> serve;
  std::function<bool(AppState&)> run;  // true when it succeeded
  std::vector<std::string> told;
};

class StagesTell : public Stages, public ::testing::WithParamInterface<StagesTold> {};

// Runs a row on a filled snapshot, then checks two things that must agree: the messages the window
// got, and whether the snapshot has to be read again.
TEST_P(StagesTell, TheKindsOfItsPartInOrder) {
  GetParam().serve(server);
  fill_snapshot();
  const auto reads = snapshot_reads();
  const bool ok = GetParam().run(*state);
  std::vector<std::string> expected;
  for (const auto& kinds : GetParam().told) expected.push_back(stages_changed + kinds);
  EXPECT_EQ(window(), expected);
  // The snapshot is dropped exactly when leads were told.
  fill_snapshot();
  // Looks for a message naming leads alone, which is how each row of the table that tells leads
  // writes it; a message joining leads with another kind would not count.
  const bool leads_told = std::ranges::any_of(expected, [](const std::string& t) { return t.ends_with(R"(["leads"])"); });
  // ok is only printed when the check fails, never asserted, so a row whose operation is meant to
  // fail needs no special handling.
  EXPECT_EQ(snapshot_reads(), reads + (leads_told ? 1 : 0)) << ok;
}

// Captures by copy because the returned function runs long after this call ends. method is copied
// as a bare pointer, so it must be a string literal or live as long.
std::function<void(plovern_testing::CloudServer&)> stages_serve(const char* method, std::string path, Reply reply) {
  return [=](plovern_testing::CloudServer& s) { s.on(method, std::string(stages_org) + path, reply); };
}

const plovern_core::stages::rule::StageRule stages_rule = plovern_core::stages::rule::StageRule::DEFAULT;

// Pairs of rows mark where telling begins. A refused rule or tag tells nothing, yet a failed mark
// still tells leads, because its request went out and may have taken effect. Readings tell leads
// when 1 was recorded but not when 0 were. Tag changes tell leads first and then the tags, with
// companies added for a company tag; deleting a tag already gone is no error but tells nothing. In
// tag_gone and company_tags, run returns true when the expected negative answer came.
INSTANTIATE_TEST_SUITE_P(
    EachChange, StagesTell,
    ::testing::Values(
        StagesTold{"save_rule", stages_serve("PUT", "/settings", Reply::json(200, stages_settings_json)),
             [](AppState& s) { return bool(state::save_stage_rule(s, stages_rule)); }, {R"(["settings"])", R"(["leads"])"}},
        StagesTold{"save_rule_refused", stages_serve("PUT", "/settings", Reply::refusal(403, "Admins only.")),
             [](AppState& s) { return bool(state::save_stage_rule(s, stages_rule)); }, {}},
        StagesTold{"preview", stages_serve("POST", "/stages/preview", Reply::json(200, R"({"counts":[]})")),
             [](AppState& s) { return bool(state::fetch_stage_preview(s, stages_rule)); }, {}},
        StagesTold{"marks", stages_serve("PUT", "/leads/l0/marks/messaged", Reply::json(200, "{}")),
             [](AppState& s) { return bool(state::mark_leads(s, stages_lead_ids(1), Mark::messaged)); }, {R"(["leads"])"}},
        StagesTold{"marks_failed", stages_serve("PUT", "/leads/l0/marks/messaged", Reply::json(500, "{}")),
             [](AppState& s) { return bool(state::mark_leads(s, stages_lead_ids(1), Mark::messaged)); }, {R"(["leads"])"}},
        StagesTold{"readings", stages_serve("POST", "/leads/connections", Reply::json(200, R"({"recorded":1})")),
             [](AppState& s) { return bool(state::send_connection_readings(s, stages_readings(1))); }, {R"(["leads"])"}},
        StagesTold{"readings_of_no_lead", stages_serve("POST", "/leads/connections", Reply::json(200, R"({"recorded":0})")),
             [](AppState& s) { return bool(state::send_connection_readings(s, stages_readings(1))); }, {}},
        StagesTold{"lead_tag", stages_serve("POST", "/lead-tags", Reply::json(201, stages_tag_json)),
             [](AppState& s) { return bool(state::create_subject_tag(s, Subject::lead, "n", "d")); },
             {R"(["leads"])", R"(["tags"])"}},
        StagesTold{"company_tag", stages_serve("POST", "/company-tags", Reply::json(201, stages_tag_json)),
             [](AppState& s) { return bool(state::create_subject_tag(s, Subject::company, "n", "d")); },
             {R"(["leads"])", R"(["tags","companies"])"}},
        StagesTold{"tag_refused", stages_serve("POST", "/lead-tags", Reply::refusal(409, "Taken.")),
             [](AppState& s) { return bool(state::create_subject_tag(s, Subject::lead, "n", "d")); }, {}},
        StagesTold{"tag_changed", stages_serve("PUT", "/company-tags/t1", Reply::json(200, stages_tag_json)),
             [](AppState& s) { return bool(state::save_subject_tag_change(s, Subject::company, "t1", "n", "d")); },
             {R"(["leads"])", R"(["tags","companies"])"}},
        StagesTold{"tag_removed", stages_serve("DELETE", "/lead-tags/t1", Reply::json(204, "")),
             [](AppState& s) { return state::delete_subject_tag(s, Subject::lead, "t1").value(); },
             {R"(["leads"])", R"(["tags"])"}},
        StagesTold{"tag_gone", stages_serve("DELETE", "/lead-tags/t1", Reply::refusal(404, "No tag.")),
             [](AppState& s) { return !state::delete_subject_tag(s, Subject::lead, "t1").value(); }, {}},
        StagesTold{"lead_tags", stages_serve("PUT", "/leads/l1/tags", Reply::json(200, stages_lead_json)),
             [](AppState& s) { return bool(state::set_lead_tags(s, "l1", {})); }, {R"(["leads"])"}},
        StagesTold{"company_tags", stages_serve("PUT", "/companies/c1/tags", Reply::json(404, R"({"error":"gone"})")),
             [](AppState& s) { return state::set_company_tags(s, "c1", {}).error() == "no such company"; }, {}}),
    [](const ::testing::TestParamInfo<StagesTold>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plovern_lib::testing
