/*
 * Pins the schema the agent is given and the pieces it is built from. Whole schemas are compared
 * as dumped text with golden files in writer/testdata, so the order of keys counts as well as
 * their content. The other tests look at the pieces alone: which checks a brief and its notes
 * bring, how they are worded, and when a ranking part appears.
 */
#include "desktop/writer/answer_schema.h"

#include <gtest/gtest.h>

#include "json/testing_support.h"
#include "testing/source_files.h"

namespace plovern_lib::writer {
namespace {

using plovern_core::json::testing_support::read_json_file;
namespace style = plovern_core::strategy::style;

std::vector<std::string> keys_of(const std::vector<SelfCheck>& checks) {
  std::vector<std::string> keys;
  for (const auto& c : checks) keys.push_back(c.key);
  return keys;
}

// The smallest schema: no self checks, no ranking parts, and neither `summary` nor `suggestion`,
// as it is not for a post.
TEST(AnswerSchema, CommentWithNothingMoreMatchesItsGolden) {
  EXPECT_EQ(
      build_answer_schema({}, false, {}).dump(2),
      read_json_file(plovern_testing::desktop_source_file("writer/testdata/comment_schema.json").string())
          .dump(2));
}

TEST(AnswerSchema, PostWithBothRankingPartsMatchesItsGolden) {
  ranking::Ranking r;
  // Describing one level is enough to bring in the importance part.
  r.levels.high = "A launch or funding.";
  r.tags = {{"t1", "Hiring", "A job is offered", {}, 0}};
  plovern_core::strategy::brief::Brief brief;
  brief.style.prefer = {{"clients", {"customers", "users"}}};
  auto checks = build_self_checks(brief, {});
  // Takes noPitch, the fifth fixed check, and the last one, which the preferred term above brings
  // in. The assertion below guards the second pick against a change of order.
  std::vector<SelfCheck> picked = {checks[4], checks.back()};
  ASSERT_EQ(picked[1].key, "preferredTerms");
  EXPECT_EQ(build_answer_schema(picked, true, build_ranking_parts(r)).dump(2),
            read_json_file(plovern_testing::desktop_source_file("writer/testdata/post_schema.json").string())
                .dump(2));
}

TEST(SelfChecks, KeysFollowTheBriefAndTheNotes) {
  const std::vector<std::string> fixed = {"readyToPost",         "inTheirLanguage", "soundsHuman",
                                          "noInventedFacts",     "noPitch",         "fitsTheMoment",
                                          "differsFromTheOthers"};
  // With no author, notes, traits or style set, just the seven fixed checks remain.
  plovern_core::strategy::brief::Brief bare;
  bare.task = plovern_core::strategy::brief::Task::comment;
  EXPECT_EQ(keys_of(build_self_checks(bare, {})), fixed);

  auto full = bare;
  full.author.emplace();
  full.author->instructions = "Be brief.";
  // One trait with an opposite and one without, to cover both wordings.
  full.voice.traits = {{"warm", "gushing", std::nullopt}, {"plain", std::nullopt, std::nullopt}};
  full.style.length.comment = 400;
  full.style.emoji = style::Emoji::sparing;
  full.style.hashtags = 0;
  full.style.links = style::Links::never;
  full.style.mentions = false;
  full.style.avoid = {"synergy", "leverage"};
  auto checks = build_self_checks(full, {{"n1", "l1", "No jokes", 1}, {"n2", "l1", "Mention Dubai", 2}});
  auto expected = fixed;
  // Follows the order of the blocks in build_self_checks. These ten come after the seven fixed
  // ones, so they sit at indexes 7 to 16, which the descriptions below are looked up by.
  for (const char* k : {"userInstructions", "note1", "note2", "trait1", "trait2", "length", "emoji",
                        "noHashtagsOrLinks", "noMentions", "avoidedWords"})
    expected.push_back(k);
  EXPECT_EQ(keys_of(checks), expected);

  // Spelled out again because the constant is private to answer_schema.cpp; a change of wording
  // there must be repeated here.
  const std::string clause =
      "An instruction about whether to comment at all (only react to, or repost, some posts) is followed by "
      "the "
      "suggestion, not by this choice: it holds for this choice if what it says is written as the rest asks.";
  EXPECT_EQ(checks[7].description, "It follows every one of the user's instructions. " + clause);
  EXPECT_EQ(checks[8].description, "It follows the user's note: No jokes. " + clause);
  EXPECT_EQ(checks[10].description, "It sounds warm, not gushing.");
  EXPECT_EQ(checks[11].description, "It sounds plain.");
  EXPECT_EQ(checks[12].description, "It is at most 400 characters.");
  EXPECT_EQ(checks[13].description, "It has at most 2 emoji.");
  EXPECT_EQ(checks[16].description, "It uses none of these: synergy, leverage.");

  // Free emoji and links still allowed switch their checks off.
  full.style.emoji = style::Emoji::free;
  // Hashtags are still 0 from above, so allowing links is enough to drop the combined check.
  full.style.links = style::Links::first_comment;
  auto fewer = keys_of(build_self_checks(full, {}));
  EXPECT_EQ(std::count(fewer.begin(), fewer.end(), "emoji"), 0);
  EXPECT_EQ(std::count(fewer.begin(), fewer.end(), "noHashtagsOrLinks"), 0);
  full.style.emoji = style::Emoji::mirror;
  auto mirror = build_self_checks(full, {});
  EXPECT_EQ(std::find_if(mirror.begin(), mirror.end(), [](const SelfCheck& c) { return c.key == "emoji"; })
                ->description,
            "It has no emoji, unless the lead uses them in their activity.");
}

TEST(RankingParts, PresentOnlyWhenAskedFor) {
  EXPECT_TRUE(build_ranking_parts({}).empty());
  ranking::Ranking tags_only;
  // The ids "a" and "b" do not become keys; the parts are named tag1 and tag2 by position.
  tags_only.tags = {{"a", "A", "x", {}, 0}, {"b", "B", "y", {}, 0}};
  auto parts = build_ranking_parts(tags_only);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].first, "tags");
  EXPECT_EQ(parts[0].second["required"], Json::parse(R"(["tag1","tag2"])"));

  ranking::Ranking all;
  // The three texts belong to high, medium and low, in that order.
  all.levels = {"h", "m", "l"};
  parts = build_ranking_parts(all);
  ASSERT_EQ(parts.size(), 1u);
  // `level` stands last, after the checks it is to be drawn from.
  EXPECT_EQ(parts[0].second["required"], Json::parse(R"(["high","medium","low","level"])"));
  EXPECT_EQ(parts[0].second["properties"]["level"], Json::parse(R"({"enum":["high","medium","low"]})"));
  EXPECT_EQ(parts[0].second["properties"]["medium"]["description"],
            "Does the activity fit what the user calls medium importance: m?");
}

TEST(StoredAttempt, KeysInOrderAndNullReason) {
  // The compact dump shows the order of the keys and that a missing reason is still written, as
  // null.
  EXPECT_EQ(build_stored_attempt({Json{{"type", "result"}}}, "accepted", std::nullopt).dump(),
            R"({"outcome":"accepted","reason":null,"messages":[{"type":"result"}]})");
  // Without messages the list is written as an empty array.
  EXPECT_EQ(build_stored_attempt({}, "refused", "pick 4 is not 1, 2 or 3").dump(),
            R"({"outcome":"refused","reason":"pick 4 is not 1, 2 or 3","messages":[]})");
}

}  // namespace
}  // namespace plovern_lib::writer
