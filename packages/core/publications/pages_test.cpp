// The whole publication and the pages of publications and assets: their
// reading rules and their schemas as the tools publish them.
#include <gtest/gtest.h>

#include "assets/asset.h"
#include "ideas/ideas.h"
#include "json/cases.h"
#include "json/record.h"
#include "publications/publications.h"

namespace plovern_core::publications {
namespace {

using json::Json;
using json::cases::run_all;
using json::cases::same_schema;

// Each case is a name, a JSON text and the error its reading must give. Some texts have several
// faults, which pins the one that is told: `{ "id": "p", "status": "sent" }` also lacks `content`
// and more, yet the bad status is reported, so a bad value comes before missing fields.
TEST(PublicationRecords, Reading) {
  run_all<Publication>({
      {"the least", R"({ "id": "p", "status": "draft", "content": "c", "channels": [], "media": [], "posts": [],
        "refIds": [], "tags": [], "later": 1 })", ""},
      {"no posts", R"({ "id": "p", "status": "draft", "content": "c", "channels": [], "media": [], "refIds": [],
        "tags": [] })", "missing field `posts`"},
      {"status outside", R"({ "id": "p", "status": "sent" })",
       "unknown variant `sent`, expected one of `draft`, `scheduled`, `pending`, `processing`, `published`, "
       "`partially-published`, `failed`"},
      {"twice", R"({ "id": "p", "id": "q" })", "duplicate field `id`"},
      {"a list", "[]", "invalid length 0, expected struct Publication with 12 elements"},
  });
  // One bad status refuses the whole page, and the message names the word, not the item. The array
  // form goes by position, in the order the fields are described: `[[], null]` is an empty
  // `publications` and no `next`.
  run_all<PublicationPage>({
      {"last page", R"({ "publications": [] })", ""},
      {"no publications", R"({ "next": "c" })", "missing field `publications`"},
      {"one bad status spoils the page", R"({ "publications": [{ "id": "p", "status": "Draft" }] })",
       "unknown variant `Draft`, expected one of `draft`, `scheduled`, `pending`, `processing`, `published`, "
       "`partially-published`, `failed`"},
      {"a string", R"("p")", "invalid type: string \"p\", expected struct PublicationPage"},
      {"array form", R"([[], null])", ""},
  });
  // `next` may be left out, `assets` may not. A third array element is refused, whereas the
  // unknown key `later` of the object form above is let through.
  run_all<assets::AssetPage>({
      {"last page", R"({ "assets": [] })", ""},
      {"no assets", R"({ "next": null })", "missing field `assets`"},
      {"array form too long", R"([[], null, 1])", "trailing characters"},
  });
  // An unknown key is passed over, but a known key given twice is an error even when both values
  // are the same.
  run_all<ideas::Groups>({
      {"another key", R"({ "groups": [], "more": 1 })", ""},
      {"no groups", R"({})", "missing field `groups`"},
      {"twice", R"({ "groups": [], "groups": [] })", "duplicate field `groups`"},
      {"the list alone in an array", R"([[]])", ""},
  });
  // The list follows the order of the enumerators in Status, and the loop counts along it: `draft`
  // must read as 0, `partially-published` as 5 and `failed` as 6. A status put in the middle of
  // the enum has to be put in the same place here.
  const auto statuses = {"draft", "scheduled", "pending", "processing", "published", "partially-published", "failed"};
  int index = 0;
  for (const char* word : statuses) {
    const auto s = json::from_text<Status>(Json(word).dump());
    // Ends the test on a word that can't be read, since the next line takes the value out of `s`.
    ASSERT_TRUE(s) << word;
    EXPECT_EQ(static_cast<int>(*s), index++) << word;
  }
  // An unset optional is written as null, not left out, so a default Publication still has all
  // twelve keys.
  const auto w = json::to_json(Publication{});
  EXPECT_EQ(w.size(), 12u);
  EXPECT_TRUE(w["createdBy"].is_null());
}

