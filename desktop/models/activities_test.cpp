/*
 * Pins down the JSON form of the activity records: the schemas made for them, the text written
 * from them and the message a malformed input gives. The schema tests compare with two golden
 * texts kept here, and the larger one leaves the counts' nested definitions to the smaller. The
 * reading tests hand run_all a table whose rows hold a name, an input and the error expected, if
 * any. The round trips read a text, write it back and compare, which shows the order of members,
 * the nulls and the defaults.
 */
#include "desktop/models/activities.h"

#include <gtest/gtest.h>

#include "json/cases.h"

namespace plovern_lib::models::activities {
namespace {

namespace json = plovern_core::json;
using json::cases::run_all;

// Written by hand from the record's documentation; the definitions of the
// media's pictures and card, and of the counts' kinds, are left to their
// own goldens.
constexpr const char* kActivitySchema = R"json({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "properties": {
    "id": { "type": "string" },
    "leadId": { "type": "string" },
    "leadName": { "type": ["string", "null"] },
    "leadUrl": { "type": "string" },
    "leadPicture": { "description": "The lead's profile picture, as the latest scrape found it.", "type": ["string", "null"] },
    "leadStage": {
      "description": "The lead's stage in the cycle from the first comment to a customer (docs/warm.md), as the\nAPI decided it, shown as its coloured icon beside their name; `None` until first decided,\nand from an API that sends none yet (`default`).",
      "anyOf": [{ "$ref": "#/$defs/plovern_core::stages::stage::Stage" }, { "type": "null" }],
      "default": null
    },
    "leadTags": {
      "description": "The names of the org's lead tags on the lead (\"Decision maker\"), in the order the tags\nwere added: who the lead is, beside the activity's own `tags`. Empty for an untagged\nlead, and from an API that sends none yet (`default`).",
      "type": "array", "items": { "type": "string" }, "default": []
    },
    "kind": { "$ref": "#/$defs/plovern_core::activities::Kind" },
    "url": { "type": "string" },
    "text": { "type": ["string", "null"] },
    "occurredAt": { "type": ["integer", "null"], "format": "int64" },
    "target": { "anyOf": [{ "$ref": "#/$defs/Target" }, { "type": "null" }] },
    "media": {
      "description": "What the post shows besides its text (photos, a video's cover, a document's pages, the\ncard of a link or job), read from the stored Apify item (src/media): the lead's own\npost's, or, for a comment or repost, the post it was on. Images whose links expired are\nleft out.",
      "$ref": "#/$defs/Media"
    },
    "summary": {
      "description": "What a post is about, in one or two Arabic sentences, written with its proposal\n(src/engagement); `None` for a comment, and until the proposal is written.",
      "type": ["string", "null"]
    },
    "importance": {
      "description": "How much it matters to the user, judged with its proposal; `None` until the proposal is\nwritten, and for one written before importance existed.",
      "anyOf": [{ "$ref": "#/$defs/plovern_core::activities::Importance" }, { "type": "null" }]
    },
    "tags": {
      "description": "The names of the user's tags Claude attached to it with its proposal, in the order the\nuser added them; empty when none fits, or until the proposal is written.",
      "type": "array", "items": { "type": "string" }
    },
    "engagement": {
      "description": "How a post is doing, as last counted; `None` for a comment, and for a post whose item\nhad no counts.",
      "anyOf": [{ "$ref": "#/$defs/Counted" }, { "type": "null" }]
    },
    "createdAt": { "description": "When we first saw it.", "type": "integer", "format": "int64" },
    "settledAt": {
      "description": "When the user settled it, having engaged with it or chosen not to; `None` while it waits\nin their review.",
      "type": ["integer", "null"], "format": "int64"
    },
    "snoozedUntil": {
      "description": "Until when the user snoozed it, in milliseconds: it is out of their review until then,\nand back after on its own. `None` for one never snoozed, or woken since.",
      "type": ["integer", "null"], "format": "int64"
    },
    "archivedAt": {
      "description": "When the user archived it out of their review, onto its Archived shelf; `None` for one\nin it.",
      "type": ["integer", "null"], "format": "int64"
    },
    "proposalId": {
      "description": "The proposal answering it, and where it stands; both `None` when it has none (a reaction,\nor an activity collected before proposals existed). The proposal itself is read on demand.",
      "type": ["string", "null"]
    },
    "proposalStatus": { "anyOf": [{ "$ref": "#/$defs/plovern_core::proposals::Status" }, { "type": "null" }] }
  },
  "required": ["id", "leadId", "leadUrl", "kind", "url", "media", "tags", "createdAt"],
  "$defs": {
    "plovern_core::stages::stage::Stage": {
      "type": "string",
      "enum": ["new", "warming", "warm", "invited", "connected", "messaged", "converted", "cold", "abandoned"]
    },
    "plovern_core::activities::Kind": { "type": "string", "enum": ["post", "comment", "reaction"] },
    "Target": {
      "description": "The post a comment or reaction was made on.",
      "type": "object",
      "properties": {
        "url": { "type": "string" },
        "text": { "type": ["string", "null"] },
        "author": { "type": ["string", "null"] },
        "authorPicture": { "description": "The author's profile picture; the link expires after a few weeks.", "type": ["string", "null"] },
        "authorUrl": { "description": "The author's LinkedIn page, a person's or a company's, without tracking parameters.", "type": ["string", "null"] }
      },
      "required": ["url"]
    },
    "Media": {
      "description": "What a post shows besides its text. Empty for a post of text alone. Read back from JSON as\nwritten, so the API keeps it as JSON.",
      "type": "object",
      "properties": {
        "images": { "description": "Its pictures in the order LinkedIn shows them: the photos, a video's cover, a document's\nfirst pages; then those of the post it quotes, if it quotes one.", "type": "array", "items": { "$ref": "#/$defs/Image" } },
        "card": { "description": "The card of what it links to or attaches, if any: the first of its article, job or\ndocument, else the quoted post's.", "anyOf": [{ "$ref": "#/$defs/Card" }, { "type": "null" }] }
      },
      "required": ["images"]
    },
    "plovern_core::activities::Importance": { "type": "string", "enum": ["high", "medium", "low"] },
    "Counted": {
      "description": "A post's engagement and when it was counted: when the run that last found the post stored\nit. The counts only change when a run finds the post again, so they say as much about how\nlong it had been up then as about how well it does.",
      "type": "object",
      "properties": {
        "reactions": { "type": "integer", "format": "int64" },
        "comments": { "type": "integer", "format": "int64" },
        "shares": { "type": "integer", "format": "int64" },
        "kinds": { "type": "array", "items": { "$ref": "#/$defs/ReactionCount" } },
        "countedAt": { "type": "integer", "format": "int64" }
      },
      "required": ["reactions", "comments", "shares", "kinds", "countedAt"]
    },
    "plovern_core::proposals::Status": { "type": "string", "enum": ["writing", "written", "failed", "cancelled"] }
  }
})json";

