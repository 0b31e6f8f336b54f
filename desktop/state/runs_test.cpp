/*
 * Drives the run reads against a fake server and checks both what they answer and which requests
 * they send. The fixture signs in to organisation o1, each test registers replies by method and
 * path, and the recorded targets show the paging. Several tests then repeat a read through the
 * command layer, to pin the JSON the window receives as well as the C++ result.
 */
#include "desktop/state/runs.h"

#include "desktop/commands/test_calls.h"
#include "desktop/state/account_test_fixture.h"
#include "json/record.h"

namespace plovern_lib::testing {
namespace {

using plovern_testing::Reply;
namespace json = plovern_core::json;

// The planned total of 3 agrees with the tiers, 2 active and 1 quiet, and the report expectations
// further down build on these numbers.
constexpr const char* run_json =
    R"({"id":"r1","trigger":"manual","status":"partial","planned":3,)"
    R"("plannedTiers":{"fresh":0,"active":2,"quiet":1,"dormant":0},"startedAt":5,"finishedAt":9})";

// The number gives both the id and the start time, so scrape 2 is "s2" started at 2. Extra fields
// are spliced in just before the closing brace and must therefore bring their own leading comma.
std::string scrape(int n, const char* lead, const char* source, const char* extra = "") {
  return fmt::format(R"({{"id":"s{}","runId":"r1","leadId":"{}","source":"{}","status":"succeeded",)"
                     R"("startedAt":{},"found":2,"added":1,"costUsd":0.01{}}})",
                     n, lead, source, n, extra);
}

class Runs : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    keep_session(R"({"token":"tok","org":"o1"})");
  }
  std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) out.push_back(r.target);
    return out;
  }
};

TEST_F(Runs, SignedOutSendsNothing) {
  keep_session("");
  const std::string out = "You're signed out. Sign in again.";
  EXPECT_EQ(state::runs(*state, {}, 20).error(), out);
  EXPECT_EQ(state::run_checks(*state, "r1", {}, 20).error(), out);
  EXPECT_EQ(state::run_details(*state, "r1").error(), out);
  // The error texts alone would not show that the session is checked before anything is sent; the
  // empty request list does.
  EXPECT_TRUE(server.requests().empty());
}

// A limit of 0 goes out as 1 and 500 as 100. The slash in "r/1" must reach the server as %2F, or
// the id would split into two path segments.
TEST_F(Runs, PagesClampTheirLimit) {
  server.on("GET", "/v1/orgs/o1/runs", Reply::json(200, R"({"runs":[],"next":null})"));
  server.on("GET", "/v1/orgs/o1/runs/r%2F1/scrapes", Reply::json(200, R"({"scrapes":[]})"));
  ASSERT_TRUE(state::runs(*state, {}, 0));
  ASSERT_TRUE(state::runs(*state, "x", 500));
  ASSERT_TRUE(state::run_checks(*state, "r/1", {}, 0));
  ASSERT_TRUE(state::run_checks(*state, "r/1", "c", 500));
  EXPECT_EQ(targets(),
            (std::vector<std::string>{"/v1/orgs/o1/runs?limit=1", "/v1/orgs/o1/runs?from=x&limit=100",
                                      "/v1/orgs/o1/runs/r%2F1/scrapes?limit=1",
                                      "/v1/orgs/o1/runs/r%2F1/scrapes?from=c&limit=100"}));
  // The window's commands read 20 runs and 100 checks at a time.
  ManagedState managed;
  managed.manage(state);
  EXPECT_EQ(shown(call_command(managed, "runs", Json::object())), R"({"runs":[],"next":null})");
  EXPECT_EQ(shown(call_command(managed, "run_checks", Json{{"runId", "r/1"}, {"from", "c2"}})),
            R"({"scrapes":[],"next":null})");
  // The four direct calls above fill places 0 to 3, so the two commands are found at 4 and 5.
  EXPECT_EQ(targets().at(4), "/v1/orgs/o1/runs?limit=20");
  EXPECT_EQ(targets().at(5), "/v1/orgs/o1/runs/r%2F1/scrapes?from=c2&limit=100");
}

