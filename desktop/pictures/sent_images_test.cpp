/*
 * Tests the reading and checking of sent images, and beside them the reader and record schemas of
 * sent files. The first two tests run tables of rows, each labelled by `what`, which is printed
 * when the row fails. The last compares generated schemas with a JSON file kept among the test
 * data.
 */
#include "desktop/pictures/sent_images.h"

#include <gtest/gtest.h>

#include "desktop/platform/base64.h"
#include "desktop/uploads/sent_files.h"
#include "json/record.h"
#include "json/testing_support.h"
#include "testing/source_files.h"

namespace plovern_lib::pictures {
namespace {

using models::images::Sent;
using plovern_core::json::Json;

// Builds an image whose decoded size is exactly `bytes`, by encoding that many letters p. Three of
// them give "cHBw", with no padding. The content is no real picture, which is enough because the
// check looks only at the type and the base64 text.
Sent image(std::string type, std::size_t bytes) {
  return {std::move(type), platform::encode_base64(std::string(bytes, 'p'))};
}

TEST(SentImages, ReadersTakeArraysOfExactObjects) {
  struct Row {
    const char* what;
    const char* images;  // the `images` argument
    const char* files;   // the `files` argument
    bool reads;
  };
  // One `reads` flag serves both readers, so the two JSON texts in a row must both be good or both
  // be bad. A new row needs the same kind of fault in each.
  const Row rows[] = {
      {"empty arrays", "[]", "[]", true},
      {"one each", R"([{"mediaType":"image/png","data":"iVBO"}])",
       R"([{"name":"Q3 deck.pdf","mediaType":"application/pdf","data":"JVBE"}])", true},
      {"null", "null", "null", false},
      {"an object, not an array", R"({"mediaType":"image/png","data":""})",
       R"({"name":"a","mediaType":"b","data":""})", false},
      {"an element that is not an object", R"(["iVBO"])", R"([3])", false},
      {"a third key", R"([{"mediaType":"image/png","data":"","alt":"x"}])",
       R"([{"name":"a","mediaType":"b","data":"","size":1}])", false},
      {"a missing key", R"([{"data":""}])", R"([{"name":"a","data":""}])", false},
      {"a value that is not a string", R"([{"mediaType":"image/png","data":null}])",
       R"([{"name":"a","mediaType":7,"data":""}])", false},
  };
  for (const auto& row : rows) {
    const auto images = read_sent_image(Json::parse(row.images));
    const auto files = uploads::read_file_to_send(Json::parse(row.files));
    EXPECT_EQ(images.has_value(), row.reads) << row.what;
    EXPECT_EQ(files.has_value(), row.reads) << row.what;
    // The error may be looked at only when the read failed, hence the guard. The wording is left
    // open here; one message is pinned at the end of the test.
    if (!row.reads) {
      EXPECT_FALSE(images.error().empty()) << row.what;
      EXPECT_FALSE(files.error().empty()) << row.what;
    }
  }
  // The second object has its keys the other way round: keys are matched by name, while the images
  // must keep the order of the array.
  const auto two = read_sent_image(Json::parse(R"([{"mediaType":"image/gif","data":"R0lG"},
                                                   {"data":"UklG","mediaType":"image/webp"}])"));
  // Stops the test here on failure, since the next line dereferences the result.
  ASSERT_TRUE(two);
  EXPECT_EQ(*two, (std::vector<Sent>{{"image/gif", "R0lG"}, {"image/webp", "UklG"}}));
  EXPECT_EQ(read_sent_image(Json::parse(R"([{"data":""}])")).error(), "missing field `mediaType`");
}

TEST(SentImages, CheckedInTurnTypeThenBase64ThenSize) {
  struct Row {
    const char* what;
    std::vector<Sent> images;
    Result<std::vector<CheckedImage>> answer;
  };
  const auto png = image("image/png", 3);
  // Some rows carry two faults to fix the order of the checks: "text/plain" with "%%%" must
  // complain of the type, and eleven bad images must complain of the count. In "cR==" the two
  // characters hold 12 bits, of which a byte uses 8; the last four are 0001 and must be zero, as
  // they are in "cA==". The size limit is tried on both sides, at 716800 bytes (700 × 1024) and
  // one more.
  const std::vector<Row> rows = {
      {"none", {}, std::vector<CheckedImage>{}},
      {"a type in capitals with a parameter",
       {{" IMAGE/PNG; charset=x", png.data}},
       std::vector<CheckedImage>{{png.data, "image/png"}}},
      {"the four types",
       {image("image/jpeg", 1), image("image/png", 1), image("image/gif", 1), image("image/webp", 1)},
       std::vector<CheckedImage>{{platform::encode_base64("p"), "image/jpeg"},
                                 {platform::encode_base64("p"), "image/png"},
                                 {platform::encode_base64("p"), "image/gif"},
                                 {platform::encode_base64("p"), "image/webp"}}},
      {"jpg is no type",
       {png, image("image/jpg", 1)},
       Result<std::vector<CheckedImage>>(std::unexpect,
                                         "image 2 is image/jpg: send a JPEG, PNG, GIF or WebP")},
      {"a bad type before bad base64",
       {{"text/plain", "%%%"}},
       Result<std::vector<CheckedImage>>(std::unexpect,
                                         "image 1 is text/plain: send a JPEG, PNG, GIF or WebP")},
      {"a data URL",
       {{"image/png", "data:image/png;base64," + png.data}},
       Result<std::vector<CheckedImage>>(std::unexpect, "image 1 is not valid base64")},
      {"missing padding",
       {{"image/png",
         "cHBw"
         "cA"}},
       Result<std::vector<CheckedImage>>(std::unexpect, "image 1 is not valid base64")},
      {"stray bits in the last character",
       {{"image/png", "cR=="}},
       Result<std::vector<CheckedImage>>(std::unexpect, "image 1 is not valid base64")},
      {"the URL-safe alphabet",
       {{"image/png", "-_-_"}},
       Result<std::vector<CheckedImage>>(std::unexpect, "image 1 is not valid base64")},
      {"exactly 700 KB",
       {image("image/webp", 716'800)},
       std::vector<CheckedImage>{{image("image/webp", 716'800).data, "image/webp"}}},
      {"one byte over",
       {png, image("image/webp", 716'801)},
       Result<std::vector<CheckedImage>>(std::unexpect, "image 2 is 701 KB; at most 700 KB")},
      {"ten", std::vector<Sent>(10, png), std::vector<CheckedImage>(10, CheckedImage{png.data, "image/png"})},
      {"eleven, checked before any is decoded", std::vector<Sent>(11, {"text/plain", "%"}),
       Result<std::vector<CheckedImage>>(std::unexpect, "a message carries at most 10 images")},
  };
  // Compares whole results, so a row checks either the full list of images or the exact text of
  // the error.
  for (const auto& row : rows) EXPECT_EQ(check_sent_images(row.images), row.answer) << row.what;
}

// The three records' definitions as the send_message input and a chat
// message's schema hold them.
TEST(SentImages, RecordSchemasAsWrittenByHand) {
  namespace json = plovern_core::json;
  using json::testing_support::unordered;
  const auto golden = json::testing_support::read_json_file(
      plovern_testing::desktop_source_file("uploads/testdata/sent_record_schemas.json").string());
  // The lookups by name below need an object, so the test ends here if the file holds anything
  // else.
  ASSERT_TRUE(golden.is_object());
  const auto images = *json::root_schema<std::vector<Sent>>();
  // The list's schema only refers to its element by name; the record itself is therefore looked up
  // under "$defs", here and for the two file records.
  EXPECT_EQ(unordered(images.at("items")), unordered(Json{{"$ref", "#/$defs/Sent"}}));
  EXPECT_EQ(unordered(images.at("$defs").at("Sent")), unordered(golden.at("Sent")));
  EXPECT_EQ(unordered(json::root_schema<std::vector<uploads::FileToSend>>()->at("$defs").at("FileToSend")),
            unordered(golden.at("FileToSend")));
  EXPECT_EQ(unordered(json::root_schema<std::vector<uploads::SentFile>>()->at("$defs").at("SentFile")),
            unordered(golden.at("SentFile")));
}

}  // namespace
}  // namespace plovern_lib::pictures