// Counted alone: the counts' own description nowhere, ReactionCount and the
// reaction kind its only definitions.
constexpr const char* kCountedSchema = R"json({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "properties": {
    "reactions": { "type": "integer", "format": "int64" },
    "comments": { "type": "integer", "format": "int64" },
    "shares": { "type": "integer", "format": "int64" },
    "kinds": { "type": "array", "items": { "$ref": "#/$defs/ReactionCount" } },
    "countedAt": { "type": "integer", "format": "int64" }
  },
  "required": ["reactions", "comments", "shares", "kinds", "countedAt"],
  "$defs": {
    "ReactionCount": {
      "description": "How many gave the post one kind of reaction.",
      "type": "object",
      "properties": {
        "reaction": { "$ref": "#/$defs/plovern_core::engagements::Reaction" },
        "count": { "type": "integer", "format": "int64" }
      },
      "required": ["reaction", "count"]
    },
    "plovern_core::engagements::Reaction": {
      "type": "string", "enum": ["like", "celebrate", "support", "love", "insightful", "funny"]
    }
  }
})json";

// Compares the schema in pieces. Definitions covered elsewhere are checked first and erased from a
// copy, and the rest must match kActivitySchema. Six entries of `$defs` go this way: four of the
// media's and two of the counts'. The seven left are those kActivitySchema lists, so a new nested
// type needs a place in one of the goldens.
TEST(ActivitySchema, MatchesTheGoldenAndIsSharedOnASecondRequest) {
  // Held until the end of the test: the comparison of addresses below means something only while
  // this schema is alive, as a freed one's address could be used again.
  const auto first = json::output_schema<Activity>();
  // The media's pictures and card are as their own golden (beside the
  // media record's) has them.
  json::Json made = *first;
  // These come from the schema made for Media, not from a text, so the loop shows that both
  // records carry the same definitions and not what those definitions say.
  const json::Json& media_defs = (*json::output_schema<plovern_core::media::Media>())["$defs"];
  for (const char* name : {"Image", "ImageKind", "Card", "CardKind"}) {
    EXPECT_EQ(made["$defs"][name], media_defs[name]) << name;
    // Erased from the copy only: `first` points to the shared schema, whose properties and
    // description are looked at again below.
    made["$defs"].erase(name);
  }
  // The counts' definitions are those of the counts' own golden.
  const auto counted_defs = json::Json::parse(kCountedSchema)["$defs"];
  // same_schema takes its golden as text, so each parsed definition is turned back into text by
  // dump(). Both names have to be erased before the comparison below, since kActivitySchema refers
  // to ReactionCount without defining it.
  for (const char* name : {"ReactionCount", "plovern_core::engagements::Reaction"}) {
    EXPECT_TRUE(json::cases::same_schema(made["$defs"][name], counted_defs[name].dump())) << name;
    made["$defs"].erase(name);
  }
  EXPECT_TRUE(json::cases::same_schema(made, kActivitySchema));
  // Compares addresses, not contents: the second request has to hand out the same object, where an
  // equal but newly made schema would fail.
  EXPECT_EQ(first.get(), json::output_schema<Activity>().get());
  // Collects the property names as the schema lists them, to check that they follow the record's
  // order. Sorted by name they would start with `archivedAt` and end with `url`, so the two ends
  // are enough to tell the orders apart.
  std::vector<std::string> keys;
  for (const auto& [k, v] : (*first)["properties"].items()) keys.push_back(k);
  EXPECT_EQ(keys.front(), "id");
  EXPECT_EQ(keys.back(), "proposalStatus");
  // One property for each member of Activity, the same 23 the array form asks for. Adding a member
  // means changing this number, the golden and the array cases below.
  EXPECT_EQ(keys.size(), 23u);
  // output_schema leaves out the record's own description at the top, though the definitions
  // nested in it keep theirs, as Target does in the golden. root_schema is the one that keeps it.
  EXPECT_FALSE(first->contains("description"));
  EXPECT_EQ((*json::root_schema<Activity>())["description"],
            "An activity in the feed, with the lead who did it.");
}

