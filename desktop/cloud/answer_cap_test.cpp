#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "desktop/cloud/bytes.h"
#include "desktop/cloud/requests.h"
#include "desktop/cloud/test_fixture.h"

namespace plovern_lib::cloud {
namespace {

using plovern_testing::Reply;

// `n` spaces compressed with brotli: a small body that inflates to `n` bytes.
std::string brotli_of_spaces(std::size_t n) {
  BrotliEncoderState* state = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
  BrotliEncoderSetParameter(state, BROTLI_PARAM_QUALITY, 1);
  const std::vector<std::uint8_t> spaces(1u << 20, ' ');
  std::vector<std::uint8_t> buffer(1u << 16);
  std::string out;
  // Feeds the same 1 MiB of spaces again and again; the chunk that brings `left` to 0 ends the
  // stream. For 256 MiB that is 256 chunks, the last with FINISH; for n = 0 a single empty chunk
  // finishes at once.
  for (std::size_t left = n;;) {
    const std::size_t chunk = std::min(left, spaces.size());
    left -= chunk;
    const auto op = left == 0 ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_PROCESS;
    std::size_t available_in = chunk;
    const std::uint8_t* next_in = spaces.data();
    for (;;) {
      std::size_t available_out = buffer.size();
      std::uint8_t* next_out = buffer.data();
      BrotliEncoderCompressStream(state, op, &available_in, &next_in, &available_out, &next_out, nullptr);
      out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
      // PROCESS is done once its input is taken in, FINISH once the encoder says so; either way,
      // output still held inside is drained first, up to 64 KiB a turn.
      const bool done = op == BROTLI_OPERATION_FINISH ? BrotliEncoderIsFinished(state) : available_in == 0;
      if (done && !BrotliEncoderHasMoreOutput(state)) break;
    }
    if (left == 0) break;
  }
  BrotliEncoderDestroyInstance(state);
  return out;
}

Reply compressed_spaces(std::size_t n) {
  Reply reply = Reply::text(200, brotli_of_spaces(n), "application/json");
  reply.headers.emplace_back("Content-Encoding", "br");
  return reply;
}

TEST_F(CloudTest, AnswerBodiesAreCappedOnTheirInflatedBytes) {
  struct Case {
    std::string path;
    Reply reply;
    std::optional<std::size_t> size;  // none: too large
  };
  const std::size_t cap = max_answer_bytes;
  const std::size_t bomb = 256u << 20;
  ASSERT_LT(brotli_of_spaces(bomb).size(), 1u << 20);  // a small body on the wire
  // Exactly the cap passes and one byte more fails. The 8 MiB case shows that compression alone is
  // no reason to fail, and that the body arrives inflated.
  const Case cases[] = {
      {"/plain", Reply::text(200, std::string(1024, 'a')), 1024},
      {"/at-the-cap", Reply::text(200, std::string(cap, 'a')), cap},
      {"/past-the-cap", Reply::text(200, std::string(cap + 1, 'a')), std::nullopt},
      {"/compressed", compressed_spaces(8u << 20), 8u << 20},
      {"/bomb", compressed_spaces(bomb), std::nullopt},
  };
  for (const auto& c : cases) {
    server.on("GET", c.path, c.reply);
    HttpRequest request;
    request.url = server.url() + c.path;
    auto got = conn->http().perform(request);
    if (c.size) {
      ASSERT_TRUE(got) << c.path << ": " << got.error().text;
      EXPECT_EQ(got->body.size(), *c.size) << c.path;
    } else {
      ASSERT_FALSE(got) << c.path;
      EXPECT_TRUE(got.error().too_large) << c.path;
      EXPECT_EQ(got.error().text, "the server's answer is larger than 64 MiB") << c.path;
    }
  }

  // Through the cloud helpers the cap is the server's failure, naming the cap.
  server.on("GET", "/v1/orgs/org%201/bomb", compressed_spaces(bomb));
  // The session's org is "org 1", hence the encoded path registered above.
  auto read = get_org_json<Thing>(session(), "/bomb");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "the server's answer is larger than 64 MiB");
  auto file = fetch_cloud_bytes(*conn, "/bomb", test_token, std::nullopt);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().kind, CloudErrorKind::server_failed);
  EXPECT_EQ(file.error().text, "the server's answer is larger than 64 MiB");
  // A smaller cap is held the same way.
  HttpRequest small;
  // This path is still served from the loop and holds 1024 bytes, 24 past the smaller cap; the
  // sentence now counts in bytes.
  small.url = server.url() + "/plain";
  small.max_body = 1000;
  auto capped = conn->http().perform(small);
  ASSERT_FALSE(capped);
  EXPECT_EQ(capped.error().text, "the server's answer is larger than 1000 bytes");
}

}  // namespace
}  // namespace plovern_lib::cloud
