/*
 * Exercises the Apify client over HTTP against scripted test servers, checking both the requests
 * that arrive and the results or sentences that come back. A test queues scripts under an actor's
 * path segment, and starts of that actor take them in order; fail_next makes one step answer with
 * a given failure instead. The recorded requests are then compared by position, so the order of
 * calls within a test matters. Several tests also search targets or sentences for the token, which
 * must not appear there.
 */
#include "desktop/apify/apify.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <thread>

#include "plovern/build_settings.h"
#include "testing/apify_server.h"
#include "testing/cloud_server.h"

namespace plovern_lib::apify {
namespace {

using plovern_testing::ApifyRunScript;
using plovern_testing::ApifyServer;
using plovern_testing::Reply;
using Step = ApifyServer::Step;

constexpr std::string_view token = "apify_api_S3cr3tT0ken";
constexpr std::string_view posts_actor = "harvestapi/linkedin-profile-posts";
// Spelled out instead of built with actor_segment, so the scripts don't depend on the function
// under test.
constexpr std::string_view posts_segment = "harvestapi~linkedin-profile-posts";

// The server must be declared before the client, whose initializer asks for its address.
// GoogleTest builds a fresh fixture for each test, so request 0 is the first one that very test
// sent.
struct ApifyClientTest : ::testing::Test {
  ApifyServer apify{std::string(token)};
  ApifyClient client{apify.url(), std::string(token), std::chrono::seconds(300)};

