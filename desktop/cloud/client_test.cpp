/*
 * Exercises the cloud client from the request helpers down to the transfer, against a local test
 * server that records what it receives and a log that keeps its entries. A test sets up replies,
 * makes a call, then checks the result together with the number of requests, the log and the
 * session left behind. Replies can be delayed, cut short or held until released, which lets a test
 * act while a request is in flight. The tests on sharing run callers on threads of their own and
 * wait for the server to see a request before the next step. The session tests follow a 401 from
 * the answer through to the client and its store.
 */
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include "desktop/cloud/requests.h"
#include "desktop/cloud/test_fixture.h"
#include "desktop/tasks/pool.h"

namespace plovern_lib::cloud {
namespace {

using plovern_core::json::Json;
using plovern_testing::Reply;
using namespace std::chrono_literals;

// The fixture's org is "org 1"; its space must arrive encoded as %20, so the routes are written in
// the encoded form.
const std::string org_base = "/v1/orgs/org%201";

TEST_F(CloudTest, GetCarriesTheBearerAndLogsTheAnswerWithoutSecrets) {
  server.on("GET", org_base + "/things/a%2Fb", Reply::json(200, R"({"id":"x","n":3})"));
  // Encoding turns the slash of "a/b" into %2F, which keeps it one path segment. The query is
  // added afterwards, because encoding it too would hide its question mark.
  auto thing = get_org_json<Thing>(session(), "/things/" + encode_path_segment("a/b") + "?q=1");
  ASSERT_TRUE(thing) << thing.error();
  EXPECT_EQ(*thing, (Thing{"x", 3}));
  const auto rec = requests();
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0].target, org_base + "/things/a%2Fb?q=1");
  EXPECT_EQ(rec[0].header("Authorization"), std::string("Bearer ") + test_token);
  const auto answered = log.of("api-answered");
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0].level, LogLevel::info);
  EXPECT_EQ(answered[0].message, "GET " + org_base + "/things/a%2Fb?q=1 200");
  std::vector<std::string> keys;
  for (const auto& [k, v] : answered[0].context.items()) keys.push_back(k);
  // The list is compared in order, so adding, dropping or moving a context field fails here.
  EXPECT_EQ(keys, (std::vector<std::string>{"method", "path", "ms", "status", "bytes"}));
  // The body {"id":"x","n":3} is 16 characters long, and bytes counts the body alone, without
  // headers.
  EXPECT_EQ(answered[0].context["bytes"], 16);
  EXPECT_EQ(answered[0].context["status"], 200);
  EXPECT_EQ(log.text().find(test_token), std::string::npos);
  EXPECT_EQ(log.text().find("Bearer"), std::string::npos);
}

TEST_F(CloudTest, AFailedGetIsRepeatedOnceAndAPostNever) {
  // The single 503 is used up by the first attempt and the lasting 200 answers the second, so the
  // caller sees success while the log holds one failure and one answer.
  server.once("GET", org_base + "/t", Reply::json(503, "oops"));
  server.on("GET", org_base + "/t", Reply::json(200, R"({"id":"ok"})"));
  auto got = get_org_json<Thing>(session(), "/t");
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(server.count("GET", org_base + "/t"), 2u);
  ASSERT_EQ(log.of("api-failed").size(), 1u);
  EXPECT_EQ(log.of("api-failed")[0].context["refused"], "unavailable");
  EXPECT_EQ(log.of("api-answered").size(), 1u);

  server.on("POST", org_base + "/t", Reply::json(503, "oops"));
  auto posted = post_org_json<Thing>(session(), "/t", Json::object());
  ASSERT_FALSE(posted);
  EXPECT_EQ(posted.error(), "Plovern's server failed (503). Try again.");
  // A POST may already have been applied when it fails, so sending it again could do the work
  // twice; the count must stay at one.
  EXPECT_EQ(server.count("POST", org_base + "/t"), 1u);
}

