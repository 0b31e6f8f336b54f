/*
 * Checks the schemas and the JSON reading and writing of the media records. A record made up for
 * the test puts two different types, both called Media, into one schema, which is compared with a
 * whole schema written by hand. A second schema test looks at the names given to the nested types.
 * The last test reads good and bad JSON for a picture and a card, then writes back records with
 * missing optional fields to see what becomes of them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "json/cases.h"
#include "json/record.h"
#include "media/media.h"
#include "refs/ref.h"

namespace plovern_core::media {
namespace {
// A record that holds both kinds of media, as an activity beside a saved ref might.
struct Both {
  // This member must stay first. The short name "Media" goes to the type the schema meets first,
  // so swapping the two members would swap "Media" and "Media2" in the expected schema.
  Media post;
  // A list, so the second type is reached through `items`, one level deeper than the first.
  std::vector<refs::Media> saved;
  bool operator==(const Both&) const = default;
};
}  // namespace
}  // namespace plovern_core::media

namespace plovern_core::json {
// A specialisation has to be declared before its first use and in the namespace of its template.
// That is why the media namespace is closed above and opened again below for the tests. Both is
// still reachable from here, since names in an unnamed namespace are visible throughout their own
// source file.
template <>
inline constexpr auto description<media::Both> =
    record<media::Both>("plovern_core::media::Both", open, "", field("post", &media::Both::post, required),
                        field("saved", &media::Both::saved, required));
}  // namespace plovern_core::json

namespace plovern_core::media {
namespace {

using json::cases::run_all;

// Written by hand: the post media record is used first and keeps "Media"; the
// ref's media, a different type of the same name, takes "Media2".
constexpr const char* kBothSchema = R"json({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "properties": {
    "post": { "$ref": "#/$defs/Media" },
    "saved": { "type": "array", "items": { "$ref": "#/$defs/Media2" } }
  },
  "required": ["post", "saved"],
  "$defs": {
    "Media": {
      "description": "What a post shows besides its text. Empty for a post of text alone. Read back from JSON as\nwritten, so the API keeps it as JSON.",
      "type": "object",
      "properties": {
        "images": { "description": "Its pictures in the order LinkedIn shows them: the photos, a video's cover, a document's\nfirst pages; then those of the post it quotes, if it quotes one.", "type": "array", "items": { "$ref": "#/$defs/Image" } },
        "card": { "description": "The card of what it links to or attaches, if any: the first of its article, job or\ndocument, else the quoted post's.", "anyOf": [{ "$ref": "#/$defs/Card" }, { "type": "null" }] }
      },
      "required": ["images"]
    },
    "Image": {
      "description": "One picture of a post.",
      "type": "object",
      "properties": {
        "kind": { "$ref": "#/$defs/ImageKind" },
        "url": { "description": "LinkedIn's link to it, signed: it stops working after a few weeks.", "type": "string" },
        "width": { "description": "Its size in pixels, when the actor gives it.", "type": ["integer", "null"], "format": "uint32", "minimum": 0 },
        "height": { "type": ["integer", "null"], "format": "uint32", "minimum": 0 }
      },
      "required": ["kind", "url"]
    },
    "ImageKind": {
      "description": "What a picture is of.",
      "oneOf": [
        { "type": "string", "const": "photo", "description": "A photo posted with the post." },
        { "type": "string", "const": "video", "description": "The cover of a video: the video itself is not read." },
        { "type": "string", "const": "page", "description": "A page of an attached document (a PDF carousel)." }
      ]
    },
    "Card": {
      "description": "What a post links to or attaches, as LinkedIn shows it in a card under the text.",
      "type": "object",
      "properties": {
        "kind": { "$ref": "#/$defs/CardKind" },
        "title": { "description": "\"Scaling teams without losing the plot | Acme Talks\", \"Devops Engineer\", \"Dana Whitfield - CV\".", "type": "string" },
        "subtitle": { "description": "The line under it: the site (\"acme.com\"), or, for a job, who hires and where\n(\"Job by Acme · Lisbon, Portugal (Hybrid)\").", "type": ["string", "null"] },
        "url": { "description": "Where it opens; `None` for a document, which opens on the post.", "type": ["string", "null"] },
        "image": { "description": "Its picture: an article's preview, a job's company logo.", "type": ["string", "null"] }
      },
      "required": ["kind", "title"]
    },
    "CardKind": { "type": "string", "enum": ["article", "job", "document"] },
    "Media2": {
      "description": "What a post shows besides its text, as the page showed it. In JSON, by its `kind`:\n\n```json\n{ \"kind\": \"image\", \"url\": \"https://media.licdn.com/dms/image/…\", \"alt\": \"graphical user interface\",\n  \"assetId\": \"…\" }\n{ \"kind\": \"video\", \"coverUrl\": \"https://media.licdn.com/dms/image/…\", \"assetId\": null }\n{ \"kind\": \"document\", \"title\": \"Swipe\" }\n```\n\nLinkedIn's image links are signed and stop working after a few weeks, so a post saved as a\nref keeps a copy of each picture in the org's library (`assetId`, a reference asset), which\nshows in its place; null for one that could not be copied, or saved before copies were kept.",
      "oneOf": [
        {
          "description": "A photo; `alt` is LinkedIn's description of it, when it gives one.",
          "type": "object",
          "additionalProperties": false,
          "properties": {
            "url": { "type": "string" },
            "alt": { "type": ["string", "null"] },
            "assetId": { "type": ["string", "null"], "default": null },
            "kind": { "type": "string", "const": "image" }
          },
          "required": ["kind", "url"]
        },
        {
          "description": "A video, by its cover; null when the page had not drawn it yet. The video itself is not\nkept: LinkedIn streams it, as no file to fetch.",
          "type": "object",
          "additionalProperties": false,
          "properties": {
            "coverUrl": { "type": ["string", "null"] },
            "assetId": { "type": ["string", "null"], "default": null },
            "kind": { "type": "string", "const": "video" }
          },
          "required": ["kind"]
        },
        {
          "description": "A document (a carousel of pages), by its title; null when it shows none.",
          "type": "object",
          "additionalProperties": false,
          "properties": {
            "title": { "type": ["string", "null"] },
            "kind": { "type": "string", "const": "document" }
          },
          "required": ["kind"]
        }
      ]
    }
  }
})json";

// Guards the texts as well as the structure: the descriptions in media.h and those of the ref's
// media are repeated in the expected schema, so rewording one means editing both places.
TEST(MediaSchema, BothMediaTypesInOneSchemaMatchTheGolden) {
  // The expected schema shows two forms of "may be null". An optional string or number adds "null"
  // to its `type`, while the optional card, being a reference, needs an `anyOf` of the reference
  // and null. The two media types also differ in strictness: the variants of Media2 refuse extra
  // properties, and the post's records don't mention them.
  EXPECT_TRUE(json::cases::same_schema(*json::output_schema<Both>(), kBothSchema));
}

TEST(MediaSchema, ImageAndCardKindsTakeTheirShortNames) {
  const auto& defs = (*json::output_schema<Media>())["$defs"];
  // The short names stay free of a number here because no other type in this schema shares them.
  for (const char* name : {"Image", "ImageKind", "Card", "CardKind"}) EXPECT_TRUE(defs.contains(name)) << name;
  // Four, not five: Media is the root of this schema, so it is written in place and has no entry
  // of its own. In the schema of Both it is nested and does get one.
  EXPECT_EQ(defs.size(), 4u);
}

TEST(Media, ReadingCases) {
  // Each case gives a label, the JSON to read and the expected error text. The two width cases sit
  // just outside the range of a 32-bit unsigned number: one below 0, and 4294967296, which is one
  // more than the largest value, 4294967295. Width and height may be missing, but url may not.
  run_all<Image>({
      {"no size", R"({ "kind": "photo", "url": "u" })", ""},
      {"extra key", R"({ "kind": "photo", "url": "u", "alt": "x" })", ""},
      {"gif", R"({ "kind": "gif", "url": "u" })", "unknown variant `gif`, expected one of `photo`, `video`, `page`"},
      {"width -1", R"({ "kind": "photo", "url": "u", "width": -1 })", "invalid value: integer `-1`, expected u32"},
      {"width past u32", R"({ "kind": "photo", "url": "u", "width": 4294967296 })",
       "invalid value: integer `4294967296`, expected u32"},
      {"no url", R"({ "kind": "photo" })", "missing field `url`"},
  });
  // A document has no url of its own and must still be readable, so its case leaves the key out.
  // The title is required whatever the kind, and an unknown kind is refused by name and not
  // replaced by the member's default, article.
  run_all<Card>({
      {"document without url", R"({ "kind": "document", "title": "Dana Whitfield - CV" })", ""},
      {"no title", R"({ "kind": "job" })", "missing field `title`"},
      {"kind outside", R"({ "kind": "poll", "title": "t" })",
       "unknown variant `poll`, expected one of `article`, `job`, `document`"},
      {"extra key", R"({ "kind": "job", "title": "t", "salary": 1 })", ""},
  });
  const auto image = json::from_text<Image>(R"({ "kind": "photo", "url": "u" })");
  // Stops the test if the reading failed, because the next line dereferences the result.
  ASSERT_TRUE(image);
  // Reading and writing isn't a copy of the text: the two sizes missing from the input come back
  // as explicit nulls. The keys follow the order of the fields in the description.
  EXPECT_EQ(json::to_text(*image), R"({"kind":"photo","url":"u","width":null,"height":null})");
  const auto card = json::from_text<Card>(R"({ "kind": "document", "title": "t" })");
  ASSERT_TRUE(card);
  // A document's missing url reads as null in the JSON value, not as an empty string, so a reader
  // can tell "no link" from a link.
  EXPECT_TRUE(json::to_json(*card)["url"].is_null());
}

}  // namespace
}  // namespace plovern_core::media