// Counted has no key for its inner Engagement: the golden lists the four counts directly beside
// `countedAt`, all five required, and has no definition named Engagement.
TEST(CountedSchema, MatchesTheGolden) {
  const auto counted = json::output_schema<Counted>();
  EXPECT_TRUE(json::cases::same_schema(*counted, kCountedSchema));
  // `counted` is still held here, so equal addresses mean one shared schema and not a reused
  // address.
  EXPECT_EQ(counted.get(), json::output_schema<Counted>().get());
}

// A full activity, every member present.
constexpr const char* kFull = R"({
  "id": "a1", "leadId": "l1", "leadName": "Dana", "leadUrl": "https://www.linkedin.com/in/dana",
  "leadPicture": "https://p/1.jpg", "leadStage": "warm", "leadTags": ["Decision maker"], "kind": "post",
  "url": "https://www.linkedin.com/feed/update/urn:li:activity:1", "text": "Hello", "occurredAt": 1790000000000,
  "target": { "url": "https://t", "text": null, "author": "Lee", "authorPicture": null, "authorUrl": null },
  "media": { "images": [{ "kind": "photo", "url": "https://i/1", "width": 800, "height": 600 }],
             "card": { "kind": "document", "title": "Dana Whitfield - CV", "subtitle": null, "url": null, "image": null } },
  "summary": "About hiring.", "importance": "high", "tags": ["Hiring"],
  "engagement": { "reactions": 12, "comments": 3, "shares": 1,
                  "kinds": [{ "reaction": "like", "count": 9 }, { "reaction": "celebrate", "count": 3 }],
                  "countedAt": 1792000000000 },
  "createdAt": 1791000000000, "settledAt": null, "snoozedUntil": 1793000000000, "archivedAt": null,
  "proposalId": "p1", "proposalStatus": "written" })";