  ActorRun start(std::optional<double> limit = 0.0105) {
    auto run = start_actor_run(client, posts_actor, Json{{"targetUrls", {"https://www.linkedin.com/in/x"}}},
                               20, limit);
    // A failed EXPECT doesn't end the test, so an empty run is returned below and the test goes on
    // with it.
    EXPECT_TRUE(run) << (run ? "" : describe_apify_error(run.error()));
    return run ? *run : ActorRun{};
  }
};

TEST_F(ApifyClientTest, StartSendsTheInputWithTheTokenInTheHeaderOnly) {
  // The first status answers the start itself; those after it answer the waiting requests.
  apify.script(std::string(posts_segment), {.statuses = {"READY"}, .usage_usd = 0.0});
  const ActorRun run = start();
  EXPECT_EQ(run, (ActorRun{"run-1", "READY", "dataset-1", 0.0}));

  const auto sent = apify.requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  // The 300 comes from the client's time-out and the 20 from the helper. The whole target is
  // compared, so a change in the order of the keys or in the escaping of "." fails here.
  EXPECT_EQ(sent.target,
            "/v2/acts/harvestapi~linkedin-profile-posts/runs?timeout=300&maxItems=20"
            "&maxTotalChargeUsd=0%2E0105");
  EXPECT_EQ(sent.header("Authorization"), "Bearer " + std::string(token));
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_EQ(Json::parse(sent.body), (Json{{"targetUrls", {"https://www.linkedin.com/in/x"}}}));
  EXPECT_EQ(sent.target.find(token), std::string::npos);
}

TEST_F(ApifyClientTest, StartWithoutALimitSendsNoLimitKey) {
  start(std::nullopt);
  // No script is queued: the server answers such a start with a run of its own, which the helper
  // expects to succeed.
  EXPECT_EQ(apify.requests().at(0).target,
            "/v2/acts/harvestapi~linkedin-profile-posts/runs?timeout=300&maxItems=20");
}

TEST(ApifyActorSegment, EverySlashBecomesATilde) {
  EXPECT_EQ(actor_segment("harvestapi/linkedin-profile-posts"), "harvestapi~linkedin-profile-posts");
  EXPECT_EQ(actor_segment("a/b/c"), "a~b~c");
  // Nothing but the separator can leave a segment.
  EXPECT_EQ(actor_segment("a/../b?x"), "a~%2E%2E~b%3Fx");
}

TEST_F(ApifyClientTest, WaitingStopsAtAFinalStatus) {
  apify.script(std::string(posts_segment),
               {.statuses = {"READY", "RUNNING", "SUCCEEDED"}, .usage_usd = 0.25});
  auto done = wait_for_actor_run(client, start());
  ASSERT_TRUE(done);
  EXPECT_EQ(done->status, "SUCCEEDED");
  EXPECT_EQ(done->usage_total_usd, 0.25);
  // The start took "READY", so "RUNNING" and "SUCCEEDED" need two requests. Request 0 is the
  // start, which puts the first wait at index 1.
  EXPECT_EQ(apify.count("GET", "/v2/actor-runs/"), 2u);
  EXPECT_EQ(apify.requests().at(1).target, "/v2/actor-runs/run-1?waitForFinish=60");
}

TEST_F(ApifyClientTest, ARunFinalAtItsStartIsNotAskedAgain) {
  for (const char* status : {"SUCCEEDED", "FAILED", "TIMED-OUT", "ABORTED"}) {
    auto done = wait_for_actor_run(client, ActorRun{"r", status, "d", std::nullopt});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, status);
  }
  // The runs are built by hand, so even one request here would mean that a final status was asked
  // about again.
  EXPECT_TRUE(apify.requests().empty());
}

TEST_F(ApifyClientTest, WaitingRoundsRunOut) {
  // The counts follow seconds / 60 + 1: 300 gives 6, 180 gives 4 and 59 gives 1. The last row
  // shows that a lower-case "succeeded" isn't final and uses up all six rounds.
  const struct {
    int seconds;
    std::size_t requests;
    std::string last_status;
  } cases[] = {{300, 6, "RUNNING"}, {180, 4, "RUNNING"}, {59, 1, "RUNNING"}, {300, 6, "succeeded"}};
  for (const auto& c : cases) {
    // A server of its own per case starts the request count at zero.
    ApifyServer server{std::string(token)};
    ApifyClient timed{server.url(), std::string(token), std::chrono::seconds(c.seconds)};
    // Two statuses serve up to six waits because the last one is repeated once the list is used
    // up.
    server.script(std::string(posts_segment), {.statuses = {"READY", c.last_status}});
    auto run = start_actor_run(timed, posts_actor, Json::object(), 1, std::nullopt);
    ASSERT_TRUE(run);
    auto done = wait_for_actor_run(timed, *run);
    ASSERT_FALSE(done) << c.seconds;
    EXPECT_EQ(describe_apify_error(done.error()), "the actor run did not finish in time");
    EXPECT_EQ(server.count("GET", "/v2/actor-runs/"), c.requests) << c.seconds;
  }
  // The sixth answer being final still counts.
  apify.script(std::string(posts_segment),
               {.statuses = {"READY", "RUNNING", "RUNNING", "RUNNING", "RUNNING", "RUNNING", "FAILED"}});
  // Seven statuses are one for the start and six for the waits. The final one arrives in the last
  // round, so it is seen only by the check after the loop.
  auto done = wait_for_actor_run(client, start());
  ASSERT_TRUE(done);
  EXPECT_EQ(done->status, "FAILED");
}

TEST_F(ApifyClientTest, DatasetsComeBackInOrder) {
  apify.script(std::string(posts_segment), {.items = plovern_testing::apify_fixture("posts")});
  const ActorRun run = start();
  auto items = fetch_dataset_items(client, run.default_dataset_id);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0]["id"], "7380000000000000001");
  EXPECT_EQ((*items)[1]["repostedBy"]["name"], "Mira Kestel");
  EXPECT_EQ(apify.requests().back().target, "/v2/datasets/dataset-1/items?clean=true&format=json");

  apify.script(std::string(posts_segment), {});
  // A dataset without items is a success with an empty vector, not an error.
  auto empty = fetch_dataset_items(client, start().default_dataset_id);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST_F(ApifyClientTest, IdsFromAnswersTravelAsOneSegment) {
  apify.script(std::string(posts_segment),
               {.statuses = {"RUNNING", "SUCCEEDED"}, .run_id = "../runs/x y", .dataset_id = "ds.1~/items"});
  auto done = wait_for_actor_run(client, start());
  ASSERT_TRUE(done);
  ASSERT_TRUE(fetch_dataset_items(client, done->default_dataset_id));
  // A copy of the three requests so far: the start, one wait and the items. Its size is compared
  // at the end to show that nothing more was sent.
  const auto sent = apify.requests();
  EXPECT_EQ(sent.at(1).target, "/v2/actor-runs/%2E%2E%2Fruns%2Fx%20y?waitForFinish=60");
  // A "~" inside an id is escaped as %7E, whereas in an actor's segment it stands unescaped as the
  // separator.
  EXPECT_EQ(sent.at(2).target, "/v2/datasets/ds%2E1%7E%2Fitems/items?clean=true&format=json");

  // An id that cannot stand as a segment is never sent.
  EXPECT_FALSE(wait_for_actor_run(client, ActorRun{"..", "RUNNING", "d", std::nullopt}));
  // An empty id is refused like "..": without a segment of its own the path would name something
  // else.
  EXPECT_FALSE(fetch_dataset_items(client, ""));
  EXPECT_EQ(apify.requests().size(), sent.size());
}