TEST_F(Runs, DetailsReadEveryPageAndSumTheReport) {
  server.on("GET", "/v1/orgs/o1/runs/r1", Reply::json(200, run_json));
  server.on("GET", "/v1/orgs/o1/runs/r1/scrapes", [](const plovern_testing::Recorded& r) {
    // Only the first request has the limit straight after the question mark. The next carries
    // "from=p2" ahead of it, so it falls through to the last page, which names no next cursor.
    if (r.target.ends_with("?limit=100"))
      return Reply::json(200, "{\"scrapes\":[" + scrape(1, "A", "posts", R"(,"tier":"active")") + "," +
                                  scrape(2, "A", "comments") + R"(],"next":"p2"})");
    return Reply::json(200, "{\"scrapes\":[" + scrape(3, "B", "posts", R"(,"tier":"quiet")") + "]}");
  });
  auto details = state::run_details(*state, "r1");
  ASSERT_TRUE(details) << details.error();
  ASSERT_TRUE(*details);
  EXPECT_EQ((*details)->checks, 3u);
  const auto& r = (*details)->report;
  // Three scrapes cover two leads, since A was scraped from two sources, and leads are what is
  // counted: 2 checked of 3 planned leaves 1 not reached. Additions are counted per scrape, giving
  // A 2 and B 1.
  EXPECT_EQ(r.checked, 2u);
  EXPECT_EQ(r.notReached, 1u);
  EXPECT_EQ(r.added, 3);
  EXPECT_EQ(json::to_text(r.news), R"([{"leadId":"A","added":2},{"leadId":"B","added":1}])");

  ManagedState managed;
  managed.manage(state);
  const auto answer = Json::parse(shown(call_command(managed, "run_details", Json{{"runId", "r1"}})));
  EXPECT_EQ(answer["run"]["id"], "r1");
  EXPECT_EQ(answer["checks"], 3);
  EXPECT_EQ(answer["report"]["tiers"].dump(),
            R"([{"tier":"fresh","planned":0,"checked":0},{"tier":"active","planned":2,"checked":1},)"
            R"({"tier":"quiet","planned":1,"checked":1},{"tier":"dormant","planned":0,"checked":0}])");
}

TEST_F(Runs, DetailsStopWhenACursorRepeats) {
  server.on("GET", "/v1/orgs/o1/runs/r1", Reply::json(200, run_json));
  // p1 -> p2 -> p1: the walk would never end.
  server.on("GET", "/v1/orgs/o1/runs/r1/scrapes", [](const plovern_testing::Recorded& r) {
    // The first request has no cursor and is told p1, p1 leads to p2, and p2 leads back to p1,
    // where the walk has to stop. That makes three page reads and one run read, within the bound
    // of 5 below.
    const bool second = r.target.find("from=p1") != std::string::npos;
    return Reply::json(200, std::string(R"({"scrapes":[],"next":")") + (second ? "p2" : "p1") + "\"}");
  });
  EXPECT_EQ(state::run_details(*state, "r1").error(), "the server answered the same page twice");
  EXPECT_LE(server.requests().size(), 5u);
}

// The 404 on the run decides, so the 500 on its checks never surfaces, and the command shows the
// missing run as null. For r2 the run is found, so there the failure of the checks becomes the
// answer.
TEST_F(Runs, AnUnknownRunIsNoneWhateverTheChecksGave) {
  server.on("GET", "/v1/orgs/o1/runs/r9", Reply::refusal(404, "No such run."));
  server.on("GET", "/v1/orgs/o1/runs/r9/scrapes", Reply::refusal(500, "down"));
  auto details = state::run_details(*state, "r9");
  ASSERT_TRUE(details) << details.error();
  EXPECT_FALSE(*details);
  ManagedState managed;
  managed.manage(state);
  EXPECT_EQ(shown(call_command(managed, "run_details", Json{{"runId", "r9"}})), "null");

  server.on("GET", "/v1/orgs/o1/runs/r2",
            Reply::json(200, R"({"id":"r2","trigger":"manual","status":"running","startedAt":1})"));
  server.on("GET", "/v1/orgs/o1/runs/r2/scrapes", Reply::refusal(400, "Bad cursor."));
  EXPECT_EQ(state::run_details(*state, "r2").error(), "Bad cursor.");
}

}  // namespace
}  // namespace plovern_lib::testing