TEST_F(CloudTest, NotFoundIsNotRepeatedButABare404Is) {
  // Both answers are 404, but the first carries a refusal the client can read and the second is a
  // plain HTML page. The first means the thing does not exist; the second is treated as a failing
  // server and is worth another try.
  server.on("GET", org_base + "/gone", Reply::refusal(404, "no such thing"));
  server.on("GET", org_base + "/html", Reply::text(404, "<html>404</html>"));
  auto gone = get_org_json_or_none<Thing>(session(), "/gone");
  ASSERT_TRUE(gone);
  // The outer result succeeded and the inner optional is empty: absence is a value here, not an
  // error.
  EXPECT_FALSE(*gone);
  EXPECT_EQ(server.count("GET", org_base + "/gone"), 1u);
  ASSERT_EQ(log.of("api-failed").size(), 1u);
  EXPECT_EQ(log.of("api-failed")[0].level, LogLevel::warn);
  EXPECT_EQ(log.of("api-failed")[0].context["refused"], "not-found");

  auto html = get_org_json_or_none<Thing>(session(), "/html");
  ASSERT_FALSE(html);
  EXPECT_EQ(html.error(), "Plovern's server failed (404). Try again.");
  EXPECT_EQ(server.count("GET", org_base + "/html"), 2u);
}

TEST_F(CloudTest, ServerDownTwiceGivesOneUnreachableWithoutTheAddress) {
  // Nothing listens on this port, so the connection is refused at once and the test needs no
  // time-out. The connection shares the fixture's log hook, which is why its failures can be
  // counted below.
  CloudConnection down("http://127.0.0.1:" + std::to_string(plovern_testing::closed_port()), log.hook());
  auto got = decode_cloud_json<Thing>(down, Method::get, "/v1/me", std::nullopt, std::string(test_token));
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind, CloudErrorKind::unreachable);
  EXPECT_TRUE(got.error().text.starts_with("Plovern couldn't reach its server, check your connection: "))
      << got.error().text;
  EXPECT_EQ(got.error().text.find("127.0.0.1"), std::string::npos) << got.error().text;
  // curl's sentence is said once, not again after its detail.
  const std::string_view said = "Couldn't connect to server";
  // Finds the sentence once, then searches again from one character further on; a second hit would
  // mean the text was repeated.
  const auto first = got.error().text.find(said);
  EXPECT_NE(first, std::string::npos) << got.error().text;
  EXPECT_EQ(got.error().text.find(said, first + 1), std::string::npos) << got.error().text;
  const auto failed = log.of("api-failed");
  // One entry for the first attempt and one for its repeat, though the caller gets a single error.
  ASSERT_EQ(failed.size(), 2u);
  for (const auto& l : failed) {
    EXPECT_EQ(l.level, LogLevel::error);
    EXPECT_EQ(l.context["refused"], "unreachable");
    EXPECT_EQ(l.message.find("127.0.0.1"), std::string::npos);
  }
  std::vector<std::string> keys;
  for (const auto& [k, v] : failed[0].context.items()) keys.push_back(k);
  // No answer arrived, so there is no status or bytes field, unlike the context of an answered
  // request.
  EXPECT_EQ(keys, (std::vector<std::string>{"method", "path", "ms", "refused"}));
}

