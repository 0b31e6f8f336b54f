/*
 * Checks read_dataset_item and activity_web_url against stored fixtures and small inline JSON
 * items. The first two tests compare chosen members of fixture posts, comments and reactions; the
 * later ones run a table of skip reasons, then the engagement counts, then the lead's details and
 * the author's address. Inline items go through read, which parses the text, or through activity,
 * which also demands that the item was not skipped. The tests share one constant lead address and
 * no other state.
 */
#include "desktop/apify/items.h"

#include <gtest/gtest.h>

#include "testing/apify_server.h"

namespace plovern_lib::apify {
namespace {

using plovern_core::activities::Kind;
using plovern_core::engagements::Reaction;
// Already in canonical form, because author addresses are made canonical before they are compared
// with it.
constexpr std::string_view lead = "https://www.linkedin.com/in/mira-kestel";

ItemRead read(Source source, std::string_view text, std::int64_t since = 0) {
  return read_dataset_item(source, Json::parse(text), lead, since);
}

// A skip is recorded as a failure and an empty activity is returned, so the test goes on to its
// next checks. EXPECT is used because the fatal ASSERT macros only work in functions that return
// void.
ScrapedActivity activity(Source source, std::string_view text, std::int64_t since = 0) {
  auto r = read(source, text, since);
  EXPECT_TRUE(std::holds_alternative<ScrapedActivity>(r)) << text;
  return std::holds_alternative<ScrapedActivity>(r) ? std::get<ScrapedActivity>(r) : ScrapedActivity{};
}

TEST(DatasetItems, FixturePostsAndRepost) {
  auto items = Json::parse(plovern_testing::apify_fixture("posts"));
  auto post = std::get<ScrapedActivity>(read_dataset_item(Source::posts, items[0], lead, 0));
  EXPECT_EQ(post.kind, Kind::post);
  EXPECT_EQ(post.external_id, "7380000000000000001");
  EXPECT_EQ(post.text, "Three things we learned shipping instant payouts in Cairo.");
  EXPECT_EQ(post.occurred_at, 1791100800000);
  EXPECT_EQ(post.lead_name, "Mira Kestel");
  EXPECT_EQ(post.lead_picture_url, "https://media.licdn.com/dms/image/mira.jpg");
  EXPECT_EQ(post.lead_headline, "Head of Payments at Tovik");
  EXPECT_FALSE(post.target);
  ASSERT_TRUE(post.engagement);
  // The total is the item's likes as given; the kinds below add up to 11, and nothing reconciles
  // the two.
  EXPECT_EQ(post.engagement->reactions, 12u);
  EXPECT_EQ(post.engagement->kinds,
            (std::vector<models::activities::ReactionCount>{{Reaction::like, 9}, {Reaction::love, 2}}));
  EXPECT_EQ(post.raw, items[0].dump());

  auto repost = std::get<ScrapedActivity>(read_dataset_item(Source::posts, items[1], lead, 0));
  EXPECT_EQ(repost.url, "https://www.linkedin.com/feed/update/urn:li:activity:7380000000000000002");
  EXPECT_FALSE(repost.text);
  ASSERT_TRUE(repost.target);
  EXPECT_EQ(repost.target->text, "Our seed round is closed.");
  EXPECT_EQ(repost.target->author, "Oren Vale");
  EXPECT_EQ(repost.target->author_picture, "https://media.licdn.com/dms/image/oren.jpg");
  EXPECT_EQ(repost.target->author_url, "https://www.linkedin.com/in/oren-vale/");
  EXPECT_EQ(repost.lead_picture_url, "https://media.licdn.com/dms/image/mira-header.jpg");
  EXPECT_EQ(repost.lead_headline, "Payments");
  EXPECT_TRUE(repost.engagement && repost.engagement->kinds.empty());
}

TEST(DatasetItems, FixtureCommentsAndReactions) {
  auto comments = Json::parse(plovern_testing::apify_fixture("comments"));
  auto c = std::get<ScrapedActivity>(read_dataset_item(Source::comments, comments[0], lead, 0));
  EXPECT_EQ(c.kind, Kind::comment);
  EXPECT_EQ(c.occurred_at, 1791018000000);
  EXPECT_EQ(c.target->author_url, "https://www.linkedin.com/in/oren-vale/");
  EXPECT_EQ(c.lead_headline, "Head of Payments at Tovik");
  EXPECT_EQ(std::get<ItemSkip>(read_dataset_item(Source::comments, comments[1], lead, 0)),
            ItemSkip::on_own_post);
  for (const auto& item : Json::parse(plovern_testing::apify_fixture("reactions"))) {
    auto r = read_dataset_item(Source::reactions, item, lead, 0);
    if (auto* a = std::get_if<ScrapedActivity>(&r)) {
      EXPECT_EQ(a->kind, Kind::reaction);
      // A reaction reports no time even when its post has one, and no name even when its actor has
      // one.
      EXPECT_FALSE(a->occurred_at);
      EXPECT_FALSE(a->lead_name);
    }
  }
}

struct SkipCase {
  Source source;
  const char* item;
  std::int64_t since;
  std::optional<ItemSkip> skip;  // none: an activity
};

// Each row is read alone against its own cut-off. An item with no time is kept at since 100
// because there is nothing to compare. Null counts as absent, so a null id fails as a required
// member while a null avatar passes. A positional post needs all seven elements, nulls included,
// so two are unreadable. The last timestamp is beyond a signed 64-bit integer.
TEST(DatasetItems, SkipsAndKeeps) {
  const SkipCase cases[] = {
      // The cut-off is kept at its millisecond; one before is too old.
      {Source::posts, R"({"id":"1","linkedinUrl":"u","postedAt":{"timestamp":100}})", 100, {}},
      {Source::posts, R"({"id":"1","linkedinUrl":"u","postedAt":{"timestamp":99}})", 100, ItemSkip::too_old},
      {Source::posts, R"({"id":"1","linkedinUrl":"u"})", 100, {}},
      {Source::comments, R"({"id":"1","linkedinUrl":"u","post":{"linkedinUrl":"p"}})", 100, {}},
      {Source::comments, R"({"id":"1","linkedinUrl":"u","createdAtTimestamp":99,"post":{"linkedinUrl":"p"}})",
       100, ItemSkip::too_old},
      {Source::reactions, R"({"id":"1","post":{"linkedinUrl":"p","postedAt":{"timestamp":99}}})", 100,
       ItemSkip::too_old},
      {Source::reactions, R"({"id":"1","post":{"linkedinUrl":"p"}})", 100, {}},
      // A comment under the lead's own post, however recent; not without an author address.
      {Source::comments,
       R"({"id":"1","linkedinUrl":"u","createdAtTimestamp":500,)"
       R"("post":{"linkedinUrl":"p","author":{"linkedinUrl":"linkedin.com/in/MIRA-kestel/"}}})",
       0, ItemSkip::on_own_post},
      {Source::comments,
       R"({"id":"1","linkedinUrl":"u","post":{"linkedinUrl":"p","author":{"name":"M"}}})",
       0,
       {}},
      // Shapes that are not the source's record.
      {Source::posts, R"({"id":1,"linkedinUrl":"u"})", 0, ItemSkip::unreadable},
      {Source::posts, R"({"id":null,"linkedinUrl":"u"})", 0, ItemSkip::unreadable},
      {Source::comments,
       R"({"id":"1","linkedinUrl":"u","createdAtTimestamp":1.5,"post":{"linkedinUrl":"p"}})", 0,
       ItemSkip::unreadable},
      {Source::comments, R"({"id":"1","linkedinUrl":"u"})", 0, ItemSkip::unreadable},
      {Source::reactions, R"({"id":"1"})", 0, ItemSkip::unreadable},
      {Source::posts, R"({"id":"1","linkedinUrl":"u","author":{"avatar":{"width":3}}})", 0,
       ItemSkip::unreadable},
      {Source::posts, R"({"id":"1","linkedinUrl":"u","author":{"avatar":null}})", 0, {}},
      {Source::posts, R"({"id":"1","linkedinUrl":"u","header":7})", 0, ItemSkip::unreadable},
      {Source::posts, R"(["1","u",null,null,null,null,null])", 0, {}},
      {Source::posts, R"(["1","u"])", 0, ItemSkip::unreadable},
      {Source::posts, R"("text")", 0, ItemSkip::unreadable},
      {Source::posts, R"(null)", 0, ItemSkip::unreadable},
      {Source::reactions, R"([])", 0, ItemSkip::unreadable},
      {Source::posts, R"({"id":"1","linkedinUrl":"u","postedAt":{"timestamp":18446744073709551615}})", 0,
       ItemSkip::unreadable},
  };
  for (const auto& c : cases) {
    auto r = read(c.source, c.item, c.since);
    // The result is turned into an optional first, so an unexpected activity compares unequal and
    // reports the item instead of making std::get throw.
    if (c.skip)
      EXPECT_EQ(std::get_if<ItemSkip>(&r) ? std::optional(std::get<ItemSkip>(r)) : std::nullopt, c.skip)
          << c.item;
    else
      EXPECT_TRUE(std::holds_alternative<ScrapedActivity>(r)) << c.item;
  }
}

TEST(DatasetItems, Engagement) {
  const char* base = R"({"id":"1","linkedinUrl":"u","engagement":)";
  // Appends the brace that closes base, so e is just the engagement's JSON. activity also checks
  // that the post itself was read, which must hold for the bad engagements below as well.
  auto with = [&](std::string e) { return activity(Source::posts, std::string(base) + e + "}").engagement; };
  auto e = with(R"({"likes":12,"comments":3,"shares":1,"reactions":[{"type":"EMPATHY","count":2},)"
                R"({"type":"LIKE","count":9},{"type":"PRAISE","count":0},{"type":"Like","count":4},)"
                R"({"type":"EMPATHY","count":2}]})");
  ASSERT_TRUE(e);
  // Of the five entries, PRAISE goes for its zero count and Like for its case. The two EMPATHY
  // entries stay separate, and LIKE with 9 moves to the front.
  EXPECT_EQ(e->kinds, (std::vector<models::activities::ReactionCount>{
                          {Reaction::like, 9}, {Reaction::love, 2}, {Reaction::love, 2}}));
  EXPECT_EQ((std::tuple{e->reactions, e->comments, e->shares}), (std::tuple{12u, 3u, 1u}));
  // Each of these voids the whole engagement: 4294967296 is one more than 32 bits hold, a null
  // list is not an absent one, and the last entry lacks its count.
  for (const char* bad : {"null", "\"x\"", R"({"likes":-1,"comments":0,"shares":0})",
                          R"({"likes":4294967296,"comments":0,"shares":0})",
                          R"({"likes":1,"comments":0,"shares":0,"reactions":null})",
                          R"({"likes":1,"comments":0,"shares":0,"reactions":[{"type":"LIKE"}]})"})
    EXPECT_FALSE(with(bad)) << bad;
  auto bare = with(R"({"likes":4294967295,"comments":0,"shares":0})");
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->kinds.empty());
  // By position the reactions may be left out, so three elements suffice and two do not.
  EXPECT_TRUE(with("[1,2,3]"));
  EXPECT_FALSE(with("[1,2]"));
}

TEST(DatasetItems, LeadMembersAndAuthorAddress) {
  // The blank info is chosen over position by being present, then trimmed to nothing, so CEO is
  // not used. picture steps in because there is no avatar.
  auto own = activity(Source::posts, R"({"id":"1","linkedinUrl":"u","author":{"name":"M",)"
                                     R"("linkedinUrl":"https://www.linkedin.com/in/mira-kestel",)"
                                     R"("info":"   ","position":"CEO","picture":{"url":"pic"}}})");
  EXPECT_EQ(own.lead_name, "M");
  EXPECT_FALSE(own.lead_headline);
  EXPECT_EQ(own.lead_picture_url, "pic");
  auto other = activity(Source::posts, R"({"id":"1","linkedinUrl":"u","author":{"name":"O",)"
                                       R"("linkedinUrl":"https://www.linkedin.com/in/oren"}})");
  EXPECT_FALSE(other.lead_name);
  auto reposted_by_other =
      activity(Source::posts, R"({"id":"9","linkedinUrl":"u","repostedBy":{"name":"O","linkedinUrl":"x"}})");
  // A repostedBy makes the item a repost whoever it names; only the lead's details depend on the
  // address matching.
  EXPECT_EQ(reposted_by_other.url, activity_web_url("9"));
  EXPECT_FALSE(reposted_by_other.lead_name);
  auto c = activity(Source::comments, R"({"id":"1","linkedinUrl":"u","post":{"linkedinUrl":"p",)"
                                      R"("author":{"linkedinUrl":"not an address"}},"actor":{"name":"A"}})");
  EXPECT_FALSE(c.target->author_url);
  // The actor has no address here and the name is still taken, since comments do not compare the
  // actor with the lead.
  EXPECT_EQ(c.lead_name, "A");
  auto r = activity(Source::reactions,
                    R"({"id":"1","post":{"linkedinUrl":"p","author":{"linkedinUrl":"https://x.io/a?b=1#c"}},)"
                    R"("actor":{"name":"A","info":" I "},"extra":[1, 2]})");
  // Query and fragment are cut from the target's address, while raw below keeps them, along with
  // the unknown extra member and the untrimmed info; only the space inside [1, 2] goes.
  EXPECT_EQ(r.target->author_url, "https://x.io/a");
  EXPECT_FALSE(r.lead_name);
  EXPECT_EQ(r.lead_headline, "I");
  EXPECT_EQ(r.raw, R"({"id":"1","post":{"linkedinUrl":"p","author":{"linkedinUrl":"https://x.io/a?b=1#c"}},)"
                   R"("actor":{"name":"A","info":" I "},"extra":[1,2]})");
}

}  // namespace
}  // namespace plovern_lib::apify
