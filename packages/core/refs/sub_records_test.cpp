// The readers of a post's sub-records in both their forms, and the whole
// ref they spoil: each refuses what it does not name, and the array forms
// count their values.
#include <gtest/gtest.h>

#include "json/cases.h"
#include "json/record.h"
#include "refs/ref.h"

namespace plovern_core::refs {
namespace {

using json::Json;
using json::cases::run_all;

TEST(RefSubRecords, ObjectAndArrayForms) {
  // The integer check goes by notation as well as value: 1e3 is a whole number but is refused as
  // floating point. The next row is one above the largest i64, 9223372036854775807. In the array
  // form each of the three places must be filled, with null for an unset count, so two values are
  // too few even though the object form may leave keys out.
  run_all<Counts>({
      {"6, null, 1", R"({ "reactions": 6, "comments": null, "reposts": 1 })", ""},
      {"reactions alone", R"({ "reactions": 6 })", ""},
      {"a fraction", R"({ "reactions": 1.5 })", "invalid type: floating point `1.5`, expected i64"},
      {"an exponent", R"({ "reactions": 1e3 })", "invalid type: floating point `1000.0`, expected i64"},
      {"beyond 64 bits", R"({ "reactions": 9223372036854775808 })",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"three values", "[1, null, 2]", ""},
      {"two values", "[1, 2]", "invalid length 2, expected struct Counts with 3 elements"},
      {"four values", "[1, 2, 3, 4]", "trailing characters"},
      {"twice", R"({ "reactions": 1, "reactions": 2 })", "duplicate field `reactions`"},
      {"null", "null", "invalid type: null, expected struct Counts"},
  });
  // Values in an array are matched by position, so the fourth one here is the headline. The same
  // words under a key of their own, followers, are refused.
  run_all<Author>({
      {"empty object", "{}", ""},
      {"followers", R"({ "followers": 5 })",
       "unknown field `followers`, expected one of `name`, `url`, `pictureUrl`, `headline`"},
      {"null", "null", "invalid type: null, expected struct Author"},
      {"four values", R"(["Acme", null, null, "5 followers"])", ""},
      {"three values", R"(["Acme", null, null])", "invalid length 3, expected struct Author with 4 elements"},
  });
  run_all<Posted>({
      {"at alone", R"({ "at": 1 })", "missing field `precision`"},
      {"two integers", "[1792071206994, 86400000]", ""},
      {"one integer", "[1792071206994]", "invalid length 1, expected struct Posted with 2 elements"},
      {"a string", R"("2d")", "invalid type: string \"2d\", expected struct Posted"},
  });
  // In the array form the first value is the kind and the lengths count only what follows it,
  // which is why an image array with nothing but its kind reports length 0 out of 3. The last
  // place, assetId, may be left off: two values after the kind are enough for an image and one for
  // a video. In the object form kind may follow other keys, so the reader cannot rely on seeing it
  // first.
  run_all<Media>({
      {"url before kind", R"({ "url": "u", "kind": "image" })", ""},
      {"video alone", R"({ "kind": "video" })", ""},
      {"image alone", R"({ "kind": "image" })", "missing field `url`"},
      {"asset id null", R"({ "kind": "image", "url": "u", "alt": null, "assetId": null })", ""},
      {"kind twice", R"({ "kind": "image", "url": "u", "kind": "video" })", "duplicate field `kind`"},
      {"word outside", R"({ "kind": "carousel" })",
       "unknown variant `carousel`, expected one of `image`, `video`, `document`"},
      {"pages", R"({ "kind": "document", "title": "t", "pages": 3 })", "unknown field `pages`, expected `title`"},
      {"image array", R"(["image", "u", null])", ""},
      {"image array with its copy", R"(["image", "u", null, "a1"])", ""},
      {"image array without its address", R"(["image"])",
       "invalid length 0, expected struct variant Media::Image with 3 elements"},
      {"image array too long", R"(["image", "u", null, "a1", 5])", "trailing characters"},
      {"video array", R"(["video", null])", ""},
      {"document array", R"(["document", "Swipe"])", ""},
      {"document array too long", R"(["document", "Swipe", 1])", "trailing characters"},
      {"empty array", "[]", "missing field `kind`"},
  });
  // A single medium is not taken as a list of one; the list has to be an array, though it may be
  // empty.
  run_all<std::vector<Media>>({
      {"an object", R"({ "kind": "video" })", "invalid type: map, expected a sequence"},
      {"empty", "[]", ""},
  });
  const auto image = json::from_text<Media>(R"(["image", "u", null])");
  ASSERT_TRUE(image) << image.error();
  // Comparing the whole struct shows that the place left off becomes an unset assetId and that the
  // values before it did not shift.
  EXPECT_EQ(std::get<medium::Image>(*image), (medium::Image{"u", std::nullopt, std::nullopt}));
  EXPECT_EQ(json::to_text(*json::from_text<Counts>(R"({ "reactions": 6, "reposts": 1 })")),
            R"({"reactions":6,"comments":null,"reposts":1})");
}

// The same faults inside a ref spoil the whole of it, while the ref itself
// passes over keys it does not know.
TEST(RefSubRecords, SpoilTheirRef) {
  // Stays open after the comma on purpose: each row's rest supplies author, media and counts, the
  // mandatory keys not given here, and then the closing brace.
  const std::string head = R"({ "id": "r1", "kind": "linkedin-post", "savedBy": "u", "createdAt": 1, "updatedAt": 2,
    "tags": [], )";
  // The rest is a std::string so that it can be joined to head; an empty error marks a row whose
  // ref must be read.
  struct Row {
    const char* name;
    std::string rest;
    const char* error;
  } rows[] = {
      {"extra top-level key", R"("author": {}, "media": [], "counts": {}, "score": 1 })", ""},
      {"extra key in author", R"("author": { "x": 1 }, "media": [], "counts": {} })",
       "unknown field `x`, expected one of `name`, `url`, `pictureUrl`, `headline`"},
      {"extra key in counts", R"("author": {}, "media": [], "counts": { "x": 1 } })",
       "unknown field `x`, expected one of `reactions`, `comments`, `reposts`"},
      {"extra key in posted", R"("author": {}, "media": [], "counts": {}, "posted": { "at": 1, "precision": 2, "x": 1 } })",
       "unknown field `x`, expected `at` or `precision`"},
      {"extra key in file", R"("author": {}, "media": [], "counts": {},
        "file": { "name": "n", "kind": "file", "mime": "m", "bytes": 1, "x": 1 } })",
       "unknown field `x`, expected one of `name`, `kind`, `mime`, `bytes`"},
      {"extra key in a medium", R"("author": {}, "media": [{ "kind": "video", "x": 1 }], "counts": {} })",
       "unknown field `x`, expected `coverUrl` or `assetId`"},
      {"no media", R"("author": {}, "counts": {} })", "missing field `media`"},
      {"author null", R"("author": null, "media": [], "counts": {} })", "invalid type: null, expected struct Author"},
      {"posted with at alone", R"("author": {}, "media": [], "counts": {}, "posted": { "at": 1 } })",
       "missing field `precision`"},
  };
  for (const auto& row : rows) {
    // Names the row in a failure message, since the rows share the same assertions.
    SCOPED_TRACE(row.name);
    const auto read = json::from_text<Ref>(head + row.rest);
    if (std::string_view(row.error).empty()) {
      EXPECT_TRUE(read) << read.error();
    } else {
      // Stops the test when a ref that should be refused is read, because the next line needs an
      // error to look at.
      ASSERT_FALSE(read);
      // The rows give only the message, so the error goes through without_position before the
      // comparison; the place of the fault in the joined text does not matter.
      EXPECT_EQ(json::cases::without_position(read.error()), row.error);
    }
  }
  // Kinds are matched with their case, so Link is not link. In the last row two values are given
  // but the error says 7: the number is the place where the reader gave up, not the length of the
  // array.
  run_all<Ref>({
      {"Link", R"({ "id": "r1", "kind": "Link" })",
       "unknown variant `Link`, expected one of `linkedin-post`, `link`, `text`, `file`"},
      {"a link without urn, posted or file", R"({ "id": "r1", "kind": "link", "urn": null, "author": {}, "media": [],
        "counts": {}, "tags": [], "savedBy": "u", "createdAt": 1, "updatedAt": 2 })", ""},
      {"a number", "5", "invalid type: integer `5`, expected struct Ref"},
      {"too few values", R"(["r1", "link"])", "invalid length 7, expected struct Ref with 24 elements"},
  });
  // The array form of all 24 values reads as the object form does.
  const auto link = json::from_text<Ref>(R"({ "id": "r1", "kind": "link", "author": {}, "media": [], "counts": {},
    "tags": [], "savedBy": "u", "createdAt": 1, "updatedAt": 2 })");
  ASSERT_TRUE(link);
  Json values = Json::array();
  const Json written = json::to_json(*link);
  // Takes the values in written order, which must be the order the array reader expects; a Json
  // type that sorted its keys would put them in the wrong places. Unset fields count as well,
  // since they are written as null and so keep the later values in position.
  for (const auto& [key, value] : written.items()) values.push_back(value);
  const auto from_array = json::from_text<Ref>(values.dump());
  ASSERT_TRUE(from_array) << from_array.error();
  EXPECT_EQ(*from_array, *link);
}

}  // namespace
}  // namespace plovern_core::refs