TEST_F(CloudTest, AnswersThatDoNotFitTheirRecord) {
  // The body lacks id, which the record requires; n may be left out and then reads as 0, as the
  // later cases show.
  server.on("GET", org_base + "/bad", Reply::json(200, R"({"n":1})"));
  server.on("GET", org_base + "/html", Reply::text(200, "<html>hi</html>"));
  server.on("GET", org_base + "/spaces", Reply::json(200, "{\"id\":\"s\"}  \n\t"));
  server.on("GET", org_base + "/accepted", Reply::json(202, R"({"id":"a"})"));
  server.on("POST", org_base + "/empty", Reply::json(204, ""));

  auto bad = get_org_json<Thing>(session(), "/bad");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(server.count("GET", org_base + "/bad"), 1u);  // a wrong shape is not repeated
  // The exchange itself worked and is logged as answered; the failure to read the body is a second
  // entry after it.
  const auto all = log.all();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].event, "api-answered");
  EXPECT_EQ(all[1].event, "api-failed");
  EXPECT_EQ(all[1].level, LogLevel::error);
  EXPECT_EQ(all[1].context["refused"], "unavailable");

  EXPECT_EQ(get_org_json<Thing>(session(), "/html").error(),
            "the server answered 200 OK in an unexpected shape");
  // Blanks, line breaks and tabs after the JSON value are accepted, and so is a 202 in the next
  // case.
  EXPECT_EQ(get_org_json<Thing>(session(), "/spaces"), (Thing{"s", 0}));
  EXPECT_EQ(get_org_json<Thing>(session(), "/accepted"), (Thing{"a", 0}));
  // The same 204 is an error for the helper that must return a record and an empty optional for
  // the one that allows no content.
  EXPECT_EQ(post_org_json<Thing>(session(), "/empty", Json::object()).error(),
            "the server answered 204 No Content in an unexpected shape");
  auto none = post_org_json_or_no_content<Thing>(session(), "/empty", Json::object());
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

TEST_F(CloudTest, ABodyCutShortIsServerFailedAndRepeatedForAGet) {
  Reply cut = Reply::json(200, R"({"id":"long-long-long"})");
  // The body stops after five characters, so the status is a good 200 but the answer is
  // incomplete. That counts as a server failure, and a GET is tried once more.
  cut.cut_at = 5;
  server.on("GET", org_base + "/cut", cut);
  auto got = get_org_json<Thing>(session(), "/cut");
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().starts_with("the server's answer was cut short (")) << got.error();
  EXPECT_EQ(got.error().find("127.0.0.1"), std::string::npos);
  EXPECT_EQ(server.count("GET", org_base + "/cut"), 2u);
}

TEST_F(CloudTest, TimeOutsBeforeAndAfterTheHeaders) {
  Reply slow = Reply::json(200, R"({"id":"x"})");
  slow.delay = 2s;
  server.on("GET", "/slow", slow);
  Reply stall = Reply::json(200, R"({"id":"stalling"})");
  // Three characters of the body arrive and then nothing more, with the connection left open, so
  // the time-out strikes after the headers instead of before them.
  stall.cut_at = 3;
  stall.stall = true;
  server.on("GET", "/stall", stall);

  CloudRequest request{std::nullopt, 300ms, Method::post, "/slow", std::nullopt};
  request.method = Method::get;
  auto before = send_cloud_request(*conn, request);
  ASSERT_FALSE(before);
  // The same 300 ms limit gives two kinds of error: with no headers the server counts as
  // unreachable, but once an answer has begun it is a server failure.
  EXPECT_EQ(before.error().kind, CloudErrorKind::unreachable);
  request.path = "/stall";
  auto after = send_cloud_request(*conn, request);
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error().kind, CloudErrorKind::server_failed);
  EXPECT_TRUE(after.error().text.starts_with("the server's answer was cut short (")) << after.error().text;
}

TEST_F(CloudTest, TheJsonTimeOutIsASetting) {
  HttpSettings quick;
  // The limit of 200 ms is well below the reply's delay of one second, so both attempts time out.
  quick.json_timeout = 200ms;
  CloudConnection conn2(server.url(), log.hook(), quick);
  Reply slow = Reply::json(200, R"({"id":"x"})");
  slow.delay = 1s;
  server.on("GET", "/slow", slow);
  auto got = decode_cloud_json<Thing>(conn2, Method::get, "/slow", std::nullopt, std::nullopt);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind, CloudErrorKind::unreachable);
  EXPECT_EQ(server.count("GET", "/slow"), 2u);  // a failed GET, once more
}

