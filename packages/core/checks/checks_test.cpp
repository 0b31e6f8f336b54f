/*
 * Exercises the checks an answer passes before it is accepted as a proposal, and the check on a
 * change of tags. Each check returns either the cleaned value or a refusal text; `refusal` turns
 * both into a string, so one table can hold passing and failing rows. The suggestion and choice
 * checks are tested alone first, then through `check_proposal_answer`, where the order of the
 * refusals matters as well. Rows with several faults are there to fix which one is reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/proposal_checks.h"
#include "checks/tag_checks.h"

namespace plovern_core::checks {
namespace {
using proposals::Action;
using proposals::Suggestion;

// The reaction is fixed, as the cases vary only the action and the reason.
Suggestion suggest(Action action, std::string reason) {
  return {engagements::Reaction::insightful, action, std::move(reason)};
}
// Gives three choices that pass as they stand, so a case replaces only the text it is about. The
// first reason is padded with spaces to show that reasons are trimmed too.
std::vector<Choice> three(std::string a = "one", std::string b = "two", std::string c = "three") {
  return {{std::move(a), " r1 "}, {std::move(b), ""}, {std::move(c), "r3"}};
}
// Repeats a whole piece, which a `std::string(count, char)` cannot do for a character of more than
// one byte.
std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}
// Takes any result type that tests as a bool and has a text in `error()`. "(passed)" stands for
// success, so a case that unexpectedly passes prints as such.
std::string refusal(const auto& result) {
  return result ? std::string("(passed)") : result.error();
}

TEST(SuggestionCheck, PostsNeedOneRepliesHaveNone) {
  // The result has two layers: whether the check passed, and whether there is a suggestion. Both
  // are asserted before the reason is read, which comes back without its outer spaces and newline.
  const auto post = check_suggestion_present(suggest(Action::comment, "  worth a comment \n"), true);
  ASSERT_TRUE(post);
  ASSERT_TRUE(post->has_value());
  EXPECT_EQ((*post)->reason, "worth a comment");
  EXPECT_EQ((*post)->action, Action::comment);
  EXPECT_EQ((*post)->reaction, engagements::Reaction::insightful);

  EXPECT_EQ(refusal(check_suggestion_present(suggest(Action::none, "   "), true)),
            "the post has no suggestion");
  EXPECT_EQ(refusal(check_suggestion_present(std::nullopt, true)), "the post has no suggestion");
  // A blank reason counts as none, which a reply may have.
  const auto reply = check_suggestion_present(suggest(Action::none, " \u3000 "), false);
  // The reason above holds U+3000, the ideographic space, so blankness is judged by more than
  // ASCII spaces.
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->has_value());
  // A reason with any text makes it a suggestion, even when its action is `none`, and a reply may
  // not have one.
  EXPECT_EQ(refusal(check_suggestion_present(suggest(Action::none, "x"), false)),
            "a reply has no suggestion");
  EXPECT_TRUE(check_suggestion_present(std::nullopt, false));
}

TEST(ChoicesCheck, CountPickThenEachChoice) {
  struct Case {
    const char* name;
    std::vector<Choice> choices;
    std::size_t pick;
    std::string refusal;
  };
  // One character over the limit of 1250.
  const std::string long_text(1251, 'x');
  // 1253 characters as given, 1250 once the two spaces and the newline are trimmed: the length is
  // measured after trimming.
  const std::string exact = "  " + std::string(1250, 'x') + "\n";
  // The first row is wrong in both count and pick, and only the count is reported; with choices 1
  // and 3 blank, only choice 1 is. The accented rows show that characters are counted, not bytes:
  // 1250 of them take 2500 bytes in UTF-8 and still pass.
  const Case cases[] = {
      {"two choices, pick 7", {{"a", ""}, {"b", ""}}, 7, "2 choices instead of 3"},
      {"four choices", {{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}}, 1, "4 choices instead of 3"},
      {"pick 0", three(), 0, "pick 0 is not 1, 2 or 3"},
      {"pick 4", three(), 4, "pick 4 is not 1, 2 or 3"},
      {"first and third blank", three(" ", "b", "\t"), 1, "choice 1 has no text"},
      {"second too long", three("a", long_text, "c"), 2, "choice 2 is 1251 characters, over 1250"},
      {"exactly 1250 after trimming", three(exact, "b", "c"), 1, "(passed)"},
      {"1250 characters of two bytes", three(repeat("\u00e9", 1250), "b", "c"), 3, "(passed)"},
      {"1251 characters of two bytes", three("a", "b", repeat("\u00e9", 1251)), 3,
       "choice 3 is 1251 characters, over 1250"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(refusal(check_proposal_choices(c.choices, c.pick)), c.refusal) << c.name;

  // The pick counts from 1, so 2 marks the element at index 1. Texts and reasons come back
  // trimmed, in the order given.
  const auto ok = check_proposal_choices(three(" a ", "b", "c"), 2);
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, (std::vector<CheckedChoice>{{"a", "r1", false}, {"b", "", true}, {"c", "r3", false}}));
}

TEST(AnswerCheck, SummaryChoicesSuggestionInThatOrder) {
  const std::string summary_301(301, 's');
  const std::string summary_300(300, 's');
  struct Case {
    const char* name;
    bool is_reply;
    std::optional<std::string> summary;
    std::optional<Suggestion> suggestion;
    std::vector<Choice> choices;
    std::size_t pick;
    std::string refusal;
  };
  // The post without a summary also has no choices and a pick of 9, yet only the summary is named,
  // as it is checked first. A blank summary counts as none, which a reply may have. A repost's
  // choices are still checked, so a pick of 5 is refused even though they would be dropped
  // afterwards.
  const Case cases[] = {
      {"reply, nothing but choices", true, std::nullopt, std::nullopt, three(), 1, "(passed)"},
      {"reply with a blank summary", true, "  ", std::nullopt, three(), 1, "(passed)"},
      {"reply with a summary", true, "about x", std::nullopt, three(), 1, "a reply has no summary"},
      {"post without summary, before its choices",
       false,
       std::nullopt,
       suggest(Action::comment, "r"),
       {},
       9,
       "the post has no summary"},
      {"post summary 301", false, summary_301, suggest(Action::comment, "r"), three(), 1,
       "the summary is 301 characters, over 300"},
      {"post summary 300", false, summary_300, suggest(Action::comment, "r"), three(), 1, "(passed)"},
      {"choices before suggestion", false, "s", std::nullopt, three("", "b", "c"), 1, "choice 1 has no text"},
      {"post without suggestion", false, "s", std::nullopt, three(), 1, "the post has no suggestion"},
      {"repost still needs valid choices", false, "s", suggest(Action::repost, "r"), three(), 5,
       "pick 5 is not 1, 2 or 3"},
      {"reply with a suggestion", true, std::nullopt, suggest(Action::comment, "r"), three(), 1,
       "a reply has no suggestion"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(refusal(check_proposal_answer(c.is_reply, c.summary, c.suggestion, c.choices, c.pick)),
              c.refusal)
        << c.name;

  const auto comment =
      check_proposal_answer(false, " A launch. ", suggest(Action::comment, " say so "), three(), 3);
  ASSERT_TRUE(comment);
  EXPECT_EQ(comment->summary, "A launch.");
  EXPECT_EQ(comment->suggestion->reason, "say so");
  // Asserted, not merely expected, because the next line indexes the third choice.
  ASSERT_EQ(comment->choices.size(), 3u);
  EXPECT_TRUE(comment->choices[2].picked);

  // A repost or nothing more needs no written choice: they are dropped.
  for (const Action action : {Action::repost, Action::none}) {
    const auto other = check_proposal_answer(false, "s", suggest(action, "r"), three(), 1);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->choices.empty());
    EXPECT_EQ(other->suggestion->action, action);
  }

  // A reply has no suggestion, so there is no action that would drop its choices, and all three
  // are kept.
  const auto reply = check_proposal_answer(true, std::nullopt, std::nullopt, three(), 1);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->choices.size(), 3u);
  EXPECT_FALSE(reply->summary);
  EXPECT_FALSE(reply->suggestion);
}

TEST(TagChangeCheck, Table) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* name;
    // None means that `set` was not given, while an empty list was given and asks for no tags.
    // That is why the first row is a conflict although its list is empty.
    std::optional<Names> set;
    Names add;
    Names remove;
    std::string refusal;
  };
  // In the overlap row both "cold" and "hot" are on each side. "cold" is reported since it comes
  // first among the added, although "hot" comes first among the removed. Names are compared
  // exactly, so a difference in case or a trailing space makes two tags.
  const Case cases[] = {
      {"set with add",
       Names{},
       {"vip"},
       {},
       "give either the tags to set, or those to add and remove, not both"},
      {"set with remove",
       Names{"a"},
       {},
       {"b"},
       "give either the tags to set, or those to add and remove, not both"},
      {"nothing", std::nullopt, {}, {}, "name the tags to add or remove, or those to set"},
      {"both added and removed",
       std::nullopt,
       {"vip", "cold", "hot"},
       {"hot", "cold"},
       "\"cold\" is both added and removed"},
      {"case differs", std::nullopt, {"urgent"}, {"Urgent"}, "(passed)"},
      {"spaces differ", std::nullopt, {"urgent "}, {"urgent"}, "(passed)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(refusal(check_tag_change(c.set, c.add, c.remove)), c.refusal) << c.name;

  // Setting an empty list is a valid change, the way to clear the tags, unlike giving nothing at
  // all, which is refused.
  const auto clear = check_tag_change(Names{}, {}, {});
  ASSERT_TRUE(clear);
  EXPECT_EQ(std::get<SetTags>(*clear).names, Names{});
  // A name added twice stays twice: the check neither removes duplicates nor refuses them, so
  // whatever applies the change receives both.
  const auto change = check_tag_change(std::nullopt, {"a", "a"}, {"b"});
  ASSERT_TRUE(change);
  EXPECT_EQ(std::get<AddRemoveTags>(*change), (AddRemoveTags{{"a", "a"}, {"b"}}));
}

}  // namespace
}  // namespace plovern_core::checks
