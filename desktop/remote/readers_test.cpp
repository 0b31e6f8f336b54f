// Readers of the leads, stages, tags, channels, accounts and visits records
// from inline JSON.

#include <gtest/gtest.h>

#include "channels/channel.h"
#include "desktop/remote/channels.h"
#include "desktop/remote/companies.h"
#include "desktop/remote/leads.h"
#include "desktop/remote/socials.h"
#include "desktop/remote/stages.h"
#include "desktop/remote/tags.h"
#include "desktop/remote/visits.h"
#include "json/cases.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;
using json::cases::run_all;
using plovern_core::channels::Channel;

// The tail of the error for an unknown stage. It lists the stages in the reader's order, so
// adding, renaming or moving one changes this text.
constexpr const char* stage_names =
    "expected one of `new`, `warming`, `warm`, `invited`, `connected`, `messaged`, `converted`, `cold`, "
    "`abandoned`";

// Pins the bounds of the 32-bit counts: 4294967295 is read and 4294967296 is refused, as are -1
// and 1.0, the last although it is whole. Keys the record does not know, such as `more`, are
// passed over. A list left out and a list given as null fail with different messages, and when
// several fields are missing the error names the first in the record's order.
TEST(Readers, Candidate) {
  using remote::leads::Candidate;
  // Kept in a named string because the row below holds only a pointer into it, which must stay
  // valid until run_all returns.
  const std::string unknown_stage = std::string("unknown variant `hot`, ") + stage_names;
  run_all<Candidate>({
      {"least", R"({"leadId":"a","lookedUp":false,"high":0,"medium":0,"tags":[]})", ""},
      {"all",
       R"({"leadId":"a","checkedAt":-1,"postedAt":null,"lookedUp":true,"high":4294967295,"medium":1,)"
       R"("tags":["t"],"stage":"cold","more":{}})",
       ""},
      {"no tags", R"({"leadId":"a","lookedUp":false,"high":0,"medium":0})", "missing field `tags`"},
      {"null tags", R"({"leadId":"a","lookedUp":false,"high":0,"medium":0,"tags":null})",
       "invalid type: null, expected a sequence"},
      {"high too big", R"({"leadId":"a","lookedUp":false,"high":4294967296,"medium":0,"tags":[]})",
       "invalid value: integer `4294967296`, expected u32"},
      {"high negative", R"({"leadId":"a","lookedUp":false,"high":-1,"medium":0,"tags":[]})",
       "invalid value: integer `-1`, expected u32"},
      {"high a fraction", R"({"leadId":"a","lookedUp":false,"high":1.0,"medium":0,"tags":[]})",
       "invalid type: floating point `1.0`, expected u32"},
      {"lookedUp null", R"({"leadId":"a","lookedUp":null,"high":0,"medium":0,"tags":[]})",
       "invalid type: null, expected a boolean"},
      {"lookedUp 1", R"({"leadId":"a","lookedUp":1,"high":0,"medium":0,"tags":[]})",
       "invalid type: integer `1`, expected a boolean"},
      {"first missing in order", R"({"tags":[]})", "missing field `leadId`"},
      {"twice", R"({"leadId":"a","leadId":"b","lookedUp":false,"high":0,"medium":0,"tags":[]})",
       "duplicate field `leadId`"},
      {"unknown stage", R"({"leadId":"a","lookedUp":false,"high":0,"medium":0,"tags":[],"stage":"hot"})",
       unknown_stage.c_str()},
  });
  auto read = json::from_text<Candidate>(R"({"leadId":"a","lookedUp":false,"high":0,"medium":0,"tags":[]})");
  // The optional fields were left out, so each must be empty rather than zero or a first variant.
  EXPECT_FALSE(read->checked_at || read->posted_at || read->stage);
  // The wrapper needs its list even when there is nothing in it: `{}` is an error, not an empty
  // page.
  run_all<remote::leads::Candidates>({{"empty", R"({"leads":[]})", ""},
                                      {"none", R"({})", "missing field `leads`"},
                                      {"twice", R"({"leads":[],"leads":[]})", "duplicate field `leads`"}});
}

