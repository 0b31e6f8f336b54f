/*
 * Pins how Ref, its nested records and Asset are read from JSON, written back and described as a
 * schema. The tables handed to run_all pair an input with the error text it should give, so the
 * wording of the reader's messages is fixed here too. Ref and Asset pass over keys they do not
 * know, while the records nested in a ref refuse them, and the checks on Ref's schema hold
 * additionalProperties to that same split. Optional fields left unset are written out as null.
 */
#include <gtest/gtest.h>

#include "assets/asset.h"
#include "json/cases.h"
#include "json/record.h"
#include "refs/ref.h"

namespace plovern_core::refs {
namespace {

using json::Json;
using json::cases::run_all;

// Holds just the nine keys a ref cannot be read without. The author and counts objects may be
// empty because their own fields are optional.
constexpr const char* kBare = R"({ "id": "r1", "kind": "link", "author": {}, "media": [], "counts": {}, "tags": [],
  "savedBy": "u1", "createdAt": 1, "updatedAt": 2 })";

TEST(Ref, LinkWritesEveryOtherKindsFieldEmpty) {
  const auto r = json::from_text<Ref>(kBare);
  ASSERT_TRUE(r) << r.error();
  const Json w = json::to_json(*r);
  // The nine keys of the input plus the fifteen listed below make 24, so a field added to Ref
  // changes this count even when it is unset.
  EXPECT_EQ(w.size(), 24u);
  for (const char* key : {"urn", "assetId", "file", "source", "context", "posted", "pageUrl", "activityId", "url",
                          "text", "title", "site", "imageUrl", "pageLength", "note"})
    EXPECT_TRUE(w[key].is_null()) << key;
  EXPECT_EQ(w["media"], Json::array());
  // An empty nested object does not come back as an empty object: its unset fields are spelled out
  // as null, just like those of the ref.
  EXPECT_EQ(w["author"], Json::parse(R"({"name": null, "url": null, "pictureUrl": null, "headline": null})"));
  EXPECT_EQ(w["counts"], Json::parse(R"({"reactions": null, "comments": null, "reposts": null})"));
}

TEST(Ref, ReadingCases) {
  // The last row gives only an id and a kind, yet its error names the kind: a bad word is refused
  // when its value is read, before the reader looks for missing keys. A row about a missing key
  // therefore needs valid values in the keys it does give.
  run_all<Ref>({
      {"extra score", R"({ "id": "r1", "kind": "text", "author": {}, "media": [], "counts": {}, "tags": [],
        "savedBy": "u", "createdAt": 1, "updatedAt": 2, "score": 9 })", ""},
      {"no savedBy", R"({ "id": "r1", "kind": "text", "author": {}, "media": [], "counts": {}, "tags": [],
        "createdAt": 1, "updatedAt": 2 })", "missing field `savedBy`"},
      {"kind outside", R"({ "id": "r1", "kind": "video" })",
       "unknown variant `video`, expected one of `linkedin-post`, `link`, `text`, `file`"},
  });
  run_all<Author>({{"extra score", R"({ "name": "Acme", "score": 9 })",
                    "unknown field `score`, expected one of `name`, `url`, `pictureUrl`, `headline`"}});
  run_all<Counts>({
      {"hidden counts stay null", R"({ "reactions": 12, "comments": null, "reposts": null })", ""},
      {"extra", R"({ "views": 1 })", "unknown field `views`, expected one of `reactions`, `comments`, `reposts`"},
  });
  // The end of the message follows the number of known fields: two are joined with "or", three or
  // more come after "one of", and a single one, as for a document below, stands alone.
  run_all<Posted>({
      {"two days", R"({ "at": 1791820800000, "precision": 86400000 })", ""},
      {"no precision", R"({ "at": 1 })", "missing field `precision`"},
      {"extra", R"({ "at": 1, "precision": 2, "text": "2d" })", "unknown field `text`, expected `at` or `precision`"},
  });
  run_all<RefFile>({
      {"no bytes", R"({ "name": "pricing.png", "kind": "image", "mime": "image/png" })", "missing field `bytes`"},
      {"extra", R"({ "name": "n", "kind": "file", "mime": "m", "bytes": 1, "x": 0 })",
       "unknown field `x`, expected one of `name`, `kind`, `mime`, `bytes`"},
  });
  // The kind decides which other keys are allowed and needed: an image must have its url, and a
  // document knows only title. The tag itself is not listed among the expected fields.
  run_all<Media>({
      {"image without assetId", R"({ "kind": "image", "url": "u" })", ""},
      {"image without url", R"({ "kind": "image" })", "missing field `url`"},
      {"gif", R"({ "kind": "gif" })", "unknown variant `gif`, expected one of `image`, `video`, `document`"},
      {"extra key in a medium", R"({ "kind": "document", "title": "Swipe", "pages": 3 })",
       "unknown field `pages`, expected `title`"},
      {"no kind", R"({ "url": "u" })", "missing field `kind`"},
  });
  const auto counts = json::from_text<Counts>(R"({ "reactions": 12 })");
  ASSERT_TRUE(counts);
  EXPECT_EQ(json::to_text(*counts), R"({"reactions":12,"comments":null,"reposts":null})");
  // Here kind comes second but is written first, so the output order follows the type and not the
  // input.
  const auto image = json::from_text<Media>(R"({ "url": "u", "kind": "image" })");
  ASSERT_TRUE(image);
  EXPECT_EQ(json::to_text(*image), R"({"kind":"image","url":"u","alt":null,"assetId":null})");
}