TEST_F(CloudTest, StoppingAPostAbortsItsTransfer) {
  Reply held = Reply::json(200, "{}");
  held.hold = true;
  server.on("POST", "/held", held);
  // Declared before the future on purpose: the destructor of a std::async future waits for its
  // task, so what the task uses must outlive it.
  std::stop_source stop;
  auto done = std::async(std::launch::async, [&] {
    CloudRequest request{Json::object(), 20s, Method::post, "/held", std::nullopt};
    return send_shared_request(*conn, request, stop.get_token());
  });
  // Stopping before the request has arrived would test a different case, in which nothing was
  // sent.
  ASSERT_TRUE(server.wait_for_requests(1));
  stop.request_stop();
  ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
  // The server had it whole: the stop says it may have been applied.
  EXPECT_EQ(done.get().error(), stopped_error(Sent::some));
  server.release_held();
}

// A stop heard only once the whole answer is in (the wait for an answer is
// not woken by a stop) lets the answer through: aborting it there threw away
// a complete answer, and libcurl lost the decoders of a compressed one.
TEST_F(CloudTest, AStopHeardOnceTheWholeAnswerIsInKeepsTheAnswer) {
  const std::string body = R"({"id":")" + std::string(2000, 'x') + R"("})";
  // Points at the stop source of the current attempt. The handler runs on a server thread, hence
  // the mutex around both the write and the read.
  std::stop_source* stopping = nullptr;
  std::mutex mutex;  // guards stopping
  server.on("GET", "/answered", [&](const plovern_testing::Recorded&) {
    // The client is waiting for the answer by now; the stop comes before it.
    std::this_thread::sleep_for(300ms);
    std::lock_guard lock(mutex);
    // The stop is requested before the reply is returned, so it is already set when the answer
    // reaches the client.
    stopping->request_stop();
    return Reply::json(200, body);
  });
  // A client held up past the pause hears the stop before any answer and is
  // rightly stopped; one of a few tries is enough.
  bool kept = false;
  for (int attempt = 0; attempt < 5 && !kept; ++attempt) {
    std::stop_source stop;
    {
      std::lock_guard lock(mutex);
      stopping = &stop;
    }
    CloudRequest request{std::nullopt, 20s, Method::get, "/answered", std::nullopt};
    auto got = send_cloud_request(*conn, request, stop.get_token());
    ASSERT_TRUE(stop.stop_requested());
    if (got) {
      EXPECT_EQ(got->body, body);
      kept = true;
    } else {
      // An attempt that ends without an answer must have ended because of the stop; another error
      // would be a real failure and is not excused by the retries.
      EXPECT_EQ(got.error(), stopped_error());
    }
  }
  // At least one of the five tries must have kept its answer, or the behaviour under test was
  // never seen.
  EXPECT_TRUE(kept);
  // The stand-in compresses what a client that says so takes compressed.
  EXPECT_NE(server.requests().back().header("accept-encoding").value_or("").find("br"), std::string::npos);
}

// In-flight sharing.

class SharingTest : public CloudTest {
 protected:
  // Starts a shared GET on its own thread. Path, token and stop are captured by value because the
  // task can outlive this call's arguments.
  std::future<Outcome> get(std::string path, std::optional<std::string> token, std::stop_token stop = {}) {
    return std::async(std::launch::async, [this, path, token, stop] {
      CloudRequest request{std::nullopt, 20s, Method::get, path, token};
      return send_shared_request(*conn, request, stop);
    });
  }
};

TEST_F(SharingTest, TwoIdenticalGetsShareOneExchange) {
  Reply held = Reply::json(200, R"({"id":"shared"})");
  held.hold = true;
  server.on("GET", "/s", held);
  auto a = get("/s", "t1");
  // The first request must be at the server, and held there, before the second caller starts;
  // otherwise there may be nothing to join.
  ASSERT_TRUE(server.wait_for_requests(1));
  auto b = get("/s", "t1");
  // A caller that joins sends nothing the server could count, so a pause stands in for a signal
  // that it has joined.
  std::this_thread::sleep_for(100ms);
  server.release_held();
  const auto ra = a.get();
  const auto rb = b.get();
  ASSERT_TRUE(ra);
  EXPECT_EQ(ra, rb);
  EXPECT_EQ(server.count("GET", "/s"), 1u);
  EXPECT_EQ(log.of("api-answered").size(), 1u);
}

