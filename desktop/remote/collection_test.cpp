/*
 * Runs the collection calls against the fixture's test server. The steps set a prepared reply for
 * a method and path, make a call, and then check the value read from the reply or the request the
 * server recorded last. The session's store is shared by the steps of a test, and a 401 empties
 * it, so a step that provokes one has to come last. The first test only builds paths and needs no
 * reply.
 */
#include "desktop/remote/collection.h"

#include "desktop/cloud/test_fixture.h"

namespace plovern_lib::remote::collection {
namespace {

using plovern_testing::Reply;
// The space in the organisation id is already encoded as %20 here, so each reply set through
// path() also relies on the session's id being encoded.
constexpr const char* org = "/v1/orgs/org%201";
// The member "extra" shows that a run with members the reader does not know still parses.
constexpr const char* run_json =
    R"({"id":"r1","trigger":"manual","status":"running","startedAt":5,"extra":1})";
// The slash in the id makes the later scrape calls prove their encoding: they must ask for
// "s%2F1". The null tier must be accepted too.
constexpr const char* scrape_json =
    R"({"id":"s/1","runId":"r1","leadId":"l1","source":"reactions","status":"running","startedAt":5,"tier":null})";

class Collection : public cloud::CloudTest {
 protected:
  std::string path(std::string_view p) const { return std::string(org) + std::string(p); }
};

TEST_F(Collection, PagePathsClampTheLimitAndEncodeIds) {
  struct Case {
    std::optional<std::string> from;
    std::uint32_t limit;
    const char* runs;
    const char* scrapes;
  };
  // The limits lie outside and on the edge of the range: 0 rises to 1, 500 falls to 100 and 100
  // stays. The comma in "a,b" must become %2C.
  const Case cases[] = {
      {{}, 0, "/runs?limit=1", "/runs/a%2Fb%20c/scrapes?limit=1"},
      {{}, 500, "/runs?limit=100", "/runs/a%2Fb%20c/scrapes?limit=100"},
      {"abc", 20, "/runs?from=abc&limit=20", "/runs/a%2Fb%20c/scrapes?from=abc&limit=20"},
      {"a,b", 100, "/runs?from=a%2Cb&limit=100", "/runs/a%2Fb%20c/scrapes?from=a%2Cb&limit=100"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runs_page_path(c.from, c.limit), c.runs);
    EXPECT_EQ(scrapes_page_path("a/b c", c.from, c.limit), c.scrapes);
  }
  EXPECT_EQ(scrapes_page_path("run-1_A", {}, 5), "/runs/run-1_A/scrapes?limit=5");
  // ".." has no character that encoding would change, yet as a segment it means the parent path,
  // so no path may come back.
  EXPECT_FALSE(scrapes_page_path("..", {}, 5));
}

TEST_F(Collection, Reads) {
  // The reply is set for the path without its query, although the request carries one; the query
  // is checked below through the recorded target.
  server.once("GET", path("/runs"), Reply::json(200, std::string(R"({"runs":[)") + run_json + "]}"));
  auto page = fetch_runs_page(session(), "abc", 20);
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ(requests().back().target, path("/runs?from=abc&limit=20"));
  EXPECT_EQ(page->runs.at(0).id, "r1");
  EXPECT_FALSE(page->next);

  server.once("GET", path("/runs/r%2F1"), Reply::refusal(404, "No such run."));
  auto none = fetch_run(session(), "r/1");
  // Two levels are checked: the call itself succeeded, and the run inside it is none. A 404 must
  // also leave the session in the store.
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  EXPECT_TRUE(store->kept());

  server.once("GET", path("/runs/r1/scrapes"),
              Reply::json(200, std::string(R"({"scrapes":[)") + scrape_json + R"(],"next":"s2"})"));
  auto scrapes = fetch_scrapes_page(session(), "r1", {}, 100);
  ASSERT_TRUE(scrapes) << scrapes.error();
  EXPECT_EQ(scrapes->next, "s2");
  EXPECT_EQ(scrapes->scrapes.at(0).source, models::scrapes::Source::reactions);

  // This scrape lacks members such as "leadId" and "status". One bad record fails the whole page
  // and is not skipped.
  server.once("GET", path("/runs/r1/scrapes"), Reply::json(200, R"({"scrapes":[{"id":"s","runId":"r"}]})"));
  EXPECT_FALSE(fetch_scrapes_page(session(), "r1", {}, 100));

  // A 401 is an error even for a call that can answer none, and it drops the stored session, so
  // nothing may follow it in this test.
  server.once("GET", path("/runs/r1"), Reply::refusal(401, "expired"));
  EXPECT_FALSE(fetch_run(session(), "r1"));
  EXPECT_FALSE(store->kept());
}

TEST_F(Collection, RunCallsSendTheirBodiesInKeyOrder) {
  // Set with on and not once, because two start_run calls follow.
  server.on("POST", path("/runs"), Reply::json(200, run_json));
  // The planned total is not passed in: it is summed from the tiers, 1 + 2 + 3 + 4 = 10.
  auto started = start_run(session(), std::nullopt, {1, 2, 3, 4});
  ASSERT_TRUE(started && std::holds_alternative<models::runs::Run>(*started));
  EXPECT_EQ(requests().back().body,
            R"({"slot":null,"planned":10,"plannedTiers":{"fresh":1,"active":2,"quiet":3,"dormant":4}})");
  (void)start_run(session(), "2026-10-10T08:00", {});
  // Empty tiers still send all four counts as 0, and the slot goes out exactly as given.
  EXPECT_EQ(
      requests().back().body,
      R"({"slot":"2026-10-10T08:00","planned":0,"plannedTiers":{"fresh":0,"active":0,"quiet":0,"dormant":0}})");

  server.once("POST", path("/runs/r%201/lease"), Reply::refusal(409, "Someone ended this run."));
  auto lease = lease_run(session(), "r 1");
  // A refusal with 409 counts as success at the outer level; its text is in the Conflict.
  ASSERT_TRUE(lease);
  EXPECT_EQ(std::get<Conflict>(*lease).text, "Someone ended this run.");
  EXPECT_EQ(requests().back().body, "{}");

  server.once("POST", path("/runs/r1/finish"),
              Reply::json(200, R"({"id":"r1","trigger":"manual",)"
                               R"("status":"partial","startedAt":5,"finishedAt":9})"));
  auto finished = finish_run(session(), "r1");
  ASSERT_TRUE(finished);
  EXPECT_EQ(std::get<models::runs::Run>(*finished).status, models::runs::Status::partial);
  EXPECT_EQ(finish_run(session(), "").error(), "there is no such run");
}

TEST_F(Collection, ScrapeCalls) {
  using models::scrapes::Source;
  using models::scrapes::Tier;
  server.once("POST", path("/runs/r1/scrapes"), Reply::json(200, scrape_json));
  // The call sends "comments" while the prepared answer says "reactions", which does no harm: the
  // body is checked on the request and the id on the answer.
  auto started = start_scrape(session(), "r1", "l1", Source::comments, Tier::quiet);
  ASSERT_TRUE(started) << started.error();
  EXPECT_EQ(std::get<Scrape>(*started).id, "s/1");
  EXPECT_EQ(requests().back().body, R"({"leadId":"l1","source":"comments","tier":"quiet"})");
  server.once("POST", path("/runs/r1/scrapes"), Reply::refusal(409, "The run has ended."));
  started = start_scrape(session(), "r1", "l1", Source::posts, Tier::fresh);
  ASSERT_TRUE(started);
  EXPECT_EQ(std::get<Conflict>(*started).text, "The run has ended.");

  // The call returns nothing, so a 500 can show only in its side effects: the request was sent,
  // and the session is kept.
  server.once("POST", path("/scrapes/s%2F1/apify"), Reply::json(500, "{}"));
  report_apify_run(session(), "s/1", "apify-run");
  EXPECT_EQ(requests().back().body, R"({"apifyRunId":"apify-run"})");
  EXPECT_TRUE(store->kept());

  server.once("POST", path("/scrapes/s%2F1/fail"), Reply::json(200, scrape_json));
  ASSERT_TRUE(fail_scrape(session(), "s/1", "Apify rejected the API token (401)"));
  // The raw string needs the delimiter j because its text contains `)"`, which would end a plain
  // one early.
  EXPECT_EQ(requests().back().body, R"j({"error":"Apify rejected the API token (401)"})j");

  server.once("POST", path("/scrapes/s%2F1/results"), Reply::refusal(400, "Too many activities."));
  Json body = Json::object();
  body["costUsd"] = 0.5;
  // The body is passed as a copy because the 401 step below sends it again. For a 400, the
  // server's own text becomes the error.
  EXPECT_EQ(report_scrape_results(session(), "s/1", body).error(), "Too many activities.");
  EXPECT_EQ(requests().back().body, R"({"costUsd":0.5})");
  server.once("POST", path("/scrapes/s%2F1/results"), Reply::refusal(401, "gone"));
  EXPECT_FALSE(report_scrape_results(session(), "s/1", body));
  EXPECT_FALSE(store->kept());
}

}  // namespace
}  // namespace plovern_lib::remote::collection