// Only the required members.
constexpr const char* kBare = R"({ "id": "a1", "leadId": "l1", "leadUrl": "u", "kind": "comment", "url": "v",
  "media": { "images": [] }, "tags": [], "createdAt": 5 })";

// Goes from text to record and back for the smallest and the fullest activity. The bare one shows
// what is filled in for missing members, the full one that nothing is lost on the way.
TEST(Activity, WritesEveryMemberInOrderWithNullsAndEmptyLists) {
  const auto bare = json::from_text<Activity>(kBare);
  // ASSERT and not EXPECT, because the next lines dereference the result and a failed read has to
  // end the test here. The message calls error() only when the check fails.
  ASSERT_TRUE(bare) << bare.error();
  // Compared as exact text, so order and spacing count too. kBare gives 8 members and 23 come
  // back: the missing optional ones as null, `leadTags` as an empty list, and the media's missing
  // `card` as null inside its own object.
  EXPECT_EQ(
      json::to_text(*bare),
      R"({"id":"a1","leadId":"l1","leadName":null,"leadUrl":"u","leadPicture":null,"leadStage":null,)"
      R"("leadTags":[],"kind":"comment","url":"v","text":null,"occurredAt":null,"target":null,)"
      R"("media":{"images":[],"card":null},"summary":null,"importance":null,"tags":[],"engagement":null,)"
      R"("createdAt":5,"settledAt":null,"snoozedUntil":null,"archivedAt":null,"proposalId":null,)"
      R"("proposalStatus":null})");
  const auto full = json::from_text<Activity>(kFull);
  ASSERT_TRUE(full) << full.error();
  // Works because kFull spells out its empty members as null, down to the card's `subtitle` and
  // the target's `text`. Were one left out there, the null written for it would make the two sides
  // differ.
  EXPECT_EQ(json::to_json(*full), json::Json::parse(kFull));
  // Reads from the parsed value instead of text, which takes the other reader through every member
  // as well.
  const auto again = json::from_value<Activity>(json::to_json(*full));
  ASSERT_TRUE(again) << again.error();
  // Memberwise equality reaches into the nested records and lists, so one lost value anywhere in
  // the activity fails here.
  EXPECT_EQ(*again, *full);
  // The first `engagement` is the activity's optional Counted, the second the counts within it.
  // Index 1 holds `celebrate` as in the input, so the kinds keep their order.
  EXPECT_EQ(full->engagement->engagement.kinds[1].reaction, plovern_core::engagements::Reaction::celebrate);
}