// Five GETs differ in token or query, and two equal POSTs are sent beside them. None may be
// joined: a token's answer belongs to that token, and each POST asks for its own change. Together
// that makes the seven requests waited for.
TEST_F(SharingTest, DifferentTokensQueriesOrMethodsAreNotShared) {
  Reply held = Reply::json(200, R"({"id":"x"})");
  held.hold = true;
  server.on("GET", "/s", held);
  server.on("POST", "/s", held);
  std::vector<std::future<Outcome>> all;
  all.push_back(get("/s", "t1"));
  all.push_back(get("/s", "t2"));
  // Having no token is a case of its own and must not match a request that carries one.
  all.push_back(get("/s", std::nullopt));
  all.push_back(get("/s?a=1", "t1"));
  all.push_back(get("/s?a=2", "t1"));
  for (int i = 0; i < 2; ++i)
    all.push_back(std::async(std::launch::async, [this] {
      CloudRequest request{Json::object(), 20s, Method::post, "/s", std::string("t1")};
      return send_shared_request(*conn, request);
    }));
  ASSERT_TRUE(server.wait_for_requests(7));
  server.release_held();
  for (auto& f : all) EXPECT_TRUE(f.get());
  EXPECT_EQ(requests().size(), 7u);
}

TEST_F(SharingTest, TheFirstCallerGivingUpDoesNotCancelTheOthers) {
  Reply held = Reply::json(200, R"({"id":"x"})");
  held.hold = true;
  server.on("GET", "/s", held);
  // One source stops the caller that began the exchange, the other a caller that joined it; the
  // remaining caller has no stop and must still get the answer.
  std::stop_source first_stop, waiter_stop;
  auto first = get("/s", "t", first_stop.get_token());
  ASSERT_TRUE(server.wait_for_requests(1));
  auto second = get("/s", "t");
  auto gives_up = get("/s", "t", waiter_stop.get_token());
  std::this_thread::sleep_for(100ms);
  first_stop.request_stop();
  waiter_stop.request_stop();
  // Both are collected while the reply is still held, so it is the stop that ended them and not
  // the answer.
  EXPECT_EQ(first.get().error(), stopped_error());
  EXPECT_EQ(gives_up.get().error(), stopped_error());
  server.release_held();
  const auto r = second.get();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, R"({"id":"x"})");
  // Still one request: the exchange went on for the remaining caller and was not started afresh
  // when its first caller left.
  EXPECT_EQ(server.count("GET", "/s"), 1u);
}

TEST_F(SharingTest, ASharedFailureReachesEveryWaiterAndIsLoggedOnce) {
  Reply down = Reply::json(503, "");
  // The delay keeps the first attempt open long enough for the second caller to join it.
  down.delay = 150ms;
  server.on("GET", "/s", down);
  auto a = get("/s", "t");
  ASSERT_TRUE(server.wait_for_requests(1));
  auto b = get("/s", "t");
  const auto ra = a.get();
  const auto rb = b.get();
  ASSERT_FALSE(ra);
  EXPECT_EQ(ra, rb);
  // Two callers with a repeat each would have made four requests; sharing covers the repeat as
  // well as the first attempt.
  EXPECT_EQ(server.count("GET", "/s"), 2u);  // the first attempt and its repeat
  EXPECT_EQ(log.of("api-failed").size(), 2u);
}

