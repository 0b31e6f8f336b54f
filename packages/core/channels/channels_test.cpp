/*
 * Pins down how channel owners, platforms, Publora connections and post metrics are read from
 * JSON, written back and described in schemas. The tables handed to `run_all` pair an input with
 * the error text expected for it, and the checks after them look at the values that were read.
 * Error messages, key order and spacing are compared literally, so rewording a message or moving a
 * field in a description shows up here. Nothing is shared between the tests, and they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <optional>

#include "channels/owner.h"
#include "channels/platform.h"
#include "json/cases.h"
#include "json/record.h"
#include "metrics/metrics.h"
#include "publora/connection.h"

namespace plovern_core::channels {
namespace {

using json::Json;
using json::cases::run_all;

// The tag is dealt with before the rest: once `kind` says member, an unknown key is reported
// against `memberId` alone, and an unknown tag is reported without looking further.
TEST(Owner, ReadingCases) {
  run_all<Owner>({
      {"org with a member id, ignored", R"({ "kind": "org", "memberId": "u1" })", ""},
      {"org with anything", R"({ "kind": "org", "x": [1, 2] })", ""},
      {"member with a third key", R"({ "kind": "member", "memberId": "u1", "role": "admin" })",
       "unknown field `role`, expected `memberId`"},
      {"member without id", R"({ "kind": "member" })", "missing field `memberId`"},
      {"id without kind", R"({ "memberId": "u1" })", "missing field `kind`"},
      {"kind twice", R"({ "kind": "org", "kind": "org" })", "duplicate field `kind`"},
      {"memberId twice", R"({ "kind": "member", "memberId": "a", "memberId": "b" })", "duplicate field `memberId`"},
      {"team", R"({ "kind": "team" })", "unknown variant `team`, expected `org` or `member`"},
      {"kind not text", R"({ "kind": 1 })", "invalid type: integer `1`, expected variant identifier"},
      {"memberId not text", R"({ "kind": "member", "memberId": 7 })", "invalid type: integer `7`, expected a string"},
      {"empty member id", R"({ "kind": "member", "memberId": "" })", ""},
      {"bare text", R"("org")", "invalid type: string \"org\", expected internally tagged enum Owner"},
      {"array of org", R"(["org"])", ""},
      {"array of member", R"(["member", "u1"])", ""},
      {"empty array", "[]", "missing field `kind`"},
  });
  // The tag alone picks the variant; a stray `memberId` beside `org` does not turn it into a
  // member.
  const auto org = json::from_text<Owner>(R"({ "kind": "org", "memberId": "u1" })");
  EXPECT_TRUE(std::holds_alternative<owner::Org>(*org));
  // In the array form the tag is element 0 and the variant's fields follow, so "u1" lands in
  // `member_id`.
  const auto member = json::from_text<Owner>(R"(["member", "u1"])");
  ASSERT_TRUE(member) << member.error();
  EXPECT_EQ(std::get<owner::Member>(*member).member_id, "u1");
  // Takes the other way in, from a parsed value instead of text, and puts the tag last. Both must
  // give the same owner as the array form above, so the reader cannot depend on `kind` coming
  // first.
  const auto from_value = json::from_value<Owner>(Json::parse(R"({ "memberId": "u1", "kind": "member" })"));
  ASSERT_TRUE(from_value) << from_value.error();
  EXPECT_EQ(*from_value, *member);
}

// Compares whole strings, so the place of the tag counts even though readers accept it anywhere.
TEST(Owner, WritesKindFirst) {
  EXPECT_EQ(json::to_text(Owner(owner::Org{})), R"({"kind":"org"})");
  EXPECT_EQ(json::to_text(Owner(owner::Member{.member_id = "<user>"})), R"({"kind":"member","memberId":"<user>"})");
}

// There are two layers to tell apart: the outer one says whether reading succeeded, the inner one
// whether there is an owner. Null must succeed and hold nothing.
TEST(Owner, OptionalOwnerReadsNullAsNone) {
  const auto none = json::from_value<std::optional<Owner>>(Json(nullptr));
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

// The schema is stricter than the reader: it forbids extra keys beside `org`, which the reading
// cases accept. The last check also needs an object that keeps insertion order, since sorted keys
// would put `kind` before `memberId`.
TEST(Owner, SchemaClosesBothVariants) {
  const Json expected = Json::parse(R"json({
    "description": "Whose a channel is, and so whose voice is written in on it (docs/strategy.md, §6): the org's\nown (its page, as \"we\"), or one member's (their own account, as \"I\": employee advocacy). In\nJSON: `{ \"kind\": \"org\" }`, or `{ \"kind\": \"member\", \"memberId\": \"<user>\" }`.",
    "oneOf": [
      { "type": "object", "properties": { "kind": { "type": "string", "const": "org" } }, "additionalProperties": false,
        "required": ["kind"] },
      { "type": "object",
        "properties": { "memberId": { "type": "string", "description": "The member's user id, from the org's members." },
                        "kind": { "type": "string", "const": "member" } },
        "additionalProperties": false, "required": ["kind", "memberId"] }
    ]
  })json");
  // Only the description and the variants are copied into the compared object, so that other root
  // keys do not make it fail; the title is checked by itself below.
  const auto& root = *json::root_schema<Owner>();
  EXPECT_TRUE(json::cases::same_schema(json::Json{{"description", root["description"]}, {"oneOf", root["oneOf"]}},
                                       expected.dump()));
  EXPECT_EQ(root["title"], "Owner");
  // The member's properties stand in order: its field, then the tag.
  EXPECT_EQ(root["oneOf"][1]["properties"].begin().key(), "memberId");
}

// Samples positions 0, 1 and 10, the last of the eleven platforms. Reordering the enum would shift
// the codes while the JSON texts stayed the same, so this is where such a change is caught.
TEST(Platform, CodesAreTheirPositions) {
  EXPECT_EQ(static_cast<int>(*json::from_text<Platform>(R"("twitter")")), 1);
  EXPECT_EQ(static_cast<int>(*json::from_text<Platform>(R"("telegram")")), 10);
  EXPECT_EQ(json::to_text(static_cast<Platform>(0)), R"("linkedin")");
  // "x" is no alias for `twitter`. The message lists the texts in the order of the description.
  EXPECT_EQ(json::cases::without_position(json::from_text<Platform>(R"("x")").error()),
            "unknown variant `x`, expected one of `linkedin`, `twitter`, `threads`, `bluesky`, `mastodon`, "
            "`instagram`, `facebook`, `tiktok`, `youtube`, `pinterest`, `telegram`");
}

// An unknown key is dropped on reading, and the members never given are written as null instead of
// being left out: one key comes in, six go out.
TEST(Connection, OnlyPlatformIdReadsAndWritesTheRestNull) {
  const auto c = json::from_text<publora::Connection>(R"({ "platformId": "linkedin-Tz9W5i6ZYG", "extra": 1 })");
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(json::to_text(*c),
            R"({"platformId":"linkedin-Tz9W5i6ZYG","displayName":null,"username":null,"profileImageUrl":null,)"
            R"("profileUrl":null,"connectionStatus":null})");
  run_all<publora::Connection>({{"no platformId", "{}", "missing field `platformId`"},
                                {"any status word", R"({ "platformId": "p", "connectionStatus": "paused" })", ""}});
  // Although the writer puts out all six keys, the output schema requires only `platformId`, and
  // it leaves other properties open.
  const auto& s = *json::output_schema<publora::Connection>();
  EXPECT_EQ(s["required"], Json::parse(R"(["platformId"])"));
  EXPECT_FALSE(s.contains("additionalProperties"));
}

// Metrics refuse unknown keys, unlike a connection, and the message lists the seven known ones.
TEST(Metrics, ReadingCases) {
  run_all<metrics::Metrics>({
      {"only impressions", R"({ "impressions": 15420 })", ""},
      {"an eighth key", R"({ "impressions": 1, "clicks": 2 })",
       "unknown field `clicks`, expected one of `impressions`, `reach`, `reactions`, `comments`, `reposts`, `quotes`, "
       "`saves`"},
  });
  // A measured zero must survive as 0, apart from the six figures not given, which are written as
  // null.
  const auto m = json::from_text<metrics::Metrics>(R"({ "impressions": 0 })");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->impressions, 0u);
  EXPECT_EQ(json::to_text(*m),
            R"({"impressions":0,"reach":null,"reactions":null,"comments":null,"reposts":null,"quotes":null,"saves":null})");
  // The first "both null" row fails on its platform, "x", not on the nulls; the row after it
  // repeats them with `twitter` to show that metrics and the reason for lacking them may both be
  // null.
  run_all<metrics::PostMetrics>({
      {"no platform", R"({ "channel": "c" })", "missing field `platform`"},
      {"platform outside", R"({ "channel": "c", "platform": "myspace" })",
       "unknown variant `myspace`, expected one of `linkedin`, `twitter`, `threads`, `bluesky`, `mastodon`, "
       "`instagram`, `facebook`, `tiktok`, `youtube`, `pinterest`, `telegram`"},
      {"both null", R"({ "channel": "c", "platform": "x", "metrics": null, "unmeasured": null })",
       "unknown variant `x`, expected one of `linkedin`, `twitter`, `threads`, `bluesky`, `mastodon`, `instagram`, "
       "`facebook`, `tiktok`, `youtube`, `pinterest`, `telegram`"},
      {"both null on a known platform", R"({ "channel": "c", "platform": "twitter", "metrics": null, "unmeasured": null })",
       ""},
      {"unmeasured word", R"({ "channel": "c", "platform": "twitter", "unmeasured": "not-out" })", ""},
      {"extra key", R"({ "channel": "c", "platform": "twitter", "score": 1 })",
       "unknown field `score`, expected one of `channel`, `platform`, `link`, `metrics`, `unmeasured`"},
  });
  // Nullable members come out in two shapes: a described type is a `$ref` in an `anyOf` with null,
  // while a plain number lists "null" among its types. The definitions are keyed differently too,
  // `Metrics` by its short name and `Unmeasured` by its full one.
  const auto& s = *json::output_schema<metrics::PostMetrics>();
  EXPECT_EQ(s["properties"]["metrics"], Json::parse(R"({"anyOf":[{"$ref":"#/$defs/Metrics"},{"type":"null"}]})"));
  EXPECT_EQ(s["properties"]["unmeasured"],
            Json::parse(R"({"anyOf":[{"$ref":"#/$defs/plovern_core::metrics::Unmeasured"},{"type":"null"}]})"));
  EXPECT_EQ(s["$defs"]["Metrics"]["properties"]["saves"],
            Json::parse(R"({"description":"Bookmarks.","type":["integer","null"],"format":"uint64","minimum":0})"));
}

}  // namespace
}  // namespace plovern_core::channels