// Covers what is let through, such as unknown members, nulls and white space at the end, and what
// is refused, with the message for each.
TEST(Activity, ReadingCases) {
  // One value short: the last, `proposalStatus`, is left out. An object may omit that member, but
  // the array form goes by position and needs all 23. One value too few is reported as a wrong
  // length, one too many as trailing characters.
  constexpr const char* kArray22 =
      R"(["a", "l", null, "u", null, null, [], "post", "v", null, null, null, {"images": []}, null, null, [], null,
          5, null, null, null, null])";
  // Many inputs are fragments on purpose. `{ "kind": "repost" }` lacks seven required members and
  // still reports the bad kind, because a value is checked as it is read and missing members only
  // once the object ends. Where several are missing, the first in the record's order is named:
  // `id`, not `createdAt`. There is no partial result either: one image with an unknown kind fails
  // the whole activity, though the image before it is good.
  run_all<Activity>({
      {"an unknown member with any value", R"({ "id": "a1", "leadId": "l1", "leadUrl": "u", "kind": "comment",
        "url": "v", "media": { "images": [] }, "tags": [], "createdAt": 5, "extra": { "deep": [1, 2] } })",
       ""},
      {"null optional members",
       R"({ "id": "a1", "leadId": "l1", "leadUrl": "u", "kind": "comment", "url": "v",
        "media": { "images": [] }, "tags": [], "createdAt": 5, "importance": null, "target": null,
        "engagement": null, "proposalStatus": null, "leadStage": null })",
       ""},
      {"lead tags null", R"({ "leadTags": null })", "invalid type: null, expected a sequence"},
      {"no tags", R"({ "id": "a1", "leadId": "l1", "leadUrl": "u", "kind": "comment", "url": "v",
        "media": { "images": [] }, "createdAt": 5 })",
       "missing field `tags`"},
      {"no media", R"({ "id": "a1", "leadId": "l1", "leadUrl": "u", "kind": "comment", "url": "v", "tags": [],
        "createdAt": 5 })",
       "missing field `media`"},
      {"neither id nor createdAt", R"({ "leadId": "l1", "leadUrl": "u", "kind": "comment", "url": "v",
        "media": { "images": [] }, "tags": [] })",
       "missing field `id`"},
      {"kind repost", R"({ "kind": "repost" })",
       "unknown variant `repost`, expected one of `post`, `comment`, `reaction`"},
      {"importance other", R"({ "importance": "other" })",
       "unknown variant `other`, expected one of `high`, `medium`, `low`"},
      {"stage outside", R"({ "leadStage": "hot" })",
       "unknown variant `hot`, expected one of `new`, `warming`, `warm`, `invited`, `connected`, `messaged`, "
       "`converted`, `cold`, `abandoned`"},
      {"status outside", R"({ "proposalStatus": "done" })",
       "unknown variant `done`, expected one of `writing`, `written`, `failed`, `cancelled`"},
      {"id twice", R"({ "id": "a", "id": "b" })", "duplicate field `id`"},
      {"createdAt a fraction", R"({ "createdAt": 1.5 })", "invalid type: floating point `1.5`, expected i64"},
      {"createdAt a string", R"({ "createdAt": "5" })", "invalid type: string \"5\", expected i64"},
      {"tags of numbers", R"({ "tags": [1] })", "invalid type: integer `1`, expected a string"},
      {"array of 22", kArray22, "invalid length 22, expected struct Activity with 23 elements"},
      {"array of 24",
       R"(["a", "l", null, "u", null, null, [], "post", "v", null, null, null, {"images": []}, null,
        null, [], null, 5, null, null, null, null, null, 1])",
       "trailing characters"},
      {"array of 23",
       R"(["a", "l", null, "u", null, null, [], "post", "v", null, null, null, {"images": []}, null,
        null, [], null, 5, null, null, null, null, null])",
       ""},
      {"a string", R"("a1")", "invalid type: string \"a1\", expected struct Activity"},
      {"trailing data", R"({ "id": "a1", "leadId": "l1", "leadUrl": "u", "kind": "comment", "url": "v",
        "media": { "images": [] }, "tags": [], "createdAt": 5 } {})",
       "trailing characters"},
      {"white space after",
       "{ \"id\": \"a1\", \"leadId\": \"l1\", \"leadUrl\": \"u\", \"kind\": \"comment\", "
       "\"url\": \"v\", \"media\": { \"images\": [] }, \"tags\": [], \"createdAt\": 5 }\r\n\t ",
       ""},
      {"one bad image fails the whole",
       R"({ "id": "a1", "leadId": "l1", "leadUrl": "u", "kind": "post", "url": "v",
        "media": { "images": [{ "kind": "photo", "url": "i" }, { "kind": "gif", "url": "j" }] }, "tags": [],
        "createdAt": 5 })",
       "unknown variant `gif`, expected one of `photo`, `video`, `page`"},
      {"one bad card kind", R"({ "media": { "images": [], "card": { "kind": "poll", "title": "t" } } })",
       "unknown variant `poll`, expected one of `article`, `job`, `document`"},
      {"one bad reaction kind", R"({ "engagement": { "reactions": 1, "comments": 0, "shares": 0,
        "kinds": [{ "reaction": "Like", "count": 1 }], "countedAt": 1 } })",
       "unknown variant `Like`, expected one of `like`, `celebrate`, `support`, `love`, `insightful`, "
       "`funny`"},
  });
  // run_all above checks only whether a text reads and with what error. These lines look at the
  // values that `leadStage` and `leadTags`, the two defaulted members, take when their keys are
  // missing.
  const auto bare = json::from_text<Activity>(kBare);
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->lead_stage);
  EXPECT_TRUE(bare->lead_tags.empty());
  // The parsed-value reader fails in the same cases, without a position.
  const auto from_value = json::from_value<Activity>(json::Json::parse(R"({ "kind": "repost" })"));
  // Has to stop the test if the read succeeds, since error() below may be asked only of a failed
  // result.
  ASSERT_FALSE(from_value);
  // Compares the whole message, so a position added to it by this reader would fail the test.
  EXPECT_EQ(from_value.error(), "unknown variant `repost`, expected one of `post`, `comment`, `reaction`");
}

