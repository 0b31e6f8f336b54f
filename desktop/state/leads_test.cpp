/*
 * Checks when the leads snapshot is reused, refetched, dropped or withheld, by running queries
 * against a scripted server and counting the requests it receives. The fixture signs in to org o1,
 * scripts the three reads a snapshot needs and replaces both clocks with members the tests move by
 * hand. Most checks therefore compare fetches() before and after a change of time, session or
 * tags.
 */
#include "desktop/state/leads.h"

#include <future>
#include <thread>

#include "desktop/state/account_test_fixture.h"
#include "desktop/state/tags.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
using plovern_testing::Reply;

constexpr const char* two_leads =
    R"({"leads":[{"id":"a1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a1","createdAt":1},)"
    R"({"id":"a2","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a2","createdAt":2}]})";
// The two candidates differ only in id and tag, so the rank of their tags is what decides their
// run order.
constexpr const char* candidates =
    R"({"leads":[{"leadId":"a1","lookedUp":true,"high":0,"medium":0,"tags":["t1"],"postedAt":0},)"
    R"({"leadId":"a2","lookedUp":true,"high":0,"medium":0,"tags":["t2"],"postedAt":0}]})";
// Priority 0 ranks before 1, so t2 leads although t1 is listed first. An order taken from the
// reply's sequence would give a1 first and fail the run-order check.
constexpr const char* tags =
    R"({"tags":[{"id":"t1","name":"A","description":"d","createdAt":1,"priority":1},)"
    R"({"id":"t2","name":"B","description":"d","createdAt":1,"priority":0}]})";

class LeadsSnapshotTest : public testing::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    keep_session(R"({"token":"tok","org":"o1"})");
    set_clocks();
    server.on("GET", "/v1/orgs/o1/leads/all", Reply::json(200, two_leads));
    server.on("GET", "/v1/orgs/o1/runs/candidates", Reply::json(200, candidates));
    server.on("GET", "/v1/orgs/o1/tags", Reply::json(200, tags));
  }
  // The lambdas read the members at each call, so a test moves time just by changing steady or
  // wall.
  void set_clocks() {
    state->clocks.steady = [this] { return steady; };
    state->clocks.system = [this] { return wall; };
  }
  // A snapshot fetch asks for this path once, so its count stands for the number of snapshots
  // fetched.
  std::size_t fetches() { return server.count("GET", "/v1/orgs/o1/leads/all"); }
  // Gives the ids in page order. A failed query is recorded as a test failure and yields an empty
  // list, so the calling test goes on.
  std::vector<std::string> listed(search::Query query = {}) {
    auto page = state::list_leads(*state, query);
    EXPECT_TRUE(page) << page.error();
    std::vector<std::string> ids;
    if (page)
      for (auto& lead : page->leads) ids.push_back(lead.id);
    return ids;
  }

  // Starts far above zero, which leaves room for the test that steps the clock back.
  std::chrono::steady_clock::time_point steady{std::chrono::hours(1000)};
  std::int64_t wall = 1'000'000'000'000;
};