// Reads the small records around a lead's stage. The wording of an unknown variant depends on how
// many there are: two are joined as "expected `messaged` or `converted`", while longer lists say
// "expected one of".
TEST(Readers, StageRecords) {
  using namespace remote::stages;
  // An empty member id has the right type and is still refused, with a message of its own. The
  // unknown key `x` is passed over.
  run_all<LeadMark>(
      {{"mark", R"({"mark":"converted","memberId":"u1","createdAt":1,"x":0})", ""},
       {"empty member", R"({"mark":"converted","memberId":"","createdAt":1})", "an id is never empty"},
       {"unknown mark", R"({"mark":"liked","memberId":"u","createdAt":1})",
        "unknown variant `liked`, expected `messaged` or `converted`"}});
  // A null `fromStage` marks the first stage a lead was given; a later move names both ends.
  run_all<StageChange>({{"first", R"({"fromStage":null,"toStage":"new","changedAt":1})", ""},
                        {"move", R"({"fromStage":"warm","toStage":"invited","changedAt":1})", ""}});
  // The null has to arrive as an empty optional, not as some default stage.
  EXPECT_FALSE(
      json::from_text<StageChange>(R"({"fromStage":null,"toStage":"new","changedAt":1})")->from_stage);
  // Leaving out `since` is an error here, unlike the optional times of a candidate.
  run_all<MemberConnection>(
      {{"read", R"({"memberId":"u","state":"not-connected","source":"claude","since":1,"seenAt":2})", ""},
       {"no since", R"({"memberId":"u","state":"invited","source":"page","seenAt":2})",
        "missing field `since`"}});
  run_all<StageCount>({{"count", R"({"stage":"abandoned","saved":1,"proposed":0})", ""}});
}

// Reads a whole list of connection readings. These records are strict: an extra key such as `tab`
// is refused, and variants match by exact case, so `Connected` is not `connected`. One bad entry
// fails the list even when the entry before it was good, so a caller never gets part of one.
TEST(Readers, ConnectionReadings) {
  // Each row holds a name for the failure message, the JSON and the expected error, left empty
  // when the text must be read.
  const struct {
    const char* name;
    const char* text;
    const char* error;
  } rows[] = {
      {"one", R"([{"leadUrl":"linkedin.com/in/x","state":"invited","source":"page","seenAt":1795348800000}])",
       ""},
      {"empty", "[]", ""},
      {"not a list", R"({"leadUrl":"x"})", "invalid type: map, expected a sequence"},
      {"extra key", R"([{"leadUrl":"x","state":"invited","source":"page","seenAt":1,"tab":2}])",
       "unknown field `tab`, expected one of `leadUrl`, `state`, `source`, `seenAt`"},
      {"capital state", R"([{"leadUrl":"x","state":"Connected","source":"page","seenAt":1}])",
       "unknown variant `Connected`, expected one of `connected`, `invited`, `not-connected`"},
      {"unknown source", R"([{"leadUrl":"x","state":"invited","source":"extension","seenAt":1}])",
       "unknown variant `extension`, expected one of `page`, `manual`, `claude`"},
      {"one bad fails all",
       R"([{"leadUrl":"x","state":"invited","source":"page","seenAt":1},{"leadUrl":"x","state":"invited"}])",
       "missing field `source`"},
  };
  for (const auto& row : rows) {
    // The text is parsed first and the reader gets the parsed value, so each row must be valid
    // JSON and only the record's own rules are under test.
    auto read = remote::stages::read_connection_readings(json::Json::parse(row.text));
    // The error is streamed only when the check fails, which is when there is one to read. In the
    // other branch the word "read" stands for an unexpected success, so the comparison fails with
    // a clear text. The position is cut from the message, leaving the rows free of offsets.
    if (std::string_view(row.error).empty())
      EXPECT_TRUE(read) << row.name << ": " << read.error();
    else
      EXPECT_EQ(read ? "read" : json::cases::without_position(read.error()), row.error) << row.name;
  }
  // A parsed value holds a key once; the text reader of the tool's line refuses one twice.
  run_all<std::vector<remote::stages::ConnectionReading>>(
      {{"twice", R"([{"leadUrl":"x","leadUrl":"y","state":"invited","source":"page","seenAt":1}])",
        "duplicate field `leadUrl`"}});
}