TEST(Target, ReadingCasesAndWriting) {
  run_all<Target>({
      {"url alone", R"({ "url": "https://t" })", ""},
      {"no url", R"({ "text": "x" })", "missing field `url`"},
      {"url null", R"({ "url": null })", "invalid type: null, expected a string"},
      {"url twice", R"({ "url": "a", "url": "b" })", "duplicate field `url`"},
      {"extra key", R"({ "url": "a", "reposts": 3 })", ""},
      {"array of 4", R"(["a", null, null, null])",
       "invalid length 4, expected struct Target with 5 elements"},
      {"array of 5", R"(["a", null, null, null, null])", ""},
      {"a number", "3", "invalid type: integer `3`, expected struct Target"},
  });
  const auto t = json::from_text<Target>(R"({ "url": "https://t" })");
  ASSERT_TRUE(t);
  // The four members missing from the input are written as null, so what is written always has all
  // five keys.
  EXPECT_EQ(json::to_text(*t),
            R"({"url":"https://t","text":null,"author":null,"authorPicture":null,"authorUrl":null})");
}

// The nested media records follow the same rule as Activity: a list must hold a value for each
// field, even those an object may leave out.
TEST(Media, ArrayFormsAreExact) {
  // An image of kind and url alone reads as an object, as in the activity cases above, but as a
  // list it needs its width and height too, if only as null. A width must be a whole number that
  // fits 32 bits without a sign.
  run_all<plovern_core::media::Image>({
      {"image of 2", R"(["photo", "u"])", "invalid length 2, expected struct Image with 4 elements"},
      {"image of 4", R"(["photo", "u", null, null])", ""},
      {"width a fraction", R"({ "kind": "photo", "url": "u", "width": 1.5 })",
       "invalid type: floating point `1.5`, expected u32"},
  });
  // Kind and title are not enough in a list; all five values are needed.
  run_all<plovern_core::media::Card>({
      {"card of 2", R"(["job", "t"])", "invalid length 2, expected struct Card with 5 elements"},
  });
  // `[[]]` is a list holding only the images, so it is one value short: the card has to be there,
  // even as null. As an object, media without a card is accepted and media without images is not.
  run_all<plovern_core::media::Media>({
      {"media of 1", R"([[]])", "invalid length 1, expected struct Media with 2 elements"},
      {"no images", R"({ "card": null })", "missing field `images`"},
      {"text alone", R"({ "images": [], "card": null })", ""},
      {"a number", "1", "invalid type: integer `1`, expected struct Media"},
  });
}

// Used both as input and as the exact output expected, so it has no spaces, and its keys stand in
// the order they are written: the four counts, then `countedAt`.
constexpr const char* kCounted =
    R"({"reactions":12,"comments":3,"shares":1,)"
    R"("kinds":[{"reaction":"like","count":9},{"reaction":"celebrate","count":3}],)"
    R"("countedAt":1792000000000})";

// The counts are flattened into the same object as `countedAt`, so their keys can come before it,
// after it or in any mixture. Reading has to gather them wherever they stand, and writing always
// restores one order.
TEST(Counted, KeysInAnyOrderWriteBackWithCountedAtLast) {
  const auto in_order = json::from_text<Counted>(kCounted);
  ASSERT_TRUE(in_order) << in_order.error();
  EXPECT_EQ(json::to_text(*in_order), kCounted);
  // Starts with `countedAt`, mixes the counts and adds an unknown `reposts`. The unknown member is
  // dropped on reading, which is why the text written below is again exactly kCounted.
  const auto first = json::from_text<Counted>(
      R"({ "countedAt": 1792000000000, "kinds": [{ "reaction": "like", "count": 9 }, { "reaction": "celebrate",
           "count": 3 }], "shares": 1, "reactions": 12, "comments": 3, "reposts": 4 })");
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, *in_order);
  EXPECT_EQ(json::to_text(*first), kCounted);
  // Zero counts with no kinds are a valid Counted, and the empty list is written as `[]`.
  const auto none = json::from_text<Counted>(R"({ "reactions": 0, "comments": 0, "shares": 0, "kinds": [],
    "countedAt": 1 })");
  ASSERT_TRUE(none);
  EXPECT_EQ(json::to_text(*none), R"({"reactions":0,"comments":0,"shares":0,"kinds":[],"countedAt":1})");
}