TEST_F(LeadsSnapshotTest, ThreeReadsOnceFor20SecondsOnTheSteadyClock) {
  search::Query run;
  run.order = search::Order::run;
  // The tag ranked first (t2) puts a2 first.
  EXPECT_EQ(listed(run), (std::vector<std::string>{"a2", "a1"}));
  EXPECT_EQ(fetches(), 1u);
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/runs/candidates"), 1u);
  EXPECT_EQ(server.count("GET", "/v1/orgs/o1/tags"), 1u);
  // The wall clock stepping back, or forward, changes nothing.
  wall -= 3'600'000;
  // One millisecond short of the lifetime: 19,999 ms is still less than 20 s, so the kept snapshot
  // serves.
  steady += std::chrono::milliseconds(19'999);
  listed();
  EXPECT_EQ(fetches(), 1u);
  // Now the age is exactly 20,000 ms. The comparison is strict, so the snapshot is stale and a
  // second fetch follows.
  steady += std::chrono::milliseconds(1);
  listed();
  EXPECT_EQ(fetches(), 2u);
  // A snapshot whose instant lies ahead of the clock is fresh.
  steady -= std::chrono::seconds(60);
  // The second snapshot was taken 60 s ahead of this reading, so its age is -60 s, which is below
  // the lifetime.
  listed();
  EXPECT_EQ(fetches(), 2u);
}

// The steady clock does not move here, so the second fetch can only come from the priority save
// having dropped the snapshot.
TEST_F(LeadsSnapshotTest, ALeadChangeInBetweenReadsAgain) {
  listed();
  server.on("PUT", "/v1/orgs/o1/tags/priority", Reply::json(200, tags));
  ASSERT_TRUE(state::save_priority_tags(*state, {"t2", "t1"}));
  EXPECT_EQ(server.requests().back().body, R"({"ids":["t2","t1"]})");
  EXPECT_EQ(window(), (std::vector<std::string>{R"(monitor-changed ["leads"])"}));
  listed();
  EXPECT_EQ(fetches(), 2u);
}

TEST_F(LeadsSnapshotTest, AFailedReadKeepsTheOldSnapshot) {
  listed();
  // Past the lifetime, so the next query has to read again instead of answering from the kept
  // snapshot.
  steady += std::chrono::seconds(21);
  // Two failing answers are queued for the candidates alone; leads and tags still succeed. One
  // failed read of the three must fail the whole query.
  server.once("GET", "/v1/orgs/o1/runs/candidates", Reply::json(500, "{}"));
  server.once("GET", "/v1/orgs/o1/runs/candidates", Reply::json(500, "{}"));
  auto failed = state::list_leads(*state, {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Plovern's server failed (500). Try again.");
  // The abandoned reads still finish on their own tasks (shared GETs run to
  // their end); wait for their answers before the test's log goes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Seven answers are three from the first listing, then the leads, the tags and two failed
  // candidate reads. The deadline uses the real clock, since the fixture's stands still.
  while (log.of("api-answered").size() < 7 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::lock_guard lock(state->leads.lock);
  ASSERT_TRUE(state->leads.snapshot);
  EXPECT_EQ(state->leads.snapshot->leads.size(), 2u);
}

// Pins the order of steps in list_leads: compiling the expression first would give the same error
// but leave the fetch count at 0.
TEST_F(LeadsSnapshotTest, ABadExpressionAnswersAfterTheSnapshot) {
  search::Query query;
  query.regex = "[";
  auto failed = state::list_leads(*state, query);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "not a valid regular expression: missing ]: [");
  EXPECT_EQ(fetches(), 1u);
}

TEST_F(LeadsSnapshotTest, ConcurrentCallersShareOneFetch) {
  // The delay holds the first fetch open while the other callers arrive. One that starts later
  // still finds the kept snapshot, so the count is 1 either way.
  server.once("GET", "/v1/orgs/o1/leads/all",
              Reply{.body = two_leads, .delay = std::chrono::milliseconds(300)});
  std::vector<std::future<Result<search::Page>>> callers;
  for (int i = 0; i < 6; ++i)
    callers.push_back(std::async(std::launch::async, [this] { return state::list_leads(*state, {}); }));
  for (auto& caller : callers) {
    auto page = caller.get();
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->total, 2u);
  }
  EXPECT_EQ(fetches(), 1u);
}

TEST_F(LeadsSnapshotTest, AFetchThatOutlivesItsSessionKeepsNothing) {
  // The switch happens inside the server's answer, after the caller has taken its session for o1.
  // The snapshot is stamped o1 and so satisfies that caller, but the session check before storing
  // fails and nothing is kept.
  server.once("GET", "/v1/orgs/o1/leads/all", [this](const plovern_testing::Recorded&) {
    // The member switches organisation while the leads are read.
    state->cloud->start_session(cloud::Saved{"tok", "o2"});
    return Reply::json(200, two_leads);
  });
  EXPECT_EQ(listed().size(), 2u);
  std::lock_guard lock(state->leads.lock);
  EXPECT_FALSE(state->leads.snapshot);
}

// The session is required before the snapshot is looked up or a request made, so both queries fail
// with no traffic.
TEST_F(LeadsSnapshotTest, SignedOutSendsNothing) {
  keep_session("");
  set_clocks();
  EXPECT_EQ(state::list_leads(*state, {}).error(), "You're signed out. Sign in again.");
  EXPECT_EQ(state::count_leads(*state, {}).error(), "You're signed out. Sign in again.");
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace plovern_lib

namespace plovern_lib {
namespace {

TEST_F(LeadsSnapshotTest, AnotherOrgsSnapshotIsNeverServed) {
  // Leaves a young o1 snapshot in place. Time stands still and the token stays "tok", so the org
  // is the one thing that can rule it out.
  listed();
  // The org changes without the snapshot being dropped: the next query reads the new org's.
  state->cloud->start_session(cloud::Saved{"tok", "o2"});
  server.on("GET", "/v1/orgs/o2/leads/all", Reply::json(200, R"({"leads":[]})"));
  server.on("GET", "/v1/orgs/o2/runs/candidates", Reply::json(200, R"({"leads":[]})"));
  server.on("GET", "/v1/orgs/o2/tags", Reply::json(200, R"({"tags":[]})"));
  // An empty list alone could hide a failure to ask; the count below shows that o2 was really
  // read.
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(server.count("GET", "/v1/orgs/o2/leads/all"), 1u);
}

}  // namespace
}  // namespace plovern_lib