// At quit every transfer stops: a shared GET, and one sent once the pool
// has shut down (run then on its caller's thread), whatever its caller's stop.
TEST_F(SharingTest, StoppingTransfersEndsEveryGetWhateverItsCallersStop) {
  Reply held = Reply::json(200, "{}");
  held.hold = true;
  server.on("GET", "/s", held);
  server.on("GET", "/late", held);
  auto shared = get("/s", "t");
  tasks::Pool closing(2);
  std::promise<Outcome> late;
  auto late_answer = late.get_future();
  closing.submit([&](std::stop_token) {
    while (closing.submit([](std::stop_token) {})) std::this_thread::sleep_for(1ms);
    late.set_value(send_shared_request(*conn, CloudRequest{std::nullopt, 20s, Method::get, "/late", "t"}));
  });
  // Shutdown runs on its own thread, because the task inside the pool stays busy until the
  // transfers are stopped and the test has to go on meanwhile.
  std::thread shutting([&] { closing.shutdown(); });
  // A fatal check here would return with the thread still joinable, which ends the program, so the
  // fatal one waits until after the join.
  EXPECT_TRUE(server.wait_for_requests(2));
  conn->stop_transfers();
  // Well before their own 20 s limit.
  const bool ended = shared.wait_for(10s) == std::future_status::ready &&
                     late_answer.wait_for(10s) == std::future_status::ready;
  // Released before the join, so that a transfer that did not stop can still finish and the join
  // does not wait on it.
  server.release_held();
  shutting.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(shared.get().error(), stopped_error());
  EXPECT_EQ(late_answer.get().error(), stopped_error());
}

// Sharing lasts as long as the exchange and is not a cache: the first get() returns before the
// second request starts, so the server is asked twice.
TEST_F(SharingTest, AGetAfterTheAnswerIsANewExchange) {
  server.on("GET", "/s", Reply::json(200, "{}"));
  EXPECT_TRUE(get("/s", "t").get());
  EXPECT_TRUE(get("/s", "t").get());
  EXPECT_EQ(server.count("GET", "/s"), 2u);
}

// The session.

TEST_F(CloudTest, SessionCopies) {
  store->keep(std::nullopt);
  // This client has an empty store of its own, so it starts signed out whatever the fixture's
  // client holds.
  auto none = std::make_shared<CloudClient>(conn, "d", std::make_unique<MemorySessionStore>());
  EXPECT_EQ(require_org_session(none).error(), "You're signed out. Sign in again.");
  EXPECT_EQ(require_token(*none).error(), "You're signed out. Sign in again.");
  EXPECT_FALSE(none->signed_in()->load());
  none->start_session(Saved{"t", std::nullopt});
  EXPECT_TRUE(none->signed_in()->load());
  EXPECT_EQ(require_token(*none), "t");
  // A session without an org is enough for calls that need a token but not for calls on an org.
  EXPECT_EQ(require_org_session(none).error(), "Choose the org you work in first.");
  // The fixture's client read its session when it was built, so emptying the store afterwards
  // leaves it signed in.
  EXPECT_TRUE(client->signed_in()->load());
  EXPECT_EQ(session().org, "org 1");
  EXPECT_EQ(session().token, test_token);
}

TEST_F(CloudTest, A401ForgetsTheSessionItWasSentWith) {
  server.on("GET", org_base + "/t", Reply::refusal(401, "Your session ended."));
  auto got = get_org_json<Thing>(session(), "/t");
  // The server's own sentence reaches the caller; a 401 with an empty body gives the general
  // signed-out sentence instead, as the next test shows.
  EXPECT_EQ(got.error(), "Your session ended.");
  EXPECT_FALSE(client->session());
  EXPECT_FALSE(client->signed_in()->load());
  // Memory, flag and store are checked one by one because they are cleared in separate steps.
  EXPECT_FALSE(store->kept());
  EXPECT_EQ(server.count("GET", org_base + "/t"), 1u);  // SignedOut is not repeated
  EXPECT_EQ(log.of("api-failed")[0].level, LogLevel::info);
}

TEST_F(CloudTest, ALate401FromAnOldTokenKeepsTheNewSession) {
  Reply late = Reply::json(401, "");
  late.hold = true;
  server.on("GET", org_base + "/t", late);
  // A copy taken before the new sign-in, so the request carries the old token while the client
  // moves on to another.
  auto old = session();
  auto pending = std::async(std::launch::async, [old] { return get_org_json<Thing>(old, "/t"); });
  ASSERT_TRUE(server.wait_for_requests(1));
  client->start_session(Saved{"new-token", "org 1"});
  // start_session does not write to the store, so the test puts the new session there itself;
  // otherwise the last check could not tell whether the store was left alone.
  store->keep(Saved{"new-token", "org 1"});
  server.release_held();
  EXPECT_EQ(pending.get().error(), "You're signed out. Sign in again.");
  EXPECT_EQ(client->session(), (Saved{"new-token", "org 1"}));
  EXPECT_TRUE(client->signed_in()->load());
  EXPECT_TRUE(store->kept());
}

