// Memory running out inside an exchange: a callback curl runs never throws
// through curl; the transfer is aborted, its handle goes back, and the fault
// reaches the caller's task (or every caller of a shared GET) as it is.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "desktop/cloud/test_fixture.h"

namespace plovern_lib::cloud {
namespace {

using plovern_testing::Reply;

HttpRequest running_out(const std::string& url) {
  HttpRequest request;
  request.url = url;
  request.take_body = [](std::string_view) -> bool { throw std::bad_alloc(); };
  return request;
}

TEST_F(CloudTest, MemoryRunningOutInAnExchangeReachesItsCallerAndTheClientGoesOn) {
  server.on("GET", "/big", Reply::text(200, std::string(1 << 16, 'a')));
  HttpClient http;
  const HttpRequest alone = running_out(server.url() + "/big");
  EXPECT_THROW((void)http.perform(alone), std::bad_alloc);

  // On a batch whose exchanges share two lanes, each lane's own thread meets one.
  const std::vector<HttpRequest> requests = {running_out(server.url() + "/big"),
                                             running_out(server.url() + "/big")};
  std::size_t handed = 0, done = 0;
  HttpClient::Batch batch{
      [&]() -> const HttpRequest* { return handed < requests.size() ? &requests[handed++] : nullptr; },
      [&](const HttpRequest&, std::expected<HttpResponse, TransportFailure>) {
        ++done;
        return true;
      }};
  EXPECT_THROW(http.perform_batch(batch, 2, {}, 2), std::bad_alloc);
  EXPECT_EQ(done, 0u);

  HttpRequest plain;
  plain.url = server.url() + "/big";
  auto answer = http.perform(plain);
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(answer->body.size(), 1u << 16);
}

}  // namespace
}  // namespace plovern_lib::cloud
