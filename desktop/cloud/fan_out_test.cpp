/*
 * Runs `fan_out` against a local test server and checks results, traffic and log together. The
 * fixture supplies the server, the connection and the log; each test scripts replies by method and
 * path, calls `fan_out`, then counts what reached the server. Held replies never finish by
 * themselves, so the tests using them can end only if the running requests are aborted.
 */
#include "desktop/cloud/fan_out.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "desktop/cloud/test_fixture.h"

namespace plovern_lib::cloud {
namespace {

using plovern_testing::Recorded;
using plovern_testing::Reply;
using namespace std::chrono_literals;

// A GET carrying the test token; the method is left at the default of `CloudRequest`.
CloudRequest get(std::string path) {
  CloudRequest r;
  r.path = std::move(path);
  r.token = test_token;
  return r;
}

class FanOutTest : public CloudTest {};

// Six requests with six different fates under the default join, so one failure must neither stop
// the others nor shift their places.
TEST_F(FanOutTest, WaitsForAllAndAnswersInOrder) {
  server.on("GET", "/v1/a", Reply::json(200, R"({"id":"a"})"));
  server.on("GET", "/v1/gone", Reply::refusal(404, "no such thing"));
  // The `once` reply is used up by the first attempt; the repeat then meets the `on` reply below.
  server.once("GET", "/v1/flaky", Reply::json(503, "{}"));
  server.on("GET", "/v1/flaky", Reply::json(200, R"({"id":"f"})"));
  server.on("POST", "/v1/failing", Reply::json(500, "{}"));
  std::vector<CloudRequest> requests = {get("/v1/a"), get("/v1/gone"), get("/v1/flaky"), get("/v1/a?x=1")};
  CloudRequest post;
  post.method = Method::post;
  post.path = "/v1/failing";
  post.token = test_token;
  post.body = plovern_core::json::Json::object();
  requests.push_back(post);
  // The line break would start a header of its own if the path were sent as it stands.
  requests.push_back(get("/v1/a\r\nX-Injected: 1"));

  auto got = fan_out(*conn, requests);
  ASSERT_EQ(got.outcomes.size(), requests.size());
  EXPECT_FALSE(got.first_failure);
  ASSERT_TRUE(got.outcomes[0]);
  EXPECT_EQ(got.outcomes[0]->body, R"({"id":"a"})");
  ASSERT_FALSE(got.outcomes[1]);
  EXPECT_EQ(got.outcomes[1].error().kind, CloudErrorKind::not_found);
  // A failed GET is sent once more, as on the single road; a POST is not.
  ASSERT_TRUE(got.outcomes[2]);
  EXPECT_EQ(got.outcomes[2]->body, R"({"id":"f"})");
  EXPECT_EQ(server.count("GET", "/v1/flaky"), 2u);
  ASSERT_TRUE(got.outcomes[3]);
  ASSERT_FALSE(got.outcomes[4]);
  EXPECT_EQ(got.outcomes[4].error().kind, CloudErrorKind::server_failed);
  EXPECT_EQ(server.count("POST", "/v1/failing"), 1u);
  // A path that could end a header line never goes out.
  ASSERT_FALSE(got.outcomes[5]);
  EXPECT_EQ(got.outcomes[5].error().text, "the request can't be sent as it stands");

  const auto seen = server.requests();
  for (const auto& r : seen) {
    EXPECT_EQ(r.header("Authorization"), std::string("Bearer ") + test_token) << r.target;
    EXPECT_EQ(r.target.find("X-Injected"), std::string::npos);
  }
  // Two for /v1/a (one with a query), one for /v1/gone, two for /v1/flaky and one POST make six;
  // the path with the line break adds none.
  EXPECT_EQ(seen.size(), 6u);
  // Each attempt is logged as the single road logs it.
  EXPECT_EQ(log.of("api-answered").size(), 3u);
  // In order: the 404, the first flaky attempt, the POST, and two for the path that can't be sent,
  // since the single road repeats that GET as well. The three answered are both /v1/a and the
  // second flaky attempt.
  EXPECT_EQ(log.of("api-failed").size(), 1u + 1u + 1u + 2u);
}

TEST_F(FanOutTest, KeepsAtMostTheLimitInFlight) {
  std::atomic<int> active = 0, most = 0;
  server.on("GET", "/v1/slow", [&](const Recorded&) {
    int now = ++active;
    // Raises `most` to `now` unless another handler has stored a higher value; a failed exchange
    // reloads `m`, so the comparison is made afresh.
    for (int m = most.load(); now > m && !most.compare_exchange_weak(m, now);) {
    }
    // Long enough for neighbouring requests to overlap, without which the peak would say nothing
    // about the limit.
    std::this_thread::sleep_for(20ms);
    --active;
    return Reply::json(200, "{}");
  });
  std::vector<CloudRequest> requests(12, get("/v1/slow"));
  for (std::size_t i = 0; i < requests.size(); ++i) requests[i].path += "?i=" + std::to_string(i);

  for (std::size_t limit : {std::size_t{1}, std::size_t{3}}) {
    most = 0;
    auto got = fan_out(*conn, requests, {.in_flight = limit});
    for (const auto& o : got.outcomes) EXPECT_TRUE(o);
    EXPECT_LE(most.load(), static_cast<int>(limit));
    // The upper bound alone would also pass if requests went one after another, so a limit of
    // three must show real overlap.
    if (limit > 1) {
      EXPECT_GT(most.load(), 1);
    }
  }
}

TEST_F(FanOutTest, TheFirstFailureAnswersAndStopsTheRest) {
  server.on("GET", "/v1/held", [](const Recorded&) {
    Reply r = Reply::json(200, "{}");
    r.hold = true;
    return r;
  });
  server.on("GET", "/v1/refused", [](const Recorded&) {
    Reply r = Reply::refusal(403, "not yours");
    // Gives the held requests beside it time to reach the server, so the failure has something
    // running to abort.
    r.delay = 100ms;
    return r;
  });
  std::vector<CloudRequest> requests = {get("/v1/held?1"), get("/v1/refused"), get("/v1/held?2"),
                                        get("/v1/held?3"), get("/v1/held?4")};
  const auto start = std::chrono::steady_clock::now();
  auto got = fan_out(*conn, requests, {.join = Join::first_failure, .in_flight = 3});
  // The held replies would never complete, so a prompt return shows they were aborted and not
  // waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  ASSERT_EQ(got.first_failure, std::optional<std::size_t>(1));
  EXPECT_EQ(got.outcomes[1].error().kind, CloudErrorKind::refused);
  for (std::size_t i : {0u, 2u, 3u, 4u}) {
    ASSERT_FALSE(got.outcomes[i]) << i;
    EXPECT_EQ(got.outcomes[i].error(), stopped_error()) << i;
  }
  // The two past the limit never went out.
  EXPECT_EQ(server.count("GET", "/v1/held"), 2u);
  server.release_held();
}

TEST_F(FanOutTest, StoppingEndsEveryWait) {
  server.on("GET", "/v1/held", [](const Recorded&) {
    Reply r = Reply::json(200, "{}");
    r.hold = true;
    return r;
  });
  std::vector<CloudRequest> requests(4, get("/v1/held"));
  std::stop_source stop;
  std::jthread stopper([&] {
    // Stops once all four have arrived, which the default limit of eight allows, so the stop meets
    // running requests and not queued ones.
    server.wait_for_requests(4);
    stop.request_stop();
  });
  auto got = fan_out(*conn, requests, {}, stop.get_token());
  for (const auto& o : got.outcomes) {
    ASSERT_FALSE(o);
    EXPECT_EQ(o.error(), stopped_error());
  }
  // Four arrivals for four requests: an aborted GET isn't sent a second time.
  EXPECT_EQ(server.count("GET", "/v1/held"), 4u);
  server.release_held();
}

}  // namespace
}  // namespace plovern_lib::cloud
