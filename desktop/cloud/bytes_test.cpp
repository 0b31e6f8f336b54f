#include "desktop/cloud/bytes.h"

#include <gtest/gtest.h>

#include "desktop/cloud/test_fixture.h"

namespace plovern_lib::cloud {
namespace {

using plovern_testing::Recorded;
using plovern_testing::Reply;

std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  // Repeats a to z, so a piece from the wrong offset shows unless it is off by a multiple of 26:
  // offset 100 holds 'w', since 100 % 26 is 22.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

TEST_F(CloudTest, RangedDownloadCarriesTheRangeAndAnswers206) {
  const std::string file = pattern(1000);
  server.on("GET", "/v1/orgs/o/assets/a/file", [&](const Recorded& r) {
    // Both ends of the range count, so 100-199 is 100 bytes, the number the log line gives too.
    Reply reply = Reply::text(206, file.substr(100, 100), "application/octet-stream");
    reply.headers.emplace_back("Content-Range", "bytes 100-199/1000");
    EXPECT_EQ(r.header("Range"), "bytes=100-199");
    return reply;
  });
  auto got = fetch_cloud_bytes(*conn, "/v1/orgs/o/assets/a/file", test_token, "bytes=100-199");
  ASSERT_TRUE(got) << got.error().text;
  EXPECT_EQ(got->status, 206);
  EXPECT_EQ(got->content_range, "bytes 100-199/1000");
  EXPECT_EQ(got->content_type, "application/octet-stream");
  EXPECT_EQ(got->bytes, file.substr(100, 100));
  const auto answered = log.of("api-answered");
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0].context["bytes"], 100);
  EXPECT_EQ(answered[0].message, "GET /v1/orgs/o/assets/a/file 206");
}

TEST_F(CloudTest, DownloadFailures) {
  server.on("GET", "/gone", Reply::refusal(404, "no such file"));
  Reply cut = Reply::text(200, pattern(5000), "application/octet-stream");
  cut.cut_at = 1000;
  server.on("GET", "/cut", cut);

  auto gone = fetch_cloud_bytes(*conn, "/gone", test_token);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), CloudError::not_found("no such file"));
  ASSERT_EQ(log.of("api-failed").size(), 1u);
  EXPECT_EQ(log.of("api-failed")[0].level, LogLevel::warn);
  EXPECT_EQ(server.count("GET", "/gone"), 1u);

  auto short_file = fetch_cloud_bytes(*conn, "/cut", test_token);
  ASSERT_FALSE(short_file);
  EXPECT_EQ(short_file.error().kind, CloudErrorKind::server_failed);
  EXPECT_TRUE(short_file.error().text.starts_with("the file was cut short (")) << short_file.error().text;
  EXPECT_EQ(server.count("GET", "/cut"), 1u);  // never repeated

  // A line break in the Range is refused before sending, so nothing arrives at this path.
  EXPECT_FALSE(fetch_cloud_bytes(*conn, "/x", test_token, "bytes=0-1\r\nX-Evil: 1"));
  EXPECT_EQ(server.count("GET", "/x"), 0u);
}

// An upload's size and the piece ends its progress callback must be given, in order.
struct PieceCase {
  std::size_t size;
  std::vector<std::uint64_t> calls;
};

