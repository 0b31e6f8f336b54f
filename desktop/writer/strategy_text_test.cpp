/*
 * Checks build_strategy_sections through its public result: which headings appear, in what order,
 * and the exact text of their bodies. The briefs start nearly blank and have a few fields filled
 * in, so a change of wording or order in the section builders shows up here as a failed
 * comparison.
 */
#include "desktop/writer/strategy_text.h"

#include <gtest/gtest.h>

namespace plovern_lib::prompt {
namespace {

namespace strategy = plovern_core::strategy;
using strategy::brief::Brief;

// Headings alone, so a test can compare which sections exist and their order in one step.
std::vector<std::string> headings(const std::vector<Section>& sections) {
  std::vector<std::string> out;
  for (const auto& s : sections) out.push_back(s.heading);
  return out;
}

// The author is present but blank, which matters: with no author at all the org's "we" line would
// appear and no result could be empty.
Brief comment_brief() {
  Brief b;
  b.task = strategy::brief::Task::comment;
  b.author.emplace();
  return b;
}

TEST(StrategySections, EmptyPartsLeaveNoTrace) {
  EXPECT_TRUE(build_strategy_sections(comment_brief()).empty());

  auto only_instructions = comment_brief();
  only_instructions.author->instructions = "Short.";
  auto sections = build_strategy_sections(only_instructions);
  EXPECT_EQ(headings(sections), (std::vector<std::string>{"The strategy", "The user's instructions"}));
  EXPECT_EQ(sections[1].body,
            "The user wrote these for everything written for them; follow them within the strategy "
            "above:\n\nShort.");

  // A default Brief has no author, so the org line alone is enough to bring in the intro.
  Brief org_post;
  sections = build_strategy_sections(org_post);
  EXPECT_EQ(headings(sections), (std::vector<std::string>{"The strategy", "Who you write as"}));
  EXPECT_EQ(sections[1].body, "The org itself, on its own channel: write as \"we\".");
}

TEST(StrategySections, LinesAsWorded) {
  auto b = comment_brief();
  b.author->role = "Founder";
  b.audiences = {{"a", "Hiring managers", {"CTO", "VP Engineering"}, {}, {"slow hiring"}, {}, true},
                 {"b", "Peers", {}, {}, {}, {}, true}};
  b.messaging.messages = {
      {"We ship fast", {{"Two-week cycles", {}, "Survey", "2024"}, {"Loved", {}, {}, {}}}}};
  // The order is serious, formal, respectful, matter-of-fact: the unset third scale is missing
  // from the expected tone line, while the 0 is spelled out.
  b.voice.tone = {2, 0, std::nullopt, -1};
  b.style.prefer = {{"clients", {"customers", "users"}}};
  b.style.hashtags = 0;
  // Must not show up, because a limit of 0 rules out hashtags.
  b.style.own_hashtags = {"ignored"};
  b.examples = {{std::nullopt, std::nullopt, strategy::examples::Verdict::bad, std::nullopt, "Too vague."}};
  auto sections = build_strategy_sections(b);
  EXPECT_EQ(headings(sections), (std::vector<std::string>{"The strategy", "The org", "Who you write as",
                                                          "How it sounds", "Words and form", "Examples"}));
  EXPECT_EQ(sections[1].body,
            "Who reads it:\n"
            "- Hiring managers, first: roles: CTO, VP Engineering; pains: slow hiring\n"
            "- Peers, first\n"
            "What it says, with the only facts about it you may state:\n"
            "- We ship fast\n"
            "  - Two-week cycles (as of 2024; Survey)\n"
            "  - Loved");
  EXPECT_EQ(sections[2].body, "The user, on a lead's post: write as \"I\".\nTheir role: Founder");
  EXPECT_EQ(sections[3].body, "Tone: very serious, neither formal nor casual, enthusiastic");
  EXPECT_EQ(sections[4].body, "Say \"clients\", not \"customers\" or \"users\".\nNo hashtags.");
  EXPECT_EQ(sections[5].body, "- Done wrong:  Why: Too vague.");
}

}  // namespace
}  // namespace plovern_lib::prompt