TEST_F(CloudTest, AStoreThatCannotForgetAnswersItsOwnText) {
  server.on("GET", org_base + "/t", Reply::json(401, ""));
  store->fail_with("the session file /x/session.json failed: Permission denied");
  auto got = get_org_json<Thing>(session(), "/t");
  // The store's failure replaces the 401's sentence, yet the session is gone from memory, because
  // memory and flag are cleared before the store is asked.
  EXPECT_EQ(got.error(), "the session file /x/session.json failed: Permission denied");
  EXPECT_FALSE(client->session());
  EXPECT_FALSE(client->signed_in()->load());
}

TEST_F(CloudTest, OtherFailuresKeepTheSession) {
  server.on("GET", org_base + "/t", Reply::refusal(404, "no such t"));
  // Passes the raw outcome through the forgetting step by hand. Even with the matching token, an
  // error of another kind is reduced to its text and the session stays.
  auto got = forget_session_if_signed_out(*client, test_token,
                                          request_org_json<Thing>(session(), Method::get, "/t"));
  EXPECT_EQ(got.error(), "no such t");
  EXPECT_TRUE(client->session());
  EXPECT_TRUE(store->kept());
}

// The helpers' outcomes.

TEST_F(CloudTest, HelpersTable) {
  server.on("DELETE", org_base + "/refs/gone", Reply::refusal(404, "no such ref"));
  server.on("DELETE", org_base + "/refs/there", Reply::json(204, ""));
  server.on("DELETE", org_base + "/refs/html", Reply::text(404, "<p>"));
  server.on("POST", org_base + "/runs/r%2F1/finish", Reply::refusal(409, "already finished"));
  server.on("POST", org_base + "/runs/r2/finish", Reply::json(200, R"({"id":"r2"})"));
  server.on("PUT", org_base + "/things/x", Reply::refusal(404, "gone"));
  server.on("POST", org_base + "/notes", Reply::json(200, "anything at all"));

  // A refused 404 gives false, meaning there was nothing to delete, and a 204 gives true. The HTML
  // 404 says nothing certain about the ref, so it stays an error.
  EXPECT_EQ(delete_org_path(session(), "/refs/gone"), false);
  EXPECT_EQ(delete_org_path(session(), "/refs/there"), true);
  EXPECT_EQ(delete_org_path(session(), "/refs/html").error(), "Plovern's server failed (404). Try again.");

  auto conflict = post_org_json_or_conflict<Thing>(
      session(), "/runs/" + encode_path_segment("r/1") + "/finish", Json::object());
  ASSERT_TRUE(conflict);
  // A 409 is an expected outcome here: it comes back as a Conflict value inside a successful
  // result, with the server's text.
  EXPECT_EQ(std::get<Conflict>(*conflict).text, "already finished");
  EXPECT_TRUE(client->session());
  auto finished = finish_run<Thing>(session(), "r2");
  ASSERT_TRUE(finished);
  EXPECT_EQ(std::get<Thing>(*finished).id, "r2");
  // Index 1 is the Conflict alternative. The plain id "r/1" is passed, and the target checked
  // below shows that finish_run encodes it itself.
  EXPECT_EQ(finish_run<Thing>(session(), "r/1").value().index(), 1u);
  EXPECT_EQ(requests().back().target, org_base + "/runs/r%2F1/finish");
  EXPECT_EQ(requests().back().body, "{}");

  auto none = put_org_json_or_none<Thing>(session(), "/things/x", Json{{"a", 1}});
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  Json body = Json::object();
  body["z"] = 1;
  body["a"] = "two words";
  // The reply to this request is not JSON, which does no harm because the body of a success is
  // dropped unread.
  EXPECT_TRUE(send_org_request(session(), Method::post, "/notes", body));
  // The keys go out in the order they were added, z before a, and are not sorted.
  EXPECT_EQ(requests().back().body, R"({"z":1,"a":"two words"})");
  EXPECT_EQ(requests().back().header("Content-Type"), "application/json");
}