// Reads a channel and its owner, whose allowed keys depend on `kind`. An org owner passes over
// further keys, even a `memberId`, while a member owner must have `memberId` and takes nothing
// else. The keys may come in either order, so the reader cannot count on seeing `kind` first.
TEST(Readers, ChannelAndOwner) {
  run_all<Channel>({
      {"least", R"({"platform":"linkedin","platformId":"linkedin-1"})", ""},
      {"nulls", R"({"platform":"x","platformId":"x"})",
       "unknown variant `x`, expected one of `linkedin`, `twitter`, `threads`, `bluesky`, `mastodon`, "
       "`instagram`, `facebook`, `tiktok`, `youtube`, `pinterest`, `telegram`"},
      {"capital platform", R"({"platform":"LinkedIn","platformId":"x"})",
       "unknown variant `LinkedIn`, expected one of `linkedin`, `twitter`, `threads`, `bluesky`, `mastodon`, "
       "`instagram`, `facebook`, `tiktok`, `youtube`, `pinterest`, `telegram`"},
      {"no platformId", R"({"platform":"linkedin"})", "missing field `platformId`"},
      {"null platformId", R"({"platform":"linkedin","platformId":null})",
       "invalid type: null, expected a string"},
      {"optional nulls",
       R"({"platform":"threads","platformId":"t","displayName":null,"username":null,)"
       R"("profileImageUrl":null,"profileUrl":null,"connectionStatus":"paused","owner":null})",
       ""},
      {"platform twice", R"({"platform":"threads","platform":"threads","platformId":"t"})",
       "duplicate field `platform`"},
      {"org owner with more",
       R"({"platform":"threads","platformId":"t","owner":{"kind":"org","memberId":"u"}})", ""},
      {"member id first",
       R"({"platform":"threads","platformId":"t","owner":{"memberId":"u","kind":"member"}})", ""},
      {"member without id", R"({"platform":"threads","platformId":"t","owner":{"kind":"member"}})",
       "missing field `memberId`"},
      {"member with more",
       R"({"platform":"threads","platformId":"t","owner":{"kind":"member","memberId":"u","x":1}})",
       "unknown field `x`, expected `memberId`"},
      {"another kind", R"({"platform":"threads","platformId":"t","owner":{"kind":"team"}})",
       "unknown variant `team`, expected `org` or `member`"},
  });
  auto owned =
      json::from_text<Channel>(R"({"platform":"threads","platformId":"t","owner":{"kind":"org","x":1}})");
  // The owner's extra `x` is dropped rather than carried along, and the optional fields that were
  // absent are written as null in the record's order.
  EXPECT_EQ(
      json::to_text(*owned),
      R"({"platform":"threads","platformId":"t","displayName":null,"username":null,"profileImageUrl":null,)"
      R"("profileUrl":null,"connectionStatus":null,"owner":{"kind":"org"}})");
  // An owner is an object with a `kind`; the bare word is refused.
  EXPECT_FALSE(json::from_text<Channel>(R"({"platform":"threads","platformId":"t","owner":"org"})"));
  // `next` may be null, but `channels` may be neither null nor left out.
  run_all<remote::channels::Channels>(
      {{"empty, next null", R"({"channels":[],"next":null})", ""},
       {"none", R"({})", "missing field `channels`"},
       {"null", R"({"channels":null})", "invalid type: null, expected a sequence"}});
  using plovern_core::channels::identify_connection_field;
  // The order matters: each key's place in this array is the index the lookup must return for it.
  const char* keys[] = {"platformId",      "displayName", "username",
                        "profileImageUrl", "profileUrl",  "connectionStatus"};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(identify_connection_field(keys[i]), i);
  // Six, one past the last index, means no match. Case counts, so `PlatformId` is not found. A new
  // connection field would move this value and the bound of the loop above.
  EXPECT_EQ(identify_connection_field("PlatformId"), 6u);
  // `owner` is a key of the channel but not one of the connection fields.
  EXPECT_EQ(identify_connection_field("owner"), 6u);
}

