/*
 * Exercises the outbound fetcher against a local web host: the cap, redirects, refused schemes,
 * local peers, time-out and stop. Two further tests cover the picture functions built on top of
 * it. Loopback is allowed wherever an answer from the host is wanted, and refused to show that the
 * release rules hold.
 */
#include "desktop/fetch/outbound.h"

#include <gtest/gtest.h>

#include <thread>

#include "desktop/fetch/images.h"
#include "desktop/platform/base64.h"
#include "testing/web_host.h"

namespace plovern_lib::fetch {
namespace {

using plovern_testing::WebHost;

TEST(FetchOutbound, AgainstTheWebHost) {
  WebHost web;
  cloud::HttpClient http;
  struct Case {
    std::string path;  // appended to the host's address, or a whole address
    std::size_t cap;
    std::string failure;  // empty: it arrives
  };
  // `/hop/9` and `/hop/10` sit on either side of the redirect limit, with ten and eleven
  // redirects. The 10-byte cap on a picture that arrives in the first row shows that the limit
  // comes from the request.
  const Case cases[] = {
      {"/photo.png", max_image_bytes, ""},
      {"/hop/9", max_image_bytes, ""},  // ten redirects in all
      {"/hop/10", max_image_bytes, "the address redirected more than 10 times"},
      {"/loop", max_image_bytes, "the address redirected more than 10 times"},
      {"/to-file", max_image_bytes, "only http and https addresses are fetched"},
      {"/missing", max_image_bytes, "the address answered 404 Not Found"},
      {"/big.jpg", max_image_bytes, "the body is larger than 5242880 bytes"},
      {"/big-chunked.jpg", max_image_bytes, "the body is larger than 5242880 bytes"},
      {"/photo.png", 10, "the body is larger than 10 bytes"},
      {"ftp://127.0.0.1/x", max_image_bytes, "only http and https addresses are fetched"},
      {"file:///etc/passwd", max_image_bytes, "only http and https addresses are fetched"},
      {"not an address", max_image_bytes, "not an address is not a web address"},
  };
  for (const auto& c : cases) {
    const std::string url = c.path.starts_with("/") ? web.url() + c.path : c.path;
    auto answer = fetch_outbound(http, {url, c.cap, std::chrono::seconds(10), true});
    if (c.failure.empty()) {
      // An assertion, because the lines after it dereference the answer.
      ASSERT_TRUE(answer) << c.path << ": " << answer.error();
      EXPECT_EQ(answer->body, plovern_testing::web_png()) << c.path;
      // Both arriving rows end at the same picture, so for `/hop/9` this shows that the final
      // address is reported and not the one asked for.
      EXPECT_EQ(answer->url, web.url() + "/photo.png") << c.path;
    } else {
      ASSERT_FALSE(answer) << c.path;
      EXPECT_EQ(answer.error(), c.failure) << c.path;
    }
  }
}

TEST(FetchOutbound, ReleaseRulesRefuseThisComputer) {
  WebHost web;
  cloud::HttpClient http;
  auto answer =
      fetch_outbound(http, {web.url() + "/photo.png", max_image_bytes, std::chrono::seconds(10), false});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(),
            "the address points to this computer or its local link, which Plovern does not fetch from");
  // The refusal comes before the request is sent: the host never counted one.
  EXPECT_EQ(web.requests(), 0);

  // Includes the edges of the ranges: `febf::1` lies in the last block of link-local and is
  // refused, while `fec0::1` below is just past it. Private network addresses are allowed, in
  // mapped form too.
  for (const char* ip : {"127.0.0.1", "127.9.9.9", "0.0.0.0", "169.254.169.254", "::1", "::", "fe80::1",
                         "febf::1", "::ffff:127.0.0.1", "::ffff:169.254.1.1"})
    EXPECT_TRUE(refuse_local_peer(ip)) << ip;
  for (const char* ip :
       {"10.0.0.1", "192.168.1.1", "172.16.0.1", "8.8.8.8", "fec0::1", "2001:db8::1", "::ffff:10.0.0.1"})
    EXPECT_FALSE(refuse_local_peer(ip)) << ip;
}

TEST(FetchOutbound, TimeOutAndStop) {
  WebHost web;
  cloud::HttpClient http;
  auto late =
      fetch_outbound(http, {web.url() + "/slow", max_image_bytes, std::chrono::milliseconds(300), true});
  ASSERT_FALSE(late);

  std::stop_source stop;
  // Stops the fetch from another thread while it waits. Declared after `stop`, so it is joined
  // before the source it uses goes away.
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.request_stop();
  });
  const auto started = std::chrono::steady_clock::now();
  auto stopped = fetch_outbound(http, {web.url() + "/slow", max_image_bytes, std::chrono::seconds(10), true},
                                stop.get_token());
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), "the request was stopped");
  // The request had 10 seconds and the stop came after about 200 ms, so ending within 2 seconds
  // shows that the stop cut it short and not the time-out.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

TEST(FetchImages, KeepsWhatArrivesInOrder) {
  WebHost web;
  cloud::HttpClient http;
  const std::vector<std::string> addresses = {
      web.url() + "/photo.jpg", web.url() + "/missing", web.url() + "/big.jpg", web.url() + "/page.html",
      "ftp://127.0.0.1/x",      web.url() + "/hop/2",   web.url() + "/loop",
  };
  auto images = fetch_post_images(http, addresses, {}, true);
  // Of the seven addresses only `/photo.jpg` and `/hop/2` give a picture, and the second is kept
  // although three failures stand between them.
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].media_type, "image/jpeg");
  EXPECT_EQ(images[0].data, platform::encode_base64(plovern_testing::web_jpeg()));
  EXPECT_EQ(images[1].media_type, "image/png");
  EXPECT_TRUE(fetch_post_images(http, {web.url() + "/photo.png"}, {}, false).empty());
}

TEST(PickImageAddresses, ImagesThenTheCardUpToTheLimit) {
  plovern_core::media::Media media;
  for (int i = 0; i < 9; ++i) media.images.push_back({{}, "https://x/" + std::to_string(i), {}, {}});
  media.card = plovern_core::media::Card{};
  media.card->image = "https://x/card";
  // Nine images against a limit of 6 give numbers 0 to 5, without the card.
  EXPECT_EQ(picture_addresses(media, 6).size(), 6u);
  EXPECT_EQ(picture_addresses(media, 6).back(), "https://x/5");
  media.images.resize(2);
  EXPECT_EQ(picture_addresses(media, 6),
            (std::vector<std::string>{"https://x/0", "https://x/1", "https://x/card"}));
  // The card is still there but has no picture, so it adds nothing to the two images.
  media.card->image.reset();
  EXPECT_EQ(picture_addresses(media, 6).size(), 2u);
  EXPECT_TRUE(picture_addresses(media, 0).empty());
}

}  // namespace
}  // namespace plovern_lib::fetch