TEST_F(CloudTest, AStalledDownloadEndsWithItsSentence) {
  HttpSettings quick;
  // Short enough for the test to wait out; the default, checked at the end, is 30 seconds.
  quick.stall_limit = std::chrono::milliseconds(200);
  CloudConnection stalling(server.url(), log.hook(), quick);
  Reply midway = Reply::text(200, pattern(5000), "application/octet-stream");
  midway.cut_at = 1000;
  midway.stall = true;  // a part of the body, then nothing until the stand-in stops
  server.on("GET", "/midway", midway);
  Reply silent = Reply::text(200, "never sent", "application/octet-stream");
  silent.hold = true;  // not even the head
  server.on("GET", "/silent", silent);

  auto held = fetch_cloud_bytes(stalling, "/midway", test_token);
  ASSERT_FALSE(held);
  EXPECT_EQ(held.error(), CloudError::server_failed("the file was cut short (the server sent nothing for 200 ms)"));
  std::size_t taken = 0;
  // What came before the stall has already been handed to `take`, so a streaming caller can hold
  // 1000 bytes of a file that then fails.
  auto streamed = stream_cloud_bytes(stalling, "/midway", test_token, [&](std::string_view piece) {
    taken += piece.size();
    return true;
  });
  ASSERT_FALSE(streamed);
  EXPECT_EQ(streamed.error().text, "the file was cut short (the server sent nothing for 200 ms)");
  EXPECT_EQ(taken, 1000u);
  // With not even a head received there is no file to cut short, so the failure is of the
  // unreachable kind.
  auto headless = fetch_cloud_bytes(stalling, "/silent", test_token, "bytes=0-9");
  ASSERT_FALSE(headless);
  EXPECT_EQ(headless.error(), CloudError::unreachable("the server sent nothing for 200 ms"));
  server.release_held();
  EXPECT_EQ(stall_sentence(HttpSettings{}.stall_limit), "the server sent nothing for 30 seconds");
}

TEST_F(CloudTest, UploadPieces) {
  std::vector<std::string> bodies;
  server.on("PUT", "/up", [&](const Recorded& r) {
    bodies.push_back(r.body);
    EXPECT_EQ(r.header("Content-Length"), std::to_string(r.body.size()));
    EXPECT_EQ(r.header("Content-Type"), "image/png");
    EXPECT_EQ(r.header("Authorization"), std::string("Bearer ") + test_token);
    return Reply::json(200, R"({"id":"up"})");
  });
  // 600,000 bytes make two pieces of 262,144, the second ending at 524,288, and a last one of
  // 75,712. A body of exactly one piece is not followed by an empty one, and an empty body gives
  // no call at all.
  const std::vector<PieceCase> cases = {
      {600'000, {262'144, 524'288, 600'000}},
      {262'144, {262'144}},
      {0, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint64_t> calls;
    const std::string data = pattern(c.size);
    auto got = send_cloud_upload(*conn, Method::put, "/up", test_token, "image/png", data,
                                 [&](std::uint64_t n) { calls.push_back(n); });
    ASSERT_TRUE(got) << got.error().text;
    EXPECT_EQ(calls, c.calls) << c.size;
    // However it was cut up, the server must see the pieces joined as one body.
    EXPECT_EQ(bodies.back(), data);
  }
  // Without progress: one piece.
  EXPECT_TRUE(send_cloud_upload(*conn, Method::put, "/up", test_token, "image/png", pattern(10)));
  EXPECT_EQ(bodies.back(), pattern(10));
  EXPECT_TRUE(log.all().empty());  // the upload itself does not log
}

TEST_F(CloudTest, UploadAnswers) {
  server.on("POST", "/big", Reply::refusal(413, "That file is too big."));
  server.on("POST", "/odd", Reply::json(200, R"({"nope":1})"));
  server.on("POST", "/ok", Reply::json(201, R"({"id":"u","n":2})"));
  auto big = send_cloud_upload(*conn, Method::post, "/big", test_token, "application/zip", pattern(100));
  EXPECT_EQ(big.error(), CloudError::refused("That file is too big."));

  auto odd =
      upload_cloud_json<Thing>(*conn, Method::post, "/odd", test_token, "application/zip", pattern(100));
  EXPECT_EQ(odd.error(), CloudError::server_failed("the server answered 200 OK in an unexpected shape"));
  // Both lines are from /odd: the refused upload to /big went through send_cloud_upload, which
  // leaves logging to its caller. The exchange is logged as answered first, and its unreadable
  // shape then as a failure.
  const auto all = log.all();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].event, "api-answered");
  EXPECT_EQ(all[1].event, "api-failed");

  // A 201 is read just as a 200 is, and asking for progress does not change the answer.
  auto ok = upload_cloud_json<Thing>(*conn, Method::post, "/ok", test_token, "application/zip", pattern(100),
                                     [](std::uint64_t) {});
  EXPECT_EQ(ok, (Thing{"u", 2}));
}

}  // namespace
}  // namespace plovern_lib::cloud