// Each failing answer of each of the three requests, and the sentence the
// user gets for it. None may show the token.
TEST_F(ApifyClientTest, FailuresBecomeTheirSentences) {
  const std::string long_body(5000, 'e');
  // The token sits where a number is expected, so the reader's message quotes it and the client
  // has to cut it out.
  const std::string run_quoting_token =
      R"({"data":{"id":"r","status":"RUNNING","defaultDatasetId":"d","usageTotalUsd":")" +
      std::string(token) + R"("}})";
  const std::string not_json = "could not reach Apify: the answer is not the JSON expected (";
  // The column is counted in the body as received, before hiding: 77 characters up to and
  // including the opening quote, 21 of token and the closing quote make 99. The dataset case below
  // works out the same way, as 1 + 21 + 1 = 23.
  const std::string quoted_as_usage = "invalid type: string \"(hidden)\", expected f64 at line 1 column 99";
  // An empty sentence stands for a failure whose exact wording isn't fixed; the loop then checks
  // only that it is Unreachable and how it begins.
  const struct {
    Step step;
    Reply reply;
    std::string sentence;
  } cases[] = {
      {Step::start, Reply::json(402, R"({"error":{"type":"not-enough-usage-to-run-paid-actor"}})"),
       "the Apify account is out of credit (402)"},
      {Step::wait, Reply::json(402, long_body), "the Apify account is out of credit (402)"},
      {Step::items, Reply::json(402, "{}"), "the Apify account is out of credit (402)"},
      {Step::start, ApifyServer::refusal(401), "Apify rejected the API token (401)"},
      {Step::wait, ApifyServer::refusal(402), "the Apify account is out of credit (402)"},
      {Step::items, Reply::json(500, long_body), "Apify answered 500: " + long_body.substr(0, 200)},
      {Step::wait, Reply::text(503, "<html>down</html>"), "Apify answered 503: <html>down</html>"},
      // A peer that echoes the request it got: the token and any bearer value go.
      {Step::start,
       Reply::text(400, "bad request; headers: Authorization: Bearer " + std::string(token) + "\r\n"),
       "Apify answered 400: bad request; headers: Authorization: Bearer (hidden)\r\n"},
      {Step::items,
       Reply::json(500, R"({"echo":{"authorization":"bearer  other.Value-1=","q":")" + std::string(token) +
                            R"("}})"),
       R"x(Apify answered 500: {"echo":{"authorization":"bearer  (hidden)","q":"(hidden)"}})x"},
      {Step::start, Reply::text(201, "<html>welcome</html>"), ""},
      {Step::start, Reply::json(201, R"({"data":{"id":"r","status":"READY"}})"), ""},
      {Step::start, Reply::json(201, R"({"id":"r","status":"READY","defaultDatasetId":"d"})"), ""},
      {Step::wait, Reply::json(200, R"({"data":{"id":"r","status":"READY","defaultDatasetId":"d"}} x)"), ""},
      {Step::items, Reply::json(200, R"({"items":[]})"), ""},
      {Step::items, Reply::json(200, R"([1,2)"), ""},
      // A record of another shape whose reading quotes the token: the quote goes.
      {Step::start, Reply::json(201, run_quoting_token), not_json + quoted_as_usage + ")"},
      {Step::wait, Reply::json(200, run_quoting_token), not_json + quoted_as_usage + ")"},
      {Step::items, Reply::json(200, Json(token).dump()),
       not_json + "invalid type: string \"(hidden)\", expected a sequence at line 1 column 23)"},
  };
  for (const auto& c : cases) {
    // The script lets the steps before the failing one succeed: the start answers "RUNNING" and
    // the first wait "SUCCEEDED", so a failure set for the items is reached.
    apify.script(std::string(posts_segment), {.statuses = {"RUNNING", "SUCCEEDED"}});
    apify.fail_next(c.step, c.reply);
    std::optional<ApifyError> error;
    auto run = start_actor_run(client, posts_actor, Json::object(), 5, std::nullopt);
    // The three calls are chained so that the first failure is kept and the later steps aren't
    // tried. A name declared in an else-if condition stays in scope in the branches after it,
    // which is how the last one can use done.
    if (!run) {
      error = run.error();
    } else if (auto done = wait_for_actor_run(client, *run); !done) {
      error = done.error();
    } else if (auto items = fetch_dataset_items(client, done->default_dataset_id); !items) {
      error = items.error();
    }
    ASSERT_TRUE(error) << c.reply.body;
    const std::string sentence = describe_apify_error(*error);
    if (c.sentence.empty()) {
      EXPECT_TRUE(std::holds_alternative<ApifyError::Unreachable>(error->value)) << sentence;
      EXPECT_TRUE(sentence.starts_with("could not reach Apify: ")) << sentence;
    } else {
      EXPECT_EQ(sentence, c.sentence);
    }
    EXPECT_EQ(sentence.find(token), std::string::npos);
  }
}

