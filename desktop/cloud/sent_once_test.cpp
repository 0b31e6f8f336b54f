// Nothing but a GET goes out twice, whoever would send it again: the client
// itself, or libcurl, which resends a request whose reused connection ended
// before any byte of an answer. A request other than a GET that went out and
// got no answer says so, since the server may have applied it. Tried against
// a real server that reads each request whole and then closes on it.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "desktop/apify/apify.h"
#include "desktop/cloud/connection.h"
#include "desktop/cloud/http.h"
#include "desktop/tasks/keyed_gate.h"
#include "testing/closing_front.h"
#include "testing/cloud_server.h"
#include "testing/log_lines.h"

namespace plovern_lib::cloud {
namespace {

using plovern_core::json::Json;
using plovern_testing::ClosingFront;
using namespace std::chrono_literals;

const std::string went_out(went_out_sentence);

// A client that takes a kept connection for a save however long it has
// been idle, so that a machine's pause between two calls never makes the
// second take a fresh one.
HttpSettings reusing() {
  HttpSettings settings;
  settings.save_reuse_within = std::chrono::hours(1);
  return settings;
}

ClosingFront::Settings answering(std::size_t first_answered) {
  ClosingFront::Settings settings;
  settings.answered_per_connection = first_answered;
  return settings;
}

// One save as the HTTP client sends it: a JSON body, a body in pieces with
// progress (an upload), or none.
struct SaveShape {
  const char* name;
  const char* method;
  enum { json, pieces, empty } body;
};

HttpRequest request_of(const ClosingFront& front, const SaveShape& shape, std::optional<UploadPieces>& pieces) {
  HttpRequest request;
  request.method = shape.method;
  request.url = front.url() + "/save";
  if (shape.body == SaveShape::json) request.body = R"({"title":"an idea"})";
  if (shape.body == SaveShape::pieces) {
    pieces = UploadPieces{std::string(3 * UploadPieces::piece_size + 5, 'z'), [](std::uint64_t) {}};
    request.pieces = &*pieces;
  }
  return request;
}

const SaveShape shapes[] = {
    {"a JSON POST", "POST", SaveShape::json},
    {"a JSON PUT", "PUT", SaveShape::json},
    {"an upload with progress", "POST", SaveShape::pieces},
    {"a DELETE without a body", "DELETE", SaveShape::empty},
};

// The reused connection ends after the save was read whole: libcurl would
// send it again on a fresh one, where the server answers it.
TEST(SentOnce, ASaveWhoseReusedConnectionEndsGoesOutOnceAndSaysItWentOut) {
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    ClosingFront front(answering(1));
    HttpClient http(reusing());
    HttpRequest first;
    first.url = front.url() + "/first";
    ASSERT_TRUE(http.perform(first)) << "the first call keeps the connection";
    std::optional<UploadPieces> pieces;
    const auto outcome = http.perform(request_of(front, shape, pieces));
    EXPECT_EQ(front.count(shape.method, "/save"), 1u);
    ASSERT_FALSE(outcome) << "answered " << outcome->status;
    EXPECT_EQ(outcome.error().text, went_out);
    EXPECT_EQ(outcome.error().sent, Sent::some);
    EXPECT_FALSE(outcome.error().stopped);
  }
}

// On a fresh connection libcurl sends nothing again, but the failure still
// says the save went out rather than that the server could not be reached;
// so does a save the server holds past its limit.
TEST(SentOnce, ASaveWithNoAnswerOnAFreshConnectionOrPastItsLimitSaysItWentOut) {
  struct Case {
    const char* name;
    std::chrono::milliseconds close_after;
    std::chrono::milliseconds limit;
  };
  for (const auto& c : {Case{"closed at once", 0ms, 20s}, Case{"held past its limit", 60s, 3s}}) {
    for (const auto& shape : shapes) {
      SCOPED_TRACE(std::string(c.name) + ", " + shape.name);
      auto settings = answering(0);
      settings.close_after = c.close_after;
      ClosingFront front(settings);
      HttpClient http;
      std::optional<UploadPieces> pieces;
      auto request = request_of(front, shape, pieces);
      request.timeout = c.limit;
      const auto outcome = http.perform(request);
      ASSERT_FALSE(outcome);
      EXPECT_EQ(outcome.error().text, went_out);
      ASSERT_TRUE(front.wait_for_arrivals(1));
      EXPECT_EQ(front.count(shape.method, "/save"), 1u);
    }
  }
}

// A GET may go out again: libcurl's own resend on a fresh connection answers
// it, and nothing is told of a save.
TEST(SentOnce, AGetWhoseReusedConnectionEndsIsSentAgainAndAnswered) {
  ClosingFront front(answering(1));
  HttpClient http(reusing());
  HttpRequest get;
  get.url = front.url() + "/read";
  ASSERT_TRUE(http.perform(get));
  const auto again = http.perform(get);
  ASSERT_TRUE(again) << again.error().text;
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(front.count("GET", "/read"), 3u);
}

// A kept connection idle long enough that the server may be closing it is
// not used for a save, which could then neither be answered nor sent again:
// the save takes a fresh one and is answered there.
TEST(SentOnce, ASaveAfterAnIdlePauseTakesAFreshConnection) {
  ClosingFront front(answering(1));
  HttpClient http;
  HttpRequest first;
  first.url = front.url() + "/first";
  ASSERT_TRUE(http.perform(first));
  std::this_thread::sleep_for(2500ms);
  std::optional<UploadPieces> pieces;
  const auto saved = http.perform(request_of(front, shapes[0], pieces));
  ASSERT_TRUE(saved) << saved.error().text;
  const auto arrivals = front.arrivals();
  ASSERT_EQ(arrivals.size(), 2u);
  EXPECT_NE(arrivals[1].connection, arrivals[0].connection);
}

// A server that could not be reached at all is still told as such.
TEST(SentOnce, ASaveThatNeverWentOutIsNotToldAsSent) {
  HttpClient http;
  HttpRequest save;
  save.method = "POST";
  save.url = "http://127.0.0.1:" + std::to_string(plovern_testing::closed_port()) + "/save";
  save.body = "{}";
  const auto outcome = http.perform(save);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().sent, Sent::none);
  EXPECT_NE(outcome.error().text, went_out);
}

