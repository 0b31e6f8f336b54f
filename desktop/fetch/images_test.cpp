/*
 * Checks type sniffing, picture fetching and address picking. The fetch tests run against a local
 * web host, so they pass `true` to allow loopback except where the refusal itself is tested.
 */
#include "desktop/fetch/images.h"

#include <gtest/gtest.h>

#include "desktop/pictures/image_type.h"
#include "desktop/platform/base64.h"
#include "testing/web_host.h"

namespace plovern_lib::fetch {
namespace {

using plovern_testing::WebHost;

// The declared type is cut at the first semicolon, trimmed at its ends and compared in lower case.
// Spaces inside it are not removed, so `image / png` matches nothing. An empty string in the table
// stands for no type.
TEST(SniffImageType, TheFourTypesCutTrimmedAndLowerCased) {
  const std::pair<const char*, const char*> cases[] = {
      {"image/jpeg", "image/jpeg"},
      {" Image/PNG ; charset=x", "image/png"},
      {"IMAGE/GIF", "image/gif"},
      {"image/webp;", "image/webp"},
      {"\timage/jpeg\t", "image/jpeg"},
      {"image/svg+xml", ""},
      {"application/octet-stream", ""},
      {"image/jpg", ""},
      {"", ""},
      {";image/png", ""},
      {"image/png2", ""},
      {"image / png", ""},
  };
  for (const auto& [declared, type] : cases)
    EXPECT_EQ(pictures::sniff_image_type(declared).value_or(""), type) << declared;
  EXPECT_EQ(pictures::image_type_of_bytes(plovern_testing::web_webp()), "image/webp");
  // The leading signature is enough: these bytes are no complete GIF.
  EXPECT_EQ(pictures::image_type_of_bytes("GIF87a..."), "image/gif");
  EXPECT_EQ(pictures::image_type_of_bytes("<svg/>"), std::nullopt);
  EXPECT_EQ(pictures::image_type_of_bytes(""), std::nullopt);
}

TEST(FetchPostImages, KeepsByTypeAndBytesSkipsTheRestInOrder) {
  WebHost web;
  cloud::HttpClient http;
  struct Case {
    std::string path;  // on the web host, or a whole address
    std::string kept;  // the media type kept, empty when skipped
  };
  // Order matters, since the kept rows also form the expected result of the combined fetch and the
  // indexes below count on their positions.
  const Case cases[] = {
      {"/photo.jpg", "image/jpeg"},  // "Image/JPEG; charset=binary"
      {"/photo.png", "image/png"},
      {"/photo.gif", "image/gif"},
      {"/photo.webp", "image/webp"},
      {"/hop/3", "image/png"},             // redirects are followed
      {"/exact.jpg", "image/jpeg"},        // exactly 5 MiB
      {"/mislabelled.png", "image/jpeg"},  // the bytes decide
      {"/big.jpg", ""},                    // one byte over, with a length
      {"/big-chunked.jpg", ""},            // one byte over, without one
      {"/missing", ""},
      {"/fail", ""},
      {"/page.html", ""},
      {"/drawing.svg", ""},
      {"/bytes", ""},
      {"/text.jpg", ""},
      {"/no-type.jpg", ""},
      {"/accented-type.jpg", ""},
      {"/to-file", ""},  // a redirect out of http
      {"/loop", ""},
      {"ftp://127.0.0.1/photo.png", ""},
      {"file:///etc/passwd", ""},
      {"not an address", ""},
  };
  std::vector<std::string> addresses;
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    // Only rows that start with a slash get the host's address in front. The others are passed on
    // whole, to be refused for their scheme or form.
    addresses.push_back(c.path.starts_with("/") ? web.url() + c.path : c.path);
    if (!c.kept.empty()) expected.push_back(c.kept);
    // Each alone too, so that a wrong keep or skip names its case.
    auto one = fetch_post_images(http, {addresses.back()}, {}, true);
    EXPECT_EQ(one.empty() ? "" : one[0].media_type, c.kept) << c.path;
  }
  // All addresses in one call show that a skipped picture neither ends the run nor leaves a gap.
  auto images = fetch_post_images(http, addresses, {}, true);
  std::vector<std::string> types;
  for (const auto& image : images) types.push_back(image.media_type);
  EXPECT_EQ(types, expected);
  EXPECT_EQ(images[0].data, platform::encode_base64(plovern_testing::web_jpeg()));
  // The sixth kept row is `/exact.jpg`, after the four plain photos and `/hop/3`. Comparing the
  // data proves that a body of exactly the cap arrives uncut.
  EXPECT_EQ(images[5].data, platform::encode_base64(plovern_testing::exact_jpeg()));
}

// The 300 ms apply to each picture: the first address uses up its own and the second starts with a
// new allowance.
TEST(FetchPostImages, ASlowPictureIsSkippedTheNextStillComes) {
  WebHost web;
  cloud::HttpClient http;
  auto images = fetch_post_images(http, {web.url() + "/slow", web.url() + "/photo.png"}, {}, true,
                                  std::chrono::milliseconds(300));
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].media_type, "image/png");
  // Release rules: nothing from this computer.
  EXPECT_TRUE(fetch_post_images(http, {web.url() + "/photo.png"}, {}, false).empty());
}

// With a limit of 10, the twelve photos fill the list with numbers 0 to 9. Cut to three, they
// leave room and the card's picture comes fourth.
TEST(PictureAddresses, TwelvePhotosLeaveOutTheCardThreeKeepIt) {
  plovern_core::media::Media media;
  for (int i = 0; i < 12; ++i) media.images.push_back({{}, "https://x/" + std::to_string(i), {}, {}});
  media.card = plovern_core::media::Card{};
  media.card->image = "https://x/card";
  auto ten = picture_addresses(media, 10);
  // Must hold before `back()` is called, which is undefined on an empty vector.
  ASSERT_EQ(ten.size(), 10u);
  EXPECT_EQ(ten.back(), "https://x/9");
  media.images.resize(3);
  EXPECT_EQ(picture_addresses(media, 10),
            (std::vector<std::string>{"https://x/0", "https://x/1", "https://x/2", "https://x/card"}));
}

}  // namespace
}  // namespace plovern_lib::fetch