// A priority may be absent or null, both of which read as unranked, but a given one must fit 32
// bits: 4294967296 is one too many. The unknown key `x` is passed over even with a list as its
// value.
TEST(Readers, Tag) {
  run_all<models::tags::Tag>({
      {"unranked", R"({"id":"t","name":"n","description":"d","createdAt":1})", ""},
      {"null priority", R"({"id":"t","name":"n","description":"d","createdAt":1,"priority":null,"x":[]})",
       ""},
      {"id twice", R"({"id":"t","id":"u","name":"n","description":"d","createdAt":1})",
       "duplicate field `id`"},
      {"priority past 32 bits",
       R"({"id":"t","name":"n","description":"d","createdAt":1,"priority":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {"no createdAt", R"({"id":"t","name":"n","description":"d"})", "missing field `createdAt`"},
  });
}

// Reads visits strictly: unknown keys, sources and origins are refused, and so is an empty id. The
// origin may be left out. The time is a signed 64-bit integer, so -1 is read while 1.5 is refused
// rather than rounded.
TEST(Readers, SentVisit) {
  using remote::visits::SentVisit;
  run_all<SentVisit>({
      {"without origin", R"({"id":"v","url":"u","source":"own","visitedAt":1})", ""},
      {"agent", R"({"id":"v","url":"u","source":"plovern","origin":"agent","visitedAt":-1})", ""},
      {"empty id", R"({"id":"","url":"u","source":"own","visitedAt":1})", "an id is never empty"},
      {"extra key", R"({"id":"v","url":"u","source":"own","visitedAt":1,"tab":1})",
       "unknown field `tab`, expected one of `id`, `url`, `source`, `origin`, `visitedAt`"},
      {"unknown source", R"({"id":"v","url":"u","source":"extension","visitedAt":1})",
       "unknown variant `extension`, expected `plovern` or `own`"},
      {"unknown origin", R"({"id":"v","url":"u","source":"own","origin":"tab","visitedAt":1})",
       "unknown variant `tab`, expected one of `panel`, `window`, `agent`"},
      {"fractional time", R"({"id":"v","url":"u","source":"own","visitedAt":1.5})",
       "invalid type: floating point `1.5`, expected i64"},
      {"no url", R"({"id":"v","source":"own","visitedAt":1})", "missing field `url`"},
  });
  // The list reader takes a parsed value, as the one for connection readings does.
  auto read = remote::visits::read_sent_visits(
      json::Json::parse(R"([{"id":"v","url":"u","source":"own","visitedAt":1}])"));
  // An assertion that ends the test, since the next line takes the first visit out of the result.
  ASSERT_TRUE(read);
  // The origin left out of the input comes back as an explicit null, in its place before
  // `visitedAt`.
  EXPECT_EQ(json::to_text((*read)[0]), R"({"id":"v","url":"u","source":"own","origin":null,"visitedAt":1})");
}

// Every field of a filter is optional, so `{}` is a valid one. Unknown keys are refused, so a
// mistyped key gives an error that names the right ones instead of a filter that quietly matches
// more.
TEST(Readers, Filters) {
  using remote::companies::CompanyFilter;
  run_all<CompanyFilter>(
      {{"both", R"({"search":"acme cloud","assignee":"me"})", ""},
       {"none", "{}", ""},
       {"null assignee", R"({"assignee":null})", ""},
       {"owner", R"({"owner":"me"})", "unknown field `owner`, expected `search` or `assignee`"}});
  // The near miss `keys` is refused, not taken for `key`.
  run_all<models::socials::AccountFilter>(
      {{"both", R"({"platform":"linkedin","key":"k"})", ""},
       {"none", "{}", ""},
       {"extra", R"({"keys":[]})", "unknown field `keys`, expected `platform` or `key`"}});
}

// The check answers nothing for text it accepts and a sentence for text it refuses. It judges only
// the look of the text, so a key as short as "k" passes.
TEST(Readers, PubloraKeyText) {
  using remote::socials::check_publora_key_text;
  // The host comes from the shared constant, so this expectation follows it when it changes.
  const std::string refusal = "that does not look like a Publora API key: copy it from " +
                              std::string(models::publora_web_host) + ", under Settings, then API";
  // The empty text passes, so a caller that needs a key must test for that itself. A colon and a
  // slash are accepted in "a:/b", and a letter outside ASCII is accepted too.
  for (const char* fine : {"", "k", "pk_live_abc123", "a:/b", "ÿ"})
    EXPECT_FALSE(check_publora_key_text(fine)) << fine;
  // Whitespace is refused wherever it stands, at the start, inside or at the end, and is not
  // trimmed. That includes the no-break space, written here as its two UTF-8 bytes, and the wide
  // space U+3000. A web address is refused as well, though it holds no space.
  for (const char* bad : {"pk live", "pk\n", "pk\xC2\xA0x", "https://app.example/key", "x\u3000", "\tpk"})
    EXPECT_EQ(check_publora_key_text(bad), refusal) << bad;
}

}  // namespace
}  // namespace plovern_lib
