/*
 * Covers the records for accounts, keys and changes to a key: how each is read, written and
 * described as a schema. Reading cases go through `run_all` as a name, a text and the expected
 * error, empty when the text must read. Writing is checked against exact text, since an absent
 * part is null in an account or a key but left out of a change. Further tests check that errors
 * about a change don't reveal the key it holds, and compare schemas with goldens kept here or in
 * testdata, some of them filled in with the host the build is set to.
 */
#include <gtest/gtest.h>

#include <string>

#include "desktop/models/keys.h"
#include "desktop/models/socials.h"
#include "desktop/models/test_support.h"
#include "json/cases.h"
#include "json/record.h"
#include "json/testing_support.h"
#include "plovern/build_settings.h"
#include "testing/source_files.h"

namespace plovern_lib::models {
namespace {

namespace json = plovern_core::json;
using json::Json;
using json::cases::run_all;
using keys::KeyChange;
using keys::KeyStatus;
using keys::PubloraKey;
using socials::PubloraAccount;

// Only the seven required members. The writing test reads it too, to see the other six come out as
// null.
constexpr const char* minimal_account =
    R"({"id":"a1","platformId":"linkedin-Tz9W5i6ZYG","platform":"linkedin","keyIds":[],"seenAt":1,"createdAt":2,"updatedAt":3})";
// Everything but `syncedAt`, the one member a key given as an object may leave out. The hint holds
// a character outside ASCII on purpose of no case below, but it has to be written back unescaped.
constexpr const char* minimal_key =
    R"({"id":"k1","name":"Agency","hint":"pub_7Hq2Lk9Z…a4Rt","publishes":true,"status":"working","createdBy":"u1","createdAt":2,"updatedAt":3})";

// The calls with only a type leave the choice of values to the helper; the last one adds a value
// of its own.
TEST(PubloraRecords, RoundTrip) {
  testing::expect_round_trips<PubloraAccount>();
  testing::expect_round_trips<PubloraKey>();
  testing::expect_round_trips<KeyChange>();
  // A change with just its key set. Absent parts are not written at all, so they have to come back
  // absent and not as empty texts.
  testing::expect_round_trip(KeyChange{.name = {}, .key = "pub_x", .publishes = {}});
}

// Names of variants are matched by exact case, so `Member` is refused where `member` reads. Times
// are plain 64-bit integers: -1 reads, 1.5 does not. A required list may be empty but neither null
// nor left out.
TEST(PubloraRecords, AccountReadingCases) {
  // The short array has three elements, yet the error says length 9. The six optional members
  // after `platform` (places 3 to 8) may be missing from the end of an array, so the reader passes
  // over them and stops at place 9, `keyIds`, the first one it can't do without.
  run_all<PubloraAccount>({
      {"the seven required", minimal_account, ""},
      {"owner null",
       R"({"id":"a1","platformId":"p","platform":"bluesky","owner":null,"keyIds":[],"seenAt":1,"createdAt":2,"updatedAt":3})",
       ""},
      {"member owner",
       R"({"id":"a1","platformId":"p","platform":"linkedin","owner":{"kind":"member","memberId":"u1"},"keyIds":["k1"],"seenAt":1,"createdAt":2,"updatedAt":3})",
       ""},
      {"owner kind in capitals",
       R"({"id":"a1","platformId":"p","platform":"linkedin","owner":{"kind":"Member","memberId":"u1"},"keyIds":[],"seenAt":1,"createdAt":2,"updatedAt":3})",
       "unknown variant `Member`, expected `org` or `member`"},
      {"owner kind a number",
       R"({"id":"a1","platformId":"p","platform":"linkedin","owner":{"kind":2},"keyIds":[],"seenAt":1,"createdAt":2,"updatedAt":3})",
       "invalid type: integer `2`, expected variant identifier"},
      {"member owner with more",
       R"({"id":"a1","platformId":"p","platform":"linkedin","owner":{"kind":"member","memberId":"u1","x":1},"keyIds":[],"seenAt":1,"createdAt":2,"updatedAt":3})",
       "unknown field `x`, expected `memberId`"},
      {"no key ids",
       R"({"id":"a1","platformId":"p","platform":"linkedin","seenAt":1,"createdAt":2,"updatedAt":3})",
       "missing field `keyIds`"},
      {"no seen time",
       R"({"id":"a1","platformId":"p","platform":"linkedin","keyIds":[],"createdAt":2,"updatedAt":3})",
       "missing field `seenAt`"},
      {"key ids null",
       R"({"id":"a1","platformId":"p","platform":"linkedin","keyIds":null,"seenAt":1,"createdAt":2,"updatedAt":3})",
       "invalid type: null, expected a sequence"},
      {"platform null",
       R"({"id":"a1","platformId":"p","platform":null,"keyIds":[],"seenAt":1,"createdAt":2,"updatedAt":3})",
       "invalid type: null, expected a string"},
      {"unknown platform",
       R"({"id":"a1","platformId":"p","platform":"myspace","keyIds":[],"seenAt":1,"createdAt":2,"updatedAt":3})",
       "unknown variant `myspace`, expected one of `linkedin`, `twitter`, `threads`, `bluesky`, `mastodon`, "
       "`instagram`, `facebook`, `tiktok`, `youtube`, `pinterest`, `telegram`"},
      {"platform twice",
       R"({"id":"a1","platformId":"p","platform":"linkedin","platform":"linkedin","keyIds":[],"seenAt":1,"createdAt":2,"updatedAt":3})",
       "duplicate field `platform`"},
      {"fractional time",
       R"({"id":"a1","platformId":"p","platform":"linkedin","keyIds":[],"seenAt":1.5,"createdAt":2,"updatedAt":3})",
       "invalid type: floating point `1.5`, expected i64"},
      {"negative time",
       R"({"id":"a1","platformId":"p","platform":"linkedin","keyIds":[],"seenAt":-1,"createdAt":2,"updatedAt":3})",
       ""},
      {"array form short", R"(["a1","p","linkedin"])",
       "invalid length 9, expected struct PubloraAccount with 13 elements"},
      {"trailing data",
       R"({"id":"a1","platformId":"p","platform":"linkedin","keyIds":[],"seenAt":1,"createdAt":2,"updatedAt":3} ,)",
       "trailing characters"},
  });
}

// A status reads as a bare name or as an object with that name and null, and an unknown name gives
// the same error in both forms. Unlike in a change, a member the record does not know is skipped.
TEST(PubloraRecords, KeyReadingCases) {
  // `syncedAt` may be left out of an object but not of an array, where its place has to be held by
  // null. That is why five elements fail with length 5, the place of `syncedAt`, and eight fail
  // with length 8, the place of `updatedAt`. A tenth element is reported as trailing characters.
  run_all<PubloraKey>({
      {"without sync time", minimal_key, ""},
      {"sync time null",
       R"({"id":"k1","name":"A","hint":"h","publishes":false,"status":"refused","syncedAt":null,"createdBy":"u1","createdAt":2,"updatedAt":3})",
       ""},
      {"status as an object",
       R"({"id":"k1","name":"A","hint":"h","publishes":false,"status":{"refused":null},"createdBy":"u1","createdAt":2,"updatedAt":3})",
       ""},
      {"unknown status",
       R"({"id":"k1","name":"A","hint":"h","publishes":false,"status":"expired","createdBy":"u1","createdAt":2,"updatedAt":3})",
       "unknown variant `expired`, expected `working` or `refused`"},
      {"unknown status object",
       R"({"id":"k1","name":"A","hint":"h","publishes":false,"status":{"Working":null},"createdBy":"u1","createdAt":2,"updatedAt":3})",
       "unknown variant `Working`, expected `working` or `refused`"},
      {"no creator",
       R"({"id":"k1","name":"A","hint":"h","publishes":false,"status":"working","createdAt":2,"updatedAt":3})",
       "missing field `createdBy`"},
      {"publishes as text",
       R"({"id":"k1","name":"A","hint":"h","publishes":"no","status":"working","createdBy":"u","createdAt":2,"updatedAt":3})",
       "invalid type: string \"no\", expected a boolean"},
      {"hint twice",
       R"({"id":"k1","name":"A","hint":"h","hint":"h","publishes":false,"status":"working","createdBy":"u","createdAt":2,"updatedAt":3})",
       "duplicate field `hint`"},
      {"unknown keys skipped",
       R"({"id":"k1","name":"A","hint":"h","publishes":false,"status":"working","createdBy":"u","createdAt":2,"updatedAt":3,"value":"x"})",
       ""},
      {"array of nine", R"(["k1","A","h",false,"working",null,"u",2,3])", ""},
      {"array of eight", R"(["k1","A","h",false,"working",null,"u",2])",
       "invalid length 8, expected struct PubloraKey with 9 elements"},
      {"array without sync time", R"(["k1","A","h",false,"working"])",
       "invalid length 5, expected struct PubloraKey with 9 elements"},
      {"array of ten", R"(["k1","A","h",false,"working",null,"u",2,3,4])", "trailing characters"},
  });
}

// Every part is optional, so `{}` and `[]` both read as a change of nothing, and an array may stop
// early. The record is closed: another member is an error, whose message does not repeat the name
// it found.
TEST(PubloraRecords, KeyChangeReadingCases) {
  run_all<KeyChange>({
      {"nothing", "{}", ""},
      {"all three", R"({"name":"Agency EU","key":"pub_x","publishes":true})", ""},
      {"nulls are absent", R"({"name":null,"key":null,"publishes":null})", ""},
      {"another key", R"({"name":"A","value":"x"})",
       "an unknown field, expected one of `name`, `key`, `publishes`"},
      {"name twice", R"({"name":"A","name":"B"})", "duplicate field `name`"},
      {"publishes as text", R"({"publishes":"yes"})", "invalid type: string \"yes\", expected a boolean"},
      {"array of two", R"(["A","pub_x"])", ""},
      {"empty array", "[]", ""},
      {"array of four", R"(["A","pub_x",true,1])", "trailing characters"},
  });
  // The table checks only whether a text reads. These two check what it reads to: null has to
  // equal a part not given, or it would look like a new value.
  const auto nulls = json::from_text<KeyChange>(R"({"name":null,"key":null,"publishes":null})");
  ASSERT_TRUE(nulls);
  EXPECT_TRUE(*nulls == KeyChange{});
  // An array fills the parts by place: name, then key, with `publishes` left absent.
  const auto pair = json::from_text<KeyChange>(R"(["A","pub_x"])");
  ASSERT_TRUE(pair);
  EXPECT_TRUE(*pair == (KeyChange{.name = "A", .key = "pub_x", .publishes = {}}));
}

// What a reading of a change holding a key says never shows the key, on any
// road to a failure.
TEST(PubloraRecords, KeyChangeErrorsNeverShowTheKey) {
  // The search below is for `SECRET`, a piece from the middle of this value, so a message that
  // quotes it cut short at either end is still caught as long as that piece is in it.
  const std::string secret = "pub_SECRETvalue42";
  // Each capital `S` stands for the key, so no text may use that letter for anything else; `S2`
  // gives a second, different key. The texts fail in turn on unknown, repeated and mistyped
  // members, on broken syntax, on a bad escape, a control character and a byte that is not UTF-8,
  // and on arrays that are too long or hold a wrong type.
  const std::string cases[] = {
      R"({"key":"S","other":1})",
      R"({"key":"S","key":"S2"})",
      R"({"key":"S","publishes":"maybe"})",
      R"({"key":"S","name":4})",
      R"({"name":"a","key":"S",})",
      R"({"key":"S" "name":"a"})",
      R"({"key":"S"} x)",
      R"({"key":"S)",
      R"({"key":"S\q"})",
      "{\"key\":\"S\x01\"}",
      "{\"key\":\"S\xff\"}",
      R"(["a","S",true,"x"])",
      R"(["a","S",1])",
      R"({"key":"S","publishes":true,"name":{"key":"S"}})",
  };
  // Each text takes two roads: straight from text, where it must fail, and through a parsed value
  // where it is well-formed JSON.
  for (const std::string& text : cases) {
    std::string filled;
    for (char c : text) {
      // Reads from `text` and appends to `filled`, so the capital `S` inside the inserted key is
      // not expanded again.
      if (c == 'S')
        filled += secret;
      else
        filled += c;
    }
    SCOPED_TRACE(filled);
    const auto from_text = json::from_text<KeyChange>(filled);
    // Without a failure there would be no message to search, and the case would prove nothing.
    ASSERT_FALSE(from_text);
    EXPECT_EQ(from_text.error().find("SECRET"), std::string::npos) << from_text.error();
    // With exceptions turned off, malformed text gives a discarded value instead of throwing.
    // Those cases end here; the well-formed ones, such as the unknown member or the array of four,
    // go on to `from_value`.
    if (const auto parsed = Json::parse(filled, nullptr, false); !parsed.is_discarded()) {
      // A parsed value holds a key once, so a key given twice reads there.
      if (const auto from_value = json::from_value<KeyChange>(parsed); !from_value) {
        // Only the message is checked on this road, because a reading that succeeds has none.
        EXPECT_EQ(from_value.error().find("SECRET"), std::string::npos) << from_value.error();
      }
    }
  }
}

// A part left out means "stays as it was", so an absent one must not appear even as null.
TEST(PubloraRecords, KeyChangeWritesOnlyThePartsGiven) {
  EXPECT_EQ(json::to_text(KeyChange{}), "{}");
  EXPECT_EQ(json::to_text(KeyChange{.name = {}, .key = "pub_x", .publishes = {}}), R"({"key":"pub_x"})");
  EXPECT_EQ(json::to_text(KeyChange{.name = "A", .key = {}, .publishes = true}),
            R"({"name":"A","publishes":true})");
  // `false` is a given part like any other: what counts is whether the optional holds a value, not
  // whether that value is true.
  EXPECT_EQ(json::to_text(KeyChange{.name = "A", .key = "k", .publishes = false}),
            R"({"name":"A","key":"k","publishes":false})");
}

// The opposite of a change: absent members are written as null, so whoever reads the text finds
// every member there.
TEST(PubloraRecords, KeyWritesEveryField) {
  const auto key = json::from_text<PubloraKey>(minimal_key);
  ASSERT_TRUE(key) << key.error();
  EXPECT_EQ(json::to_text(*key),
            R"({"id":"k1","name":"Agency","hint":"pub_7Hq2Lk9Z…a4Rt","publishes":true,"status":"working",)"
            R"("syncedAt":null,"createdBy":"u1","createdAt":2,"updatedAt":3})");
  const auto account = json::from_text<PubloraAccount>(minimal_account);
  ASSERT_TRUE(account) << account.error();
  // Seven members read, thirteen written: the five texts about the profile and connection, and
  // `owner`, are the nulls.
  EXPECT_EQ(
      json::to_text(*account),
      R"({"id":"a1","platformId":"linkedin-Tz9W5i6ZYG","platform":"linkedin","name":null,"username":null,)"
      R"("pictureUrl":null,"profileUrl":null,"connectionStatus":null,"owner":null,"keyIds":[],"seenAt":1,)"
      R"("createdAt":2,"updatedAt":3})");
}

// The golden lives in a file, and is dumped back to text because `same_schema` takes the expected
// side as text.
TEST(PubloraRecords, KeyOutputSchema) {
  const auto& s = *json::output_schema<PubloraKey>();
  EXPECT_TRUE(json::cases::same_schema(
      s, json::testing_support::read_json_file(
             plovern_testing::desktop_source_file("models/testdata/publora_key.output.schema.json").string())
             .dump()));
  // `s` refers to a schema whose returned pointer is already gone, so it counts on the schema
  // being kept for later calls. Getting the same address again checks that.
  EXPECT_EQ(json::output_schema<PubloraKey>().get(), &s);
  // Where another schema holds the key, its definition keeps the description.
  const Json defs = testing::listed_definitions<PubloraKey>("PubloraKey");
  // Compared as exact text, line breaks and code fence included, so any rewording of the record's
  // description has to be made here as well.
  EXPECT_EQ(defs["PubloraKey"]["description"],
            "One of the org's Publora keys: never its value, only its hint.\n\n```json\n"
            "{ \"id\": \"…\", \"name\": \"Agency\", \"hint\": \"pub_7Hq2Lk9Z…a4Rt\", \"publishes\": false,\n"
            "  \"status\": \"working\", \"syncedAt\": 1791000000000, \"createdBy\": \"…\",\n"
            "  \"createdAt\": 1791000000000, \"updatedAt\": 1791000000000 }\n```");
  // The status has a definition of its own beside the key's.
  EXPECT_TRUE(defs.contains("KeyStatus"));
}

// The descriptions of both records name the host, which is set by the build, so the expected texts
// are put together when the test runs and hold for any host.
TEST(PubloraRecords, KeyChangeAndAccountSchemas) {
  const std::string host = build::publora_web_host;
  const auto& change = *json::root_schema<KeyChange>();
  // The golden's raw string is broken off where the host goes. It lists no `required`, as all
  // three parts are optional, and `additionalProperties` is false, matching the unknown member
  // refused in the reading cases.
  EXPECT_TRUE(json::cases::same_schema(testing::without_empty_defs(change),
                                       R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "title": "KeyChange",
    "description": "A change to a key, each part left out staying as it was. In JSON: `{ \"name\": \"Agency EU\" }`,\n`{ \"key\": \"pub_7Hq2Lk9Z…\" }`, `{ \"publishes\": true }`.",
    "type": "object",
    "additionalProperties": false,
    "properties": {
      "name": { "type": ["string", "null"], "description": "Its new name." },
      "key": { "type": ["string", "null"], "description": "Its new value, from )" +
                                           host + R"(, in place of the old one." },
      "publishes": { "type": ["boolean", "null"], "description": "Only true: the org's posts go out through this key from now on." }
    } })"));

  // Checked piece by piece: the properties against a file, the rest against the values below.
  const auto& account = *json::root_schema<PubloraAccount>();
  std::string properties =
      json::testing_support::read_json_file(
          plovern_testing::desktop_source_file("models/testdata/publora_account.properties.json").string())
          .dump();
  // 6 is the length of `{host}`. Only the first one found is replaced, so the file may hold it
  // once. If it is missing, `find` gives `npos` and `replace` throws, which fails the test. The
  // host goes into JSON text as it is, so it can't contain a quote or a backslash.
  properties.replace(properties.find("{host}"), 6, host);
  EXPECT_TRUE(json::cases::same_schema(account["properties"], properties));
  // The same seven members as in `minimal_account`. Arrays compare by order, so this also fixes
  // the order of the record.
  EXPECT_EQ(account["required"],
            Json::parse(R"(["id","platformId","platform","keyIds","seenAt","createdAt","updatedAt"])"));
  EXPECT_EQ(account["description"],
            "One of the org's accounts.\n\n```json\n"
            "{ \"id\": \"…\", \"platformId\": \"linkedin-Tz9W5i6ZYG\", \"platform\": \"linkedin\", \"name\": "
            "\"Maya Thornton\",\n"
            "  \"username\": \"mayathornton\", \"pictureUrl\": null, \"profileUrl\": "
            "\"https://www.linkedin.com/in/maya-thornton/\",\n"
            "  \"connectionStatus\": \"active\", \"owner\": { \"kind\": \"member\", \"memberId\": \"…\" },\n"
            "  \"keyIds\": [\"…\"], \"seenAt\": 1791000000000, … }\n```");
  // The platform is listed under its qualified name and the owner under its short one, so a lookup
  // has to use the matching form.
  EXPECT_TRUE(account["$defs"].contains("plovern_core::channels::Platform"));
  EXPECT_TRUE(account["$defs"].contains("Owner"));
}

}  // namespace
}  // namespace plovern_lib::models