// Through the cloud client's road: the save's answer and its line tell the
// cause under the sentence for no answer; a GET is still read once more.
TEST(SentOnce, TheCloudRoadTellsASaveThatWentOutAndRepeatsAGet) {
  ClosingFront front(answering(0));
  plovern_testing::LogLines log;
  CloudConnection conn(front.url(), log.hook());
  const CloudRequest save{Json{{"title", "an idea"}}, json_timeout, Method::post, "/ideas", "tok-session"};
  const auto saved = send_cloud_request(conn, save);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), CloudError::unreachable(went_out));
  EXPECT_EQ(front.count("POST", "/ideas"), 1u);
  auto lines = log.all();
  ASSERT_EQ(lines.size(), 1u) << log.text();
  EXPECT_EQ(lines[0].event, "api-failed");
  EXPECT_EQ(lines[0].message, saved.error().text);
  EXPECT_EQ(lines[0].context["refused"], "unreachable");

  const CloudRequest read{std::nullopt, json_timeout, Method::get, "/ideas", "tok-session"};
  EXPECT_FALSE(send_cloud_request(conn, read));
  EXPECT_EQ(front.count("GET", "/ideas"), 2u) << "a failed GET is read once more";
}

// A save carried under an edit key shares the carrier's kept connections:
// the second save on one goes out once too.
TEST(SentOnce, ACarriedSaveOnAReusedConnectionGoesOutOnce) {
  ClosingFront front(answering(1));
  plovern_testing::LogLines log;
  CloudConnection conn(front.url(), log.hook(), reusing());
  tasks::KeyedGate gate;
  auto held = gate.enter("idea/i1", {});
  ASSERT_TRUE(held);
  const CloudRequest first{Json{{"v", 1}}, json_timeout, Method::put, "/ideas/i1", "tok-session"};
  ASSERT_TRUE(send_cloud_request(conn, first));
  const auto second = send_cloud_request(conn, first);
  EXPECT_EQ(front.count("PUT", "/ideas/i1"), 2u) << "the second went out once";
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), CloudError::unreachable(went_out));
}

// Apify's actor start runs an actor and costs money: sent once, and told as
// sent, on a kept connection and on a fresh one.
TEST(SentOnce, AnApifyActorStartGoesOutOnceAndSaysItWentOut) {
  auto settings = answering(1);
  settings.answer = R"({"data":{"id":"r1","status":"READY","defaultDatasetId":"d1"}})";
  ClosingFront front(settings);
  const apify::ApifyClient client(front.url(), "apify-token", std::chrono::seconds(60),
                                  std::make_shared<HttpClient>(reusing()));
  ASSERT_TRUE(apify::start_actor_run(client, "a/b", Json::object(), 10, std::nullopt));
  const auto second = apify::start_actor_run(client, "a/b", Json::object(), 10, std::nullopt);
  ASSERT_FALSE(second);
  EXPECT_EQ(apify::describe_apify_error(second.error()), "could not reach Apify: " + went_out);
  EXPECT_EQ(front.arrivals().size(), 2u);

  ClosingFront closing(answering(0));
  const apify::ApifyClient fresh(closing.url(), "apify-token", std::chrono::seconds(60));
  const auto started = apify::start_actor_run(fresh, "a/b", Json::object(), 10, std::nullopt);
  ASSERT_FALSE(started);
  EXPECT_EQ(apify::describe_apify_error(started.error()), "could not reach Apify: " + went_out);
  EXPECT_EQ(closing.arrivals().size(), 1u);
}

}  // namespace
}  // namespace plovern_lib::cloud