// Shows how flattening affects errors, and which numbers and kinds the counts accept.
TEST(Counted, ReadingCases) {
  // When both are missing, Counted's own `countedAt` is reported before the flattened `kinds`. A
  // key given twice is refused on either side of the flattening. 3.0 is refused although it is
  // whole, because it is written as a fraction, and 9223372036854775808 because it is one past the
  // largest 64-bit signed integer. Negative counts read, as no range is checked. A kind may be a
  // pair such as `["love", 2]`, but Counted itself can't be a list.
  run_all<Counted>({
      {"no countedAt and no kinds", R"({ "reactions": 1, "comments": 0, "shares": 0 })",
       "missing field `countedAt`"},
      {"no kinds", R"({ "reactions": 1, "comments": 0, "shares": 0, "countedAt": 1 })",
       "missing field `kinds`"},
      {"nested counts", R"({ "engagement": { "reactions": 1, "comments": 0, "shares": 0, "kinds": [] },
        "countedAt": 1 })",
       "missing field `reactions`"},
      {"countedAt twice", R"({ "countedAt": 1, "countedAt": 2 })", "duplicate field `countedAt`"},
      {"shares twice", R"({ "shares": 1, "shares": 2 })", "duplicate field `shares`"},
      {"a count of 3.0", R"({ "reactions": 3.0 })", "invalid type: floating point `3.0`, expected i64"},
      {"a count past i64", R"({ "reactions": 9223372036854775808 })",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"a negative count", R"({ "reactions": -1, "comments": 0, "shares": 0,
        "kinds": [{ "reaction": "funny", "count": -1 }], "countedAt": 1 })",
       ""},
      {"reaction praise", R"({ "kinds": [{ "reaction": "praise", "count": 1 }] })",
       "unknown variant `praise`, expected one of `like`, `celebrate`, `support`, `love`, `insightful`, "
       "`funny`"},
      {"kind count missing", R"({ "kinds": [{ "reaction": "like" }] })", "missing field `count`"},
      {"kind of both missing", R"({ "kinds": [{}] })", "missing field `reaction`"},
      {"kind as an array", R"({ "reactions": 1, "comments": 0, "shares": 0, "kinds": [["love", 2]],
        "countedAt": 1 })",
       ""},
      {"kind array of 1", R"({ "kinds": [["love"]] })",
       "invalid length 1, expected struct ReactionCount with 2 elements"},
      {"kind with an extra key", R"({ "reactions": 1, "comments": 0, "shares": 0,
        "kinds": [{ "reaction": "love", "count": 2, "x": 1 }], "countedAt": 1 })",
       ""},
      {"as an array", R"([1, 0, 0, [], 1])", "invalid type: sequence, expected struct Counted"},
      {"trailing data", R"({ "reactions": 1, "comments": 0, "shares": 0, "kinds": [], "countedAt": 1 } x)",
       "trailing characters"},
  });
}

// Activities has an array form whose single element is the list, which makes the brackets easy to
// misread: `[[]]` is a record with no activities, `[]` a record without its one value, and `[[],
// []]` one with a value too many.
TEST(Activities, ReadingCases) {
  // `next` is an unknown member here and is skipped, so a feed page also reads as an Activities,
  // losing its `next`. An element `{ "id": "a" }` fails the whole list and names `leadId`, the
  // first required member after the one given.
  run_all<Activities>({
      {"empty list", R"({ "activities": [] })", ""},
      {"an unknown member beside", R"({ "activities": [], "next": "c" })", ""},
      {"no activities", R"({ "next": "c" })", "missing field `activities`"},
      {"activities twice", R"({ "activities": [], "activities": [] })", "duplicate field `activities`"},
      {"array of one", R"([[]])", ""},
      {"empty array", R"([])", "invalid length 0, expected struct Activities with 1 element"},
      {"array of two", R"([[], []])", "trailing characters"},
      {"a bad element", R"({ "activities": [{ "id": "a" }] })", "missing field `leadId`"},
      {"a string", R"("x")", "invalid type: string \"x\", expected struct Activities"},
  });
  // The reader of parsed values has to skip unknown members too, so the same is checked here
  // without going through text.
  const auto empty = json::from_value<Activities>(json::Json::parse(R"({ "activities": [], "x": 1 })"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->activities.empty());
}

}  // namespace
}  // namespace plovern_lib::models::activities