// A token holding a quote and a backslash, which a peer echoing it as JSON
// writes escaped, and after "Bearer " where a bearer value would stop short:
// the failure the scrape reports shows neither form.
TEST(ApifyClient, AnEchoedTokenIsHiddenInEveryForm) {
  const std::string odd = R"(apify"S3cr3t\x)";
  ApifyServer server{odd};
  ApifyClient client{server.url(), odd, std::chrono::seconds(300)};
  server.script(std::string(posts_segment), {});
  // The body carries the token twice: raw after "Bearer ", and inside JSON, where its quote and
  // backslash each gain a backslash.
  server.fail_next(Step::start, Reply::json(400, "Bearer " + odd + " " + Json{{"token", odd}}.dump()));
  auto run = start_actor_run(client, posts_actor, Json::object(), 1, std::nullopt);
  ASSERT_FALSE(run);
  const std::string sentence = describe_apify_error(run.error());
  EXPECT_EQ(sentence, R"x(Apify answered 400: Bearer (hidden) {"token":"(hidden)"})x");
  // Looking for a piece of the token also catches one that was only partly hidden.
  EXPECT_EQ(sentence.find("S3cr3t"), std::string::npos) << sentence;
}

TEST(ApifyClient, ABodyCutShortIsARefusalWithoutTextOrAFailure) {
  // The plain server is used because its replies can be cut short. Its address lacks the version
  // root, so "/v2" is added to the client's base by hand.
  plovern_testing::CloudServer server;
  Reply refused = Reply::json(500, std::string(400, 'x'));
  refused.cut_at = 10;
  Reply accepted = Reply::json(201, R"({"data":{"id":"r","status":"READY","defaultDatasetId":"d"}})");
  accepted.cut_at = 10;
  server.once("POST", "/v2/acts/a~b/runs", refused);
  // Both replies are queued for the same path and used up in order, so the first start meets the
  // 500 and the second the 201.
  server.once("POST", "/v2/acts/a~b/runs", accepted);
  ApifyClient client{server.url() + "/v2", std::string(token), std::chrono::seconds(300)};
  auto first = start_actor_run(client, "a/b", Json::object(), 1, std::nullopt);
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), (ApifyError{ApifyError::Answered{500, ""}}));
  EXPECT_EQ(describe_apify_error(first.error()), "Apify answered 500: ");
  auto second = start_actor_run(client, "a/b", Json::object(), 1, std::nullopt);
  ASSERT_FALSE(second);
  // A 201 alone isn't enough: with its body broken off there is no run to return.
  EXPECT_TRUE(std::holds_alternative<ApifyError::Unreachable>(second.error().value));
}

