/*
 * Checks how two strategies become one brief, for each of the four tasks. A fixture gives the
 * organisation and the member distinct values, so that a result shows which side it came from; the
 * later tests start from empty strategies and set just what they need. They cover the choice of
 * pillars, examples and voice, the order of precedence in the style, the author, and the keys of
 * the written JSON. The tests compare ids and labels in order, since order is part of the result.
 */
#include "strategy/brief.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/record.h"

namespace plovern_core::strategy::brief {
namespace {
using examples::Example;
using examples::Verdict;
using json::Json;
using pillars::Pillar;

// Without a share given, the pillar has none, which is not the same as a share of 0.
Pillar pillar(std::string id, std::optional<std::uint8_t> share = std::nullopt) {
  Pillar p;
  p.id = std::move(id);
  p.name = p.id + " name";
  p.share = share;
  return p;
}
// `why` is the label by which the tests tell examples apart, as the text is the same in each.
Example example(std::string why, std::optional<std::string> pillar_id = std::nullopt) {
  return Example{std::nullopt, "text", Verdict::good, std::move(pillar_id), std::move(why)};
}
std::vector<std::string> ids(const std::vector<Pillar>& ps) {
  std::vector<std::string> out;
  for (const auto& p : ps) out.push_back(p.id);
  return out;
}
std::vector<std::string> whys(const std::vector<Example>& es) {
  std::vector<std::string> out;
  for (const auto& e : es) out.push_back(e.why);
  return out;
}

// An org and a member whose every part can be told apart.
struct BriefTest : ::testing::Test {
  org::Strategy org;
  member::MemberStrategy member;
  // Both sides set traits, examples and pillars, but the member leaves situations and three of the
  // tone's scales unset, so that a fallback on the organisation can be seen.
  BriefTest() {
    org.positioning.one_liner = "org one-liner";
    org.audiences.emplace_back().id = "founders";
    org.messaging.value_proposition = "org value";
    org.pillars = {pillar("fear", 40), pillar("growth", 30), pillar("people", 30)};
    org.voice.traits = {{"plain", std::nullopt, std::nullopt}};
    org.voice.tone = {2, 1, 1, 1};
    org.voice.situations = {{"an outage", "own it"}};
    // One example without a pillar, one on an organisation's pillar, and one on the member's
    // pillar `own`. The last never appears in the matrix: an organisation's post lacks that
    // pillar, and a member's post is full before it is reached.
    org.examples = {example("org-none"), example("org-fear", "fear"), example("org-own", "own")};
    org.goals = {{"demos", std::nullopt}};
    org.channels = {{"linkedin-abc", std::nullopt, std::nullopt}};
    org.design_system = {"asset-1"};

    member.role = "Head of Payroll";
    member.expertise = {"labour law"};
    member.facts = {{"12 years", std::nullopt}};
    member.goals = {member::Aim::hiring};
    member.instructions = "first person";
    // The picks stand in another order than the organisation's list, with an unknown id between
    // them and a last one without a share. This shows that the order is the picks', that `missing`
    // is skipped, and that fear loses its 40.
    member.org_pillars = {{"growth", 60}, {"missing", 10}, {"fear", std::nullopt}};
    member.pillars = {pillar("own")};
    member.voice.traits = {{"warm", "cute", std::nullopt}};
    member.voice.tone.serious = -1;
    // On a picked pillar, on none, and on a pillar neither side has.
    member.examples = {example("m-growth", "growth"), example("m-none"), example("m-gone", "gone")};
  }
};

TEST_F(BriefTest, MatrixOverTheFourTasks) {
  // What one task should give. `post_parts` stands for goals, channels and design system together,
  // which are present for a post and empty otherwise.
  struct Row {
    Task task;
    std::vector<std::string> pillars;
    std::vector<std::optional<std::uint8_t>> shares;
    std::vector<std::string> examples;
    std::string trait;
    std::optional<std::int8_t> serious;
    bool post_parts;
    bool author;
  };
  // For the member's post, m-growth and m-none pass, m-gone is dropped for its unknown pillar, and
  // org-none fills the third place, so org-fear is not reached. For a comment or reply, with no
  // pillars, m-none and org-none are the two that name none.
  const Row rows[] = {
      {Task::org_post,
       {"fear", "growth", "people"},
       {40, 30, 30},
       {"org-none", "org-fear"},
       "plain",
       2,
       true,
       false},
      {Task::member_post,
       {"growth", "fear", "own"},
       {60, std::nullopt, std::nullopt},
       {"m-growth", "m-none", "org-none"},
       "warm",
       -1,
       true,
       true},
      {Task::comment, {}, {}, {"m-none", "org-none"}, "warm", -1, false, true},
      {Task::reply, {}, {}, {"m-none", "org-none"}, "warm", -1, false, true},
  };
  for (const auto& row : rows) {
    // Names the task in each failure, as the same checks run for the four rows.
    const std::string name(json::to_text(row.task));
    const Brief b = make_brief(org, member, row.task);
    EXPECT_EQ(b.task, row.task) << name;
    EXPECT_EQ(b.positioning, org.positioning) << name;
    EXPECT_EQ(b.audiences, org.audiences) << name;
    EXPECT_EQ(b.messaging, org.messaging) << name;
    EXPECT_EQ(ids(b.pillars), row.pillars) << name;
    std::vector<std::optional<std::uint8_t>> shares;
    for (const auto& p : b.pillars) shares.push_back(p.share);
    EXPECT_EQ(shares, row.shares) << name;
    EXPECT_EQ(whys(b.examples), row.examples) << name;
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(b.voice.traits.size(), 1u) << name;
    EXPECT_EQ(b.voice.traits[0].is, row.trait) << name;
    EXPECT_EQ(b.voice.tone.serious, row.serious) << name;
    // The member set only `serious`: the other scales and the situations are the org's.
    EXPECT_EQ(b.voice.tone.formal, 1) << name;
    EXPECT_EQ(b.voice.situations, org.voice.situations) << name;
    EXPECT_EQ(b.goals.size(), row.post_parts ? 1u : 0u) << name;
    EXPECT_EQ(b.channels.size(), row.post_parts ? 1u : 0u) << name;
    EXPECT_EQ(b.design_system.size(), row.post_parts ? 1u : 0u) << name;
    EXPECT_EQ(b.author.has_value(), row.author) << name;
    if (b.author) {
      EXPECT_EQ(b.author->role, member.role) << name;
      EXPECT_EQ(b.author->expertise, member.expertise) << name;
      EXPECT_EQ(b.author->facts, member.facts) << name;
      EXPECT_EQ(b.author->goals, member.goals) << name;
      EXPECT_EQ(b.author->instructions, member.instructions) << name;
    }
  }
  // The strategies are left as they were.
  EXPECT_EQ(org.pillars[1].share, 30);
}

// The two other members differ from the fixture's in each part that could leak into an
// organisation's post, the style included. The author is written as null, so the key stays
// present.
TEST_F(BriefTest, OrgPostIsTheSameForAnyMember) {
  member::MemberStrategy other;
  other.style.emoji = style::Emoji::free;
  other.style.avoid = {"x"};
  EXPECT_EQ(make_brief(org, member, Task::org_post), make_brief(org, other, Task::org_post));
  EXPECT_EQ(make_brief(org, member, Task::org_post), make_brief(org, {}, Task::org_post));
  EXPECT_EQ(json::to_json(make_brief(org, member, Task::org_post))["author"], nullptr);
}

// The one pick names no pillar of the organisation and the member has none of their own, so the
// list comes out empty and the fallback applies. Shares are then the organisation's too, with 40
// for fear.
TEST_F(BriefTest, MemberWithoutPicksOrPillarsGetsTheOrgs) {
  member.org_pillars = {{"missing", 5}};
  member.pillars.clear();
  const Brief b = make_brief(org, member, Task::member_post);
  EXPECT_EQ(ids(b.pillars), (std::vector<std::string>{"fear", "growth", "people"}));
  EXPECT_EQ(b.pillars[0].share, 40);
}

TEST_F(BriefTest, ExamplesNamingAnAbsentPillarAreLeftOut) {
  // Comments carry no pillar: only examples without one, member's first, at most 3.
  member.examples = {example("m1"), example("m-fear", "fear"), example("m2")};
  org.examples = {example("o1"), example("o2")};
  // m-fear is passed over without using up a place: m1, m2 and o1 make three, and o2 is left out.
  EXPECT_EQ(whys(make_brief(org, member, Task::comment).examples),
            (std::vector<std::string>{"m1", "m2", "o1"}));
  member.examples = {example("gone", "gone")};
  org.examples = {example("o-gone", "nowhere")};
  // Having no fitting example is a valid result, not an error, for a post as for a reply.
  EXPECT_TRUE(make_brief(org, member, Task::reply).examples.empty());
  EXPECT_TRUE(make_brief(org, member, Task::member_post).examples.empty());
}

// With both strategies empty, what is left is the task's defaults alone. A post has none, so its
// style equals an empty one.
TEST(BriefStyle, DefaultsWhenNothingIsSet) {
  const auto comment = make_brief({}, {}, Task::comment).style;
  EXPECT_EQ(comment.length.comment, 400u);
  EXPECT_FALSE(comment.length.post);
  EXPECT_EQ(comment.hashtags, 0);
  EXPECT_EQ(comment.links, style::Links::never);
  EXPECT_EQ(comment.emoji, style::Emoji::mirror);
  EXPECT_EQ(comment.mentions, false);
  EXPECT_FALSE(comment.spelling);
  EXPECT_EQ(make_brief({}, {}, Task::reply).style, comment);
  EXPECT_EQ(make_brief({}, {}, Task::org_post).style, style::Style{});
  EXPECT_EQ(make_brief({}, {}, Task::member_post).style, style::Style{});
  EXPECT_EQ(defaults(Task::comment), comment);
  EXPECT_EQ(defaults(Task::member_post), style::Style{});
}

// Links and hashtags set by the organisation outrank the defaults in the merge, so the result
// depends on the two being forced afterwards. The member's post at the end shows that the same
// settings do reach a post.
TEST(BriefStyle, CommentsNeverTakeHashtagsOrLinks) {
  org::Strategy org;
  org.style.links = style::Links::in_post;
  org.style.hashtags = 3;
  org.style.mentions = true;
  for (Task t : {Task::comment, Task::reply}) {
    const auto s = make_brief(org, {}, t).style;
    EXPECT_EQ(s.links, style::Links::never);
    EXPECT_EQ(s.hashtags, 0);
    EXPECT_EQ(s.mentions, true);  // kept as merged
  }
  const auto post = make_brief(org, {}, Task::member_post).style;
  EXPECT_EQ(post.links, style::Links::in_post);
  EXPECT_EQ(post.hashtags, 3);
}

TEST(BriefStyle, TheOrgsSettingAboveTheMembers) {
  org::Strategy org;
  member::MemberStrategy member;
  org.style.emoji = style::Emoji::sparing;
  member.style.emoji = style::Emoji::free;
  for (Task t : {Task::org_post, Task::member_post, Task::comment, Task::reply})
    EXPECT_EQ(make_brief(org, member, t).style.emoji, style::Emoji::sparing);
  // With the organisation's setting gone, the member's counts, but not for an organisation's post,
  // which stays unset.
  org.style.emoji.reset();
  EXPECT_FALSE(make_brief(org, member, Task::org_post).style.emoji);
  for (Task t : {Task::member_post, Task::comment, Task::reply})
    EXPECT_EQ(make_brief(org, member, t).style.emoji, style::Emoji::free);
}

TEST(BriefStyle, ListsAddUpByLowerCasedKey) {
  style::Style upper, lower;
  upper.avoid = {"Delve"};
  lower.avoid = {"delve", "synergy"};
  upper.languages = {{"EN", std::nullopt}};
  lower.languages = {{"en", "plain"}, {"ar", std::nullopt}};
  upper.prefer = {{"customers", {"users"}}};
  lower.prefer = {{"Customers", {"clients"}}, {"team", {"staff"}}};
  upper.own_hashtags = {"Raseed"};
  lower.own_hashtags = {"RASEED", "Payroll", "payroll"};  // the lower's are not compared among themselves
  // Full lower-casing: "İ" and "i̇" are one key, "ΣΑΣ" and "σας" too.
  upper.avoid.push_back("\u0130stanbul");
  lower.avoid.push_back("i\u0307stanbul");
  lower.avoid.push_back("\u03c3\u03b1\u03c2");
  upper.avoid.push_back("\u03a3\u0391\u03a3");
  const auto s = merge_style(upper, lower);
  EXPECT_EQ(s.avoid, (std::vector<std::string>{"Delve", "\u0130stanbul", "\u03a3\u0391\u03a3", "synergy"}));
  ASSERT_EQ(s.languages.size(), 2u);
  EXPECT_EQ(s.languages[0].code, "EN");
  EXPECT_EQ(s.languages[1].code, "ar");
  ASSERT_EQ(s.prefer.size(), 2u);
  // The lower's `Customers` is dropped whole; its `clients` is not added to the upper's `users`.
  EXPECT_EQ(s.prefer[0].instead_of, std::vector<std::string>{"users"});
  EXPECT_EQ(s.prefer[1].term, "team");
  EXPECT_EQ(s.own_hashtags, (std::vector<std::string>{"Raseed", "Payroll", "payroll"}));

  // The same through make_brief, which shows that the organisation is the upper and the member the
  // lower.
  org::Strategy org;
  member::MemberStrategy member;
  org.style.avoid = {"Delve"};
  member.style.avoid = {"delve", "synergy"};
  EXPECT_EQ(make_brief(org, member, Task::comment).style.avoid,
            (std::vector<std::string>{"Delve", "synergy"}));
}

// Each setting is decided apart from the rest: the length for a post comes from the lower while
// the one for a comment is the upper's. An upper `false` for mentions counts as set and beats the
// lower's `true`.
TEST(BriefStyle, SettingsFromEitherSide) {
  style::Style upper, lower;
  lower.length.post = 3000;
  upper.length.comment = 200;
  lower.length.comment = 300;
  lower.spelling = style::Spelling::uk;
  upper.formatting = "short";
  lower.formatting = "long";
  upper.mentions = false;
  lower.mentions = true;
  const auto s = merge_style(upper, lower);
  EXPECT_EQ(s.length.post, 3000u);
  EXPECT_EQ(s.length.comment, 200u);
  EXPECT_EQ(s.spelling, style::Spelling::uk);
  EXPECT_EQ(s.formatting, "short");
  EXPECT_EQ(s.mentions, false);
}

// An empty list of traits counts as unset, so the organisation's stay while one scale changes: {2,
// 1, -1, 0} with the member's -2 gives {-2, 1, -1, 0}.
TEST(BriefVoice, MemberTraitsEmptyButSeriousSet) {
  org::Strategy org;
  org.voice.traits = {{"plain", std::nullopt, std::nullopt}};
  org.voice.tone = {2, 1, -1, 0};
  member::MemberStrategy member;
  member.voice.tone.serious = -2;
  const auto v = make_brief(org, member, Task::member_post).voice;
  EXPECT_EQ(v.traits, org.voice.traits);
  EXPECT_EQ(v.tone, (voice::Tone{-2, 1, -1, 0}));
  EXPECT_EQ(make_brief(org, member, Task::org_post).voice, org.voice);
}

// An author with nothing in it is still an author. Unset texts are written as null and empty lists
// as [], so a reader finds the five keys each time.
TEST(BriefAuthor, PresentForAnEmptyMember) {
  for (Task t : {Task::member_post, Task::comment, Task::reply}) {
    const auto b = make_brief({}, {}, t);
    ASSERT_TRUE(b.author);
    EXPECT_EQ(json::to_text(*b.author),
              R"({"role":null,"expertise":[],"facts":[],"goals":[],"instructions":null})");
  }
}

// The keys come out in the order of the description in brief.h, so moving a field there breaks
// this test.
TEST(BriefJson, WritesTwelveKeysInOrder) {
  const Json j = json::to_json(make_brief({}, {}, Task::comment));
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"task", "positioning", "audiences", "messaging", "pillars", "voice",
                                      "style", "examples", "goals", "channels", "designSystem", "author"}));
  EXPECT_EQ(j["task"], "comment");
  EXPECT_EQ(json::from_text<Task>(R"("member-post")").value(), Task::member_post);
  EXPECT_EQ(
      json::from_text<Task>(R"("Comment")").error(),
      "unknown variant `Comment`, expected one of `org-post`, `member-post`, `comment`, `reply` at line 1 "
      "column 9");
  // The enum has numeric codes in C++, but JSON takes names alone: 2, the code of `comment`, is
  // refused.
  EXPECT_EQ(json::from_value<Task>(Json(2)).error(), "invalid type: integer `2`, expected a string");
}

}  // namespace
}  // namespace plovern_core::strategy::brief