TEST_F(CloudTest, AnswersWithoutBodyOutsideTheSuccesses) {
  server.on("POST", org_base + "/moved", Reply::json(302, ""));
  server.on("POST", org_base + "/moved-said", Reply::refusal(302, "Use the new address."));
  // The redirect is not followed. With an empty body the status is put into the general sentence,
  // while a refusal's own text is passed on in the next case.
  EXPECT_EQ(send_org_request(session(), Method::post, "/moved").error(),
            "Plovern's server failed (302). Try again.");
  EXPECT_EQ(send_org_request(session(), Method::post, "/moved-said").error(), "Use the new address.");
  // Logged once, as the answer it was.
  EXPECT_EQ(log.of("api-answered").size(), 2u);
  EXPECT_TRUE(log.of("api-failed").empty());
}

TEST_F(CloudTest, MillisecondsComeFromTheInjectedClock) {
  server.on("GET", org_base + "/odd", Reply::json(200, "[]"));
  auto t = Clock::time_point{} + std::chrono::hours(1);
  conn->set_clock([&] {
    // Each reading moves the clock on by 7 ms, so a time in the log shows how many readings lie
    // between start and end.
    t += std::chrono::milliseconds(7);
    return t;
  });
  EXPECT_FALSE(get_org_json<Thing>(session(), "/odd"));
  const auto all = log.all();
  ASSERT_EQ(all.size(), 2u);
  // decode's start, the attempt's start, its log; then the shape failure's log.
  EXPECT_EQ(all[0].context["ms"], 7);
  // The call's start is the first reading and the shape failure's log the fourth, so 28 - 7 = 21.
  // The attempt runs from the second to the third, which gives the 7 above.
  EXPECT_EQ(all[1].context["ms"], 21);
  conn->set_clock([&] {
    t -= std::chrono::milliseconds(7);
    return t;
  });
  EXPECT_FALSE(get_org_json<Thing>(session(), "/odd"));
  // With the clock running backwards the difference is negative, and it is logged as 0. Index 2 is
  // the first entry of this second call.
  EXPECT_EQ(log.all()[2].context["ms"], 0);
}

// The helper that turns a 409 into a value must still treat a 401 as the end of the session.
TEST_F(CloudTest, ConflictHelperForgetsOnA401) {
  server.on("POST", org_base + "/runs/r/finish", Reply::json(401, ""));
  EXPECT_EQ(finish_run<Thing>(session(), "r").error(), "You're signed out. Sign in again.");
  EXPECT_FALSE(client->session());
}

TEST_F(CloudTest, ATokenThatCouldEndAHeaderNeverGoesOut) {
  // A carriage return and line feed end a header line in HTTP, so this token sent as it stands
  // would add a header of its own. The call has to fail before anything is sent.
  client->start_session(Saved{"t\r\nX-Evil: 1", "org 1"});
  EXPECT_FALSE(get_org_json<Thing>(session(), "/t"));
  EXPECT_FALSE(get_org_json<Thing>(session(), "/t u"));
  EXPECT_EQ(requests().size(), 0u);
}

TEST_F(CloudTest, UnusableIdsNeverReachTheServer) {
  EXPECT_EQ(finish_run<Thing>(session(), "").error(), "there is no such run");
  // As a path segment ".." can be resolved away, turning /runs/../finish into /finish, and an
  // empty id would leave /runs//finish. Both are refused before a request is made.
  EXPECT_EQ(finish_run<Thing>(session(), "..").error(), "there is no such run");
  EXPECT_EQ(requests().size(), 0u);
}

}  // namespace
}  // namespace plovern_lib::cloud