TEST_F(ApifyClientTest, AStoppedRequestEndsItsWait) {
  apify.script(std::string(posts_segment), {.start_delay = std::chrono::milliseconds(5000)});
  std::stop_source stop;
  // The thread refers to stop and is declared after it, so it is joined before stop goes away. The
  // answer is held for 5 seconds and the stop comes after 100 ms, which has to be long enough for
  // the request to have gone out, or the sentence below would differ.
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.request_stop();
  });
  auto run = start_actor_run(client, posts_actor, Json::object(), 1, std::nullopt, stop.get_token());
  ASSERT_FALSE(run);
  // The start had gone out: Apify may have started the run all the same.
  EXPECT_EQ(describe_apify_error(run.error()),
            "could not reach Apify: the request was stopped after it was sent, so the server may have applied it");
}

TEST_F(ApifyClientTest, AWrongTokenIsRefused) {
  // The server was built with the fixture's token and refuses a request that brings another.
  ApifyClient stranger{apify.url(), "someone-else", std::chrono::seconds(300)};
  auto run = start_actor_run(stranger, posts_actor, Json::object(), 1, std::nullopt);
  ASSERT_FALSE(run);
  EXPECT_EQ(describe_apify_error(run.error()), "Apify rejected the API token (401)");
}

TEST_F(ApifyClientTest, UsageIsNoneWhenAbsentOrNull) {
  // The three scripts are taken in order by the three starts below: usage absent, null, then 0.0.
  // A charge of zero must stay distinct from one that isn't known.
  apify.script(std::string(posts_segment), {});
  apify.script(std::string(posts_segment), {.null_usage = true});
  apify.script(std::string(posts_segment), {.usage_usd = 0.0});
  EXPECT_EQ(start().usage_total_usd, std::nullopt);
  EXPECT_EQ(start().usage_total_usd, std::nullopt);
  EXPECT_EQ(start().usage_total_usd, 0.0);
}

TEST(ApifyClient, NoConnectionIsUnreachableWithoutTheAddress) {
  // A port nobody listens on makes the connection itself fail, so no HTTP status is involved.
  const std::string base = "http://127.0.0.1:" + std::to_string(plovern_testing::closed_port()) + "/v2";
  ApifyClient client{base, std::string(token), std::chrono::seconds(300)};
  auto run = start_actor_run(client, posts_actor, Json::object(), 1, 0.5);
  ASSERT_FALSE(run);
  ASSERT_TRUE(std::holds_alternative<ApifyError::Unreachable>(run.error().value));
  const std::string sentence = describe_apify_error(run.error());
  EXPECT_TRUE(sentence.starts_with("could not reach Apify: ")) << sentence;
  EXPECT_EQ(sentence.find("127.0.0.1"), std::string::npos) << sentence;
  EXPECT_EQ(sentence.find(token), std::string::npos) << sentence;
  // A token that would break the header line never goes out.
  ApifyClient broken{base, "tok\r\nX-Evil: 1", std::chrono::seconds(300)};
  auto refused = start_actor_run(broken, posts_actor, Json::object(), 1, std::nullopt);
  ASSERT_FALSE(refused);
  EXPECT_EQ(describe_apify_error(refused.error()).find("X-Evil"), std::string::npos);
}