TEST(RefSchema, Particulars) {
  // The reference is taken through the returned pointer without keeping that pointer, so the
  // schema has to be owned beyond this statement.
  const auto& s = *json::output_schema<Ref>();
  EXPECT_EQ(s["required"],
            Json::parse(R"(["id","kind","author","media","counts","tags","savedBy","createdAt","updatedAt"])"));
  // Enums appear in $defs under their qualified names because refs and assets each have a Kind;
  // the bare name could not tell them apart. Records such as RefFile and Posted keep the bare
  // name.
  EXPECT_EQ(s["properties"]["kind"]["$ref"], "#/$defs/plovern_core::refs::Kind");
  EXPECT_EQ(s["properties"]["file"]["anyOf"][0]["$ref"], "#/$defs/RefFile");
  EXPECT_EQ(s["properties"]["posted"], Json::parse(R"({"anyOf":[{"$ref":"#/$defs/Posted"},{"type":"null"}]})"));
  EXPECT_EQ(s["properties"]["media"], Json::parse(R"({"type":"array","items":{"$ref":"#/$defs/Media"}})"));
  EXPECT_EQ(s["properties"]["tags"]["items"]["$ref"], "#/$defs/ContentTag");
  // An optional plain value lists null as a second type, whereas an optional record such as posted
  // needs anyOf with a reference.
  EXPECT_EQ(s["properties"]["pageLength"]["type"], Json::parse(R"(["integer","null"])"));
  // Left open to match the reader, which accepts a ref with an extra score; Author below is closed
  // because its reader refuses one.
  EXPECT_FALSE(s.contains("additionalProperties"));
  const auto& defs = s["$defs"];
  EXPECT_EQ(defs["Author"]["additionalProperties"], false);
  // With no mandatory field the required key is left out altogether, not written as an empty list.
  EXPECT_FALSE(defs["Author"].contains("required"));
  EXPECT_EQ(defs["RefFile"]["properties"]["kind"]["$ref"], "#/$defs/plovern_core::assets::Kind");
  for (const auto& variant : defs["Media"]["oneOf"]) {
    EXPECT_EQ(variant["additionalProperties"], false);
    EXPECT_EQ(variant["required"][0], "kind");
    // On an object, back() gives the last property, so this pins kind to the end of properties
    // although it comes first in required.
    EXPECT_EQ(variant["properties"].back()["const"], variant["properties"]["kind"]["const"]);
  }
  EXPECT_EQ(defs["Media"]["oneOf"][0]["properties"]["assetId"]["default"], Json(nullptr));
}

TEST(Asset, ReadingCases) {
  // This input lacks inUse and shippedAt and has an extra width: the first two must read as unset,
  // and the last is dropped and does not return on writing.
  constexpr const char* old_server = R"({ "id": "a1", "kind": "image", "name": "team.png", "mime": "image/png",
    "bytes": 48213, "purpose": "reference", "source": "upload", "tags": [], "createdBy": "u", "createdAt": 1,
    "updatedAt": 2, "width": 10 })";
  const auto a = json::from_text<assets::Asset>(old_server);
  ASSERT_TRUE(a) << a.error();
  EXPECT_FALSE(a->in_use);
  const Json w = json::to_json(*a);
  EXPECT_TRUE(w["inUse"].is_null());
  EXPECT_TRUE(w["shippedAt"].is_null());
  EXPECT_FALSE(w.contains("width"));
  // The first three rows hold a single key each and still fail on its word, not on the missing
  // keys. The mime row has to be complete otherwise.
  run_all<assets::Asset>({
      {"design system with a blank", R"({ "purpose": "design system" })",
       "unknown variant `design system`, expected one of `content`, `design-system`, `reference`"},
      {"source outside", R"({ "source": "ftp" })",
       "unknown variant `ftp`, expected one of `upload`, `url`, `ref`, `activity`"},
      {"use outside", R"({ "inUse": "kept" })", "unknown variant `kept`, expected one of `shipped`, `post`, `ref`"},
      {"no mime", R"({ "id": "a1", "kind": "image", "name": "n", "bytes": 1, "purpose": "content", "source": "url",
        "tags": [], "createdBy": "u", "createdAt": 1, "updatedAt": 2 })", "missing field `mime`"},
  });
  const auto& s = *json::output_schema<assets::Asset>();
  EXPECT_EQ(s["properties"]["inUse"]["default"], Json(nullptr));
  EXPECT_EQ(s["properties"]["inUse"]["anyOf"][0]["$ref"], "#/$defs/plovern_core::assets::Use");
  for (const char* name : {"plovern_core::assets::Kind", "plovern_core::assets::Purpose", "plovern_core::assets::Source",
                           "plovern_core::assets::Use"})
    EXPECT_TRUE(s["$defs"].contains(name)) << name;
  EXPECT_FALSE(s["$defs"].contains("Kind"));
  EXPECT_FALSE(s["$defs"].contains("Source"));
  EXPECT_EQ(s["required"], Json::parse(R"(["id","kind","name","mime","bytes","purpose","source","tags","createdBy",
                                            "createdAt","updatedAt"])"));
}

}  // namespace
}  // namespace plovern_core::refs