TEST(PublicationRecords, Schemas) {
  // Shared types stand once under `$defs`, here records by their short name and enums by their
  // full one. `required` leaves out the optional fields, such as `scheduledAt` and `ideaId` of
  // Listed. The description texts are spelled out too, so an edit to one in the header has to be
  // repeated here.
  EXPECT_TRUE(same_schema(*json::output_schema<PublicationPage>(), R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema", "type": "object",
    "properties": { "publications": { "type": "array", "items": { "$ref": "#/$defs/Listed" } },
                    "next": { "type": ["string", "null"] } },
    "required": ["publications"],
    "$defs": {
      "Listed": { "type": "object",
        "description": "A publication as a list shows it: what Publora lists of it, and what we know of it. In JSON:\n\n```json\n{ \"id\": \"…\", \"status\": \"draft\", \"content\": \"Hiring is a team sport…\",\n  \"channels\": [\"linkedin-Tz9W5i6ZYG\"], \"scheduledAt\": null, \"media\": 2,\n  \"createdAt\": 1792000000000, \"updatedAt\": 1792000000000, \"ideaId\": null, \"tags\": [] }\n```",
        "properties": {
          "id": { "type": "string" },
          "status": { "$ref": "#/$defs/plovern_core::publications::Status" },
          "content": { "type": "string" },
          "channels": { "type": "array", "items": { "type": "string" } },
          "scheduledAt": { "type": ["integer", "null"], "format": "int64" },
          "media": { "description": "How many files it carries.", "type": "integer", "format": "uint", "minimum": 0 },
          "createdAt": { "type": "integer", "format": "int64" },
          "updatedAt": { "type": "integer", "format": "int64" },
          "ideaId": { "type": ["string", "null"] },
          "tags": { "type": "array", "items": { "$ref": "#/$defs/ContentTag" } } },
        "required": ["id", "status", "content", "channels", "media", "createdAt", "updatedAt", "tags"] },
      "plovern_core::publications::Status": { "type": "string", "enum": ["draft", "scheduled", "pending",
        "processing", "published", "partially-published", "failed"] },
      "ContentTag": { "type": "object",
        "description": "One of the org's content tags, apart from the activity tags. In JSON:\n`{ \"id\": \"…\", \"name\": \"Hiring\", \"createdAt\": 1792000000000 }`.",
        "properties": { "id": { "type": "string" },
          "name": { "description": "Unique in its org whatever its case, 1 to 40 characters.", "type": "string" },
          "createdAt": { "type": "integer", "format": "int64" } },
        "required": ["id", "name", "createdAt"] } } })"));
  EXPECT_EQ((*json::root_schema<PublicationPage>())["description"],
            "A page of publications, the latest made first, and where the next page starts (`None` after\nthe last).");
  EXPECT_EQ((*json::root_schema<assets::AssetPage>())["description"],
            "A page of assets, the latest added first, and the id of the next page's first; `None` after\nthe last.");
  const auto& p = *json::output_schema<Publication>();
  EXPECT_EQ(p["required"], Json::parse(R"(["id","status","content","channels","media","posts","refIds","tags"])"));
  // Publication is described as open, so its schema must not forbid further keys either.
  EXPECT_FALSE(p.contains("additionalProperties"));
  EXPECT_EQ(p["properties"]["scheduledAt"], Json::parse(R"({"description":
    "When it goes (or went) out, in milliseconds; `None` for a draft.","type":["integer","null"],"format":"int64"})"));
  EXPECT_EQ(p["properties"]["firstComment"]["description"],
            "The first comment posted under it, where the platform takes one (LinkedIn's \"link in the\n"
            "first comment\"); `None` for none.");
  EXPECT_EQ(p["properties"]["posts"]["items"]["$ref"], "#/$defs/ChannelPost");
  // These are the types reached through `status`, `media`, `posts` and `tags`; without a
  // definition, a `$ref` like the one above would point at nothing.
  for (const char* def : {"Medium", "ChannelPost", "ContentTag", "plovern_core::publications::Status",
                          "plovern_core::publications::MediumKind"})
    EXPECT_TRUE(p["$defs"].contains(def)) << def;
  // Only the start and the end of the text are pinned, so the JSON example between them can change
  // without failing this test.
  const std::string description = (*json::root_schema<Publication>())["description"];
  EXPECT_TRUE(description.starts_with(
      "A publication, whole, as the API answers it: Publora's post group, and what we know of it.\nIn JSON:"));
  EXPECT_TRUE(description.ends_with(
      "One made in Publora's app has no idea, refs, tags or maker of ours: `createdBy` is `None`."));
}

}  // namespace
}  // namespace plovern_core::publications