TEST(ApifyErrorSentences, Table) {
  // The text up to and including "é" is 200 characters but 201 bytes; a cut after 200 bytes would
  // split that character in two.
  const std::string mixed = std::string(199, 'a') + "\xc3\xa9" + "tail";  // "é" is the 200th character
  // Rows are built directly, which also covers Ended, an error the client's own calls don't
  // produce. A refusal with an empty body keeps the colon and the space after it.
  const struct {
    ApifyError error;
    std::string sentence;
  } cases[] = {
      {{ApifyError::Unreachable{"Couldn't connect to server"}},
       "could not reach Apify: Couldn't connect to server"},
      {{ApifyError::Answered{401, "{}"}}, "Apify rejected the API token (401)"},
      {{ApifyError::Answered{402, "{}"}}, "the Apify account is out of credit (402)"},
      {{ApifyError::Answered{404, "not here"}}, "Apify answered 404: not here"},
      {{ApifyError::Answered{500, mixed}}, "Apify answered 500: " + std::string(199, 'a') + "\xc3\xa9"},
      {{ApifyError::Answered{429, ""}}, "Apify answered 429: "},
      {{ApifyError::Ended{"TIMED-OUT"}}, "the actor run ended as TIMED-OUT"},
      {{ApifyError::NotFinished{}}, "the actor run did not finish in time"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_apify_error(c.error), c.sentence);
}

TEST_F(ApifyClientTest, TasksShareOneClient) {
  // Each start is held long enough that all eight threads are under way at
  // once even on a loaded machine, where a thread can start late.
  for (int i = 0; i < 8; ++i)
    apify.script(std::string(posts_segment), {.start_delay = std::chrono::milliseconds(1500)});
  std::vector<std::jthread> tasks;
  std::atomic<int> started = 0;
  for (int i = 0; i < 8; ++i)
    tasks.emplace_back([&] {
      if (start_actor_run(client, posts_actor, Json::object(), 1, std::nullopt)) ++started;
    });
  // Destroying a jthread joins it, so clearing the vector waits for all eight. This must come
  // before started is read, and before it is destroyed, as it was declared after the threads'
  // vector and would go first.
  tasks.clear();
  EXPECT_EQ(started, 8);
  // A peak of eight shows that the starts overlapped, where a client that let one request through
  // at a time would reach only one.
  EXPECT_EQ(apify.peak_open_starts(), 8u);
  EXPECT_EQ(apify.open_starts(), 0u);
  // No items were read, so the server still counts all the runs as open.
  EXPECT_EQ(apify.open_runs(), 8u);
}

TEST_F(ApifyClientTest, ARunStaysOpenUntilItsItemsAreRead) {
  apify.script(std::string(posts_segment), {.statuses = {"RUNNING", "SUCCEEDED"}});
  apify.script(std::string(posts_segment), {.statuses = {"RUNNING", "ABORTED"}});
  auto first = start();
  auto second = start();
  EXPECT_EQ(apify.open_runs(), 2u);
  // The second run ends as "ABORTED" and is closed at once. Waiting succeeds all the same, since
  // it reports any final status as a result.
  ASSERT_TRUE(wait_for_actor_run(client, second));
  EXPECT_EQ(apify.open_runs(), 1u);
  auto done = wait_for_actor_run(client, first);
  ASSERT_TRUE(done);
  // The first run has succeeded but still counts as open until its dataset is fetched below.
  EXPECT_EQ(apify.open_runs(), 1u);
  ASSERT_TRUE(fetch_dataset_items(client, done->default_dataset_id));
  EXPECT_EQ(apify.open_runs(), 0u);
  // The peak keeps the highest count reached, so it stays at 2 after both runs have closed.
  EXPECT_EQ(apify.peak_open_runs(), 2u);
}

TEST(ApifyBaseUrl, DevelopmentBuildsTakeTheEnvironment) {
  // GTEST_SKIP returns from the test, so the environment is left untouched in a release build.
  if constexpr (!build::dev_build) GTEST_SKIP() << "a release build ignores the environment";
  ::setenv("PLOVERN_APIFY_URL", "http://127.0.0.1:9/v2/", 1);
  // The variable is set with a final slash, which must be gone from the result because request
  // paths begin with one.
  EXPECT_EQ(apify_base_url(), "http://127.0.0.1:9/v2");
  ::unsetenv("PLOVERN_APIFY_URL");
  // With the variable removed the build setting applies again, so the first answer must not have
  // been remembered.
  EXPECT_EQ(apify_base_url(), build::apify_url);
}

}  // namespace
}  // namespace plovern_lib::apify
