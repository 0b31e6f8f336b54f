/*
 * Trims what it is given, then answers either the cleaned values or a sentence for the first
 * problem met. check_proposal_answer drives the rest: it settles the summary, then the three
 * choices, then the suggestion, so when several are wrong the caller hears of the earliest in that
 * order. Nothing is kept between calls.
 */
#include "checks/proposal_checks.h"

#include <fmt/format.h>

#include "unicode/unicode.h"

namespace plovern_core::checks {

std::expected<std::optional<proposals::Suggestion>, std::string> check_suggestion_present(
    std::optional<proposals::Suggestion> suggestion, bool is_post) {
  if (suggestion) {
    // Trimmed before the emptiness test, so a reason of blanks alone drops the whole suggestion,
    // whatever its action: a post is then refused below, and a reply passes.
    suggestion->reason = std::string(unicode::trim(suggestion->reason));
    if (suggestion->reason.empty()) suggestion.reset();
  }
  if (is_post) {
    if (!suggestion) return std::unexpected(std::string("the post has no suggestion"));
    return suggestion;
  }
  if (suggestion) return std::unexpected(std::string("a reply has no suggestion"));
  return std::optional<proposals::Suggestion>{};
}

// Only the text can fail; the reason is trimmed and may end up empty. `number` serves both the
// messages and the pick: with pick 2, the choice numbered 2 comes out picked.
std::expected<CheckedChoice, std::string> check_choice(Choice choice, std::size_t number, std::size_t pick) {
  const std::string_view trimmed = unicode::trim(choice.text);
  if (trimmed.empty()) return std::unexpected(fmt::format("choice {} has no text", number));
  // Counted after trimming, so blanks around the text don't use up the limit: 1250 characters
  // pass, 1251 don't.
  const std::size_t chars = unicode::count_chars(trimmed);
  if (chars > max_choice_chars)
    return std::unexpected(
        fmt::format("choice {} is {} characters, over {}", number, chars, max_choice_chars));
  return CheckedChoice{std::string(trimmed), std::string(unicode::trim(choice.reason)), number == pick};
}

std::expected<std::vector<CheckedChoice>, std::string> check_proposal_choices(std::vector<Choice> choices,
                                                                              std::size_t pick) {
  if (choices.size() != 3) return std::unexpected(fmt::format("{} choices instead of 3", choices.size()));
  // With exactly three choices numbered 1 to 3, a pick in this range marks exactly one of them; 0
  // would mark none.
  if (pick < 1 || pick > 3) return std::unexpected(fmt::format("pick {} is not 1, 2 or 3", pick));
  std::vector<CheckedChoice> out;
  out.reserve(3);
  for (std::size_t i = 0; i < choices.size(); ++i) {
    auto checked = check_choice(std::move(choices[i]), i + 1, pick);
    if (!checked) return std::unexpected(std::move(checked.error()));
    out.push_back(std::move(*checked));
  }
  return out;
}

std::expected<CheckedAnswer, std::string> check_proposal_answer(
    bool is_reply, std::optional<std::string> summary, std::optional<proposals::Suggestion> suggestion,
    std::vector<Choice> choices, std::size_t pick) {
  // A summary of blanks alone counts as none, which suits a reply and fails a post.
  if (summary) {
    summary = std::string(unicode::trim(*summary));
    if (summary->empty()) summary.reset();
  }
  if (is_reply) {
    if (summary) return std::unexpected(std::string("a reply has no summary"));
  } else {
    if (!summary) return std::unexpected(std::string("the post has no summary"));
    const std::size_t chars = unicode::count_chars(*summary);
    if (chars > max_summary_chars)
      return std::unexpected(fmt::format("the summary is {} characters, over {}", chars, max_summary_chars));
  }
  // Checked even when they are left out of the answer below: a post that suggests something other
  // than a comment still has to bring three valid choices and a pick.
  auto checked = check_proposal_choices(std::move(choices), pick);
  if (!checked) return std::unexpected(std::move(checked.error()));
  auto present = check_suggestion_present(std::move(suggestion), !is_reply);
  if (!present) return std::unexpected(std::move(present.error()));

  // A reply has no suggestion by now, so it keeps its choices; a post has one, and its action
  // decides.
  CheckedAnswer answer;
  answer.summary = std::move(summary);
  answer.suggestion = std::move(*present);
  // Only a comment needs the written choices.
  if (!answer.suggestion || answer.suggestion->action == proposals::Action::comment)
    answer.choices = std::move(*checked);
  return answer;
}

}  // namespace plovern_core::checks
