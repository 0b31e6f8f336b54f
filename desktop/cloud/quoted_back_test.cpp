// A server that quotes back what it was sent, in its refusal: neither the
// session token the request carried as its bearer nor the request's own
// secrets reach the failure its caller gets or any log line, however the
// server writes them, on every road a request takes: a read, an awaited
// save, a save or upload whose caller gave up (the carrier's end line), an
// upload, a download.

#include <gtest/gtest.h>

#include <future>

#include "desktop/cloud/bytes.h"
#include "desktop/cloud/fan_out.h"
#include "desktop/cloud/test_fixture.h"
#include "desktop/tasks/keyed_gate.h"
#include "testing/eventually.h"

namespace plovern_lib::cloud {
namespace {

using plovern_core::json::Json;
using plovern_lib::testing::eventually;
using plovern_testing::Reply;
using namespace std::chrono_literals;

// A secret of the request's own that holds what no bearer value may: a
// quote and a backslash.
const std::string own_secret = "pw\"SECRET\\1";

// The sentence of a server that quotes everything back: the token bare,
// after "Bearer " and inside the request's JSON as written out, and, of a
// request that carries one (no upload or download does), its own secret
// after "Bearer " and as JSON.
std::string quoting_everything(bool own) {
  Json sent{{"token", test_token}};
  std::string text = "the token " + std::string(test_token) + " may not; Authorization: Bearer " + test_token;
  if (own) {
    sent["secret"] = own_secret;
    text += "; Bearer " + own_secret;
  }
  return text + "; sent " + sent.dump();
}

Reply quoting(int status, bool hold = false, bool own = true) {
  Reply reply = Reply::refusal(status, quoting_everything(own));
  reply.hold = hold;
  return reply;
}

class QuotedBack : public CloudTest {
 protected:
  ~QuotedBack() override { server.release_held(); }
  // What the caller was told holds none of the secrets, and neither does
  // any line logged.
  void expect_hidden(const std::string& told) {
    EXPECT_EQ(told.find("SECRET"), std::string::npos) << told;
    EXPECT_NE(told.find("(hidden)"), std::string::npos) << told;
    EXPECT_FALSE(log.all().empty());
    EXPECT_EQ(log.text().find("SECRET"), std::string::npos) << log.text();
  }
  CloudRequest request(Method method, std::string path) {
    return CloudRequest{Json{{"secret", own_secret}}, 20s, method, std::move(path), test_token, {own_secret}};
  }
  tasks::KeyedGate gate;
};

TEST_F(QuotedBack, AnAwaitedReadOrSave) {
  for (const int status : {403, 401, 422, 503}) {
    SCOPED_TRACE(status);
    for (const Method method : {Method::get, Method::put}) {
      log.clear();
      server.once(std::string(method_text(method)), "/q", quoting(status));
      if (method == Method::get) server.once("GET", "/q", quoting(status));  // its repeat
      auto answered = send_cloud_request(*conn, request(method, "/q"));
      ASSERT_FALSE(answered);
      expect_hidden(answered.error().text);
    }
  }
}

TEST_F(QuotedBack, ASharedReadAFanOutAndAWriteWithoutAnswer) {
  server.on("GET", "/q", quoting(403));
  server.on("POST", "/q", quoting(409));
  server.on("DELETE", "/moved", quoting(302));
  auto shared = send_shared_request(*conn, request(Method::get, "/q"));
  ASSERT_FALSE(shared);
  expect_hidden(shared.error().text);

  log.clear();
  const std::vector<CloudRequest> batch = {request(Method::get, "/q"), request(Method::post, "/q")};
  auto fanned = fan_out(*conn, batch, FanOut{Join::all});
  ASSERT_EQ(fanned.outcomes.size(), 2u);
  for (const auto& outcome : fanned.outcomes) {
    ASSERT_FALSE(outcome);
    expect_hidden(outcome.error().text);
  }

  log.clear();
  auto unanswered =
      send_without_answer(*conn, Method::delete_, "/moved", std::nullopt, test_token, {}, {own_secret});
  ASSERT_FALSE(unanswered);
  EXPECT_EQ(unanswered.error().text.find("SECRET"), std::string::npos) << unanswered.error().text;
}

TEST_F(QuotedBack, AnUploadOrADownload) {
  server.on("POST", "/q", quoting(403, false, false));
  server.on("GET", "/file", quoting(403, false, false));
  auto uploaded = upload_cloud_json<Thing>(*conn, Method::post, "/q", test_token, "application/zip", "bytes");
  ASSERT_FALSE(uploaded);
  expect_hidden(uploaded.error().text);

  log.clear();
  auto fetched = fetch_cloud_bytes(*conn, "/file", test_token);
  ASSERT_FALSE(fetched);
  expect_hidden(fetched.error().text);

  log.clear();
  auto streamed = stream_cloud_bytes(*conn, "/file", test_token, [](std::string_view) { return true; });
  ASSERT_FALSE(streamed);
  expect_hidden(streamed.error().text);

  log.clear();
  const std::vector<ByteGet> gets = {{"/file", "bytes=0-9"}};
  std::optional<ByteOutcome> part;
  fan_out_bytes(*conn, test_token, gets, [&](std::size_t, ByteOutcome outcome) {
    part = std::move(outcome);
    return true;
  });
  ASSERT_TRUE(part && !*part);
  expect_hidden((*part).error().text);
}

// A secret of the request's own that stands inside the session token it
// sends: the token is hidden whole wherever the server quotes it, bare or
// after "Bearer ", and no piece of it is left beside a marker, in the
// failure or its "api-failed" line.
TEST_F(QuotedBack, AShortSecretInsideTheSessionToken) {
  const std::string token = test_token;
  const std::string said = "the token " + token + " may not; Authorization: Bearer " + token;
  const std::string hidden = "the token (hidden) may not; Authorization: Bearer (hidden)";
  for (const int status : {403, 503}) {
    SCOPED_TRACE(status);
    for (const Method method : {Method::get, Method::put}) {
      log.clear();
      server.once(std::string(method_text(method)), "/q", Reply::refusal(status, said));
      if (method == Method::get && status == 503) server.once("GET", "/q", Reply::refusal(status, said));
      auto answered =
          send_cloud_request(*conn, CloudRequest{std::nullopt, 20s, method, "/q", token, {"CRE"}});
      ASSERT_FALSE(answered);
      EXPECT_EQ(answered.error().text, hidden);
      // A read the server failed is tried again, and each try logged.
      const auto failed = log.of("api-failed");
      ASSERT_EQ(failed.size(), method == Method::get && status == 503 ? 2u : 1u) << log.text();
      for (const auto& line : failed) EXPECT_EQ(line.message, hidden);
    }
  }
}

// A save or upload whose caller left it is told by the carrier when it
// ends: that line cuts what its caller's would have.
TEST_F(QuotedBack, ASaveOrUploadWhoseCallerGaveUp) {
  server.on("PUT", "/held", quoting(422, true));
  server.on("POST", "/held", quoting(422, true, false));
  for (const bool upload : {false, true}) {
    SCOPED_TRACE(upload ? "upload" : "save");
    log.clear();
    std::stop_source stop;
    const auto before = server.requests().size();
    auto caller = std::async(std::launch::async, [&] {
      auto held = gate.enter("idea/i1", {});
      if (upload)
        return upload_cloud_json<Thing>(*conn, Method::post, "/held", test_token, "application/zip", "bytes",
                                        {}, stop.get_token())
            .error();
      return send_cloud_request(*conn, request(Method::put, "/held"), stop.get_token()).error();
    });
    ASSERT_TRUE(server.wait_for_requests(before + 1));
    stop.request_stop();
    EXPECT_EQ(caller.get(), stopped_error());
    server.release_held();
    ASSERT_TRUE(eventually([&] { return !log.of("api-failed").empty(); })) << log.text();
    const auto ended = log.of("api-failed").back();
    EXPECT_EQ(ended.context["carried"], true);
    EXPECT_NE(ended.message.find("(hidden)"), std::string::npos) << ended.message;
    EXPECT_EQ(log.text().find("SECRET"), std::string::npos) << log.text();
    EXPECT_TRUE(eventually([&] { return conn->http().carried() == 0; }));
    server.hold_again();
  }
}

}  // namespace
}  // namespace plovern_lib::cloud
