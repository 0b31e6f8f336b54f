#pragma once

// The checks of what an agent hands over for a proposal: the writer's
// answer, a proposal's three choices and a post's suggestion. Each answers the
// cleaned values (texts trimmed, the pick marked) or one lower-case sentence
// naming the first problem.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "proposals/suggestion.h"

namespace plovern_core::checks {

inline constexpr std::size_t max_choice_chars = 1250;
inline constexpr std::size_t max_summary_chars = 300;

// A choice as written: the comment or reply, and one line on what it does.
struct Choice {
  std::string text;
  std::string reason;
  bool operator==(const Choice&) const = default;
};

// Its text and reason trimmed, and whether it is the pick. Choices keep their
// order, which is their number from 1.
struct CheckedChoice {
  std::string text;
  std::string reason;
  bool picked = false;
  bool operator==(const CheckedChoice&) const = default;
};

struct CheckedAnswer {
  // Empty when the post's suggestion is anything but a comment.
  std::vector<CheckedChoice> choices;
  // A post's only.
  std::optional<std::string> summary;
  // A post's only.
  std::optional<proposals::Suggestion> suggestion;
  bool operator==(const CheckedAnswer&) const = default;
};

// A suggestion whose trimmed reason is empty counts as none.
std::expected<std::optional<proposals::Suggestion>, std::string> check_suggestion_present(
    std::optional<proposals::Suggestion> suggestion, bool is_post);

std::expected<std::vector<CheckedChoice>, std::string> check_proposal_choices(std::vector<Choice> choices,
                                                                              std::size_t pick);

// `number` counts from 1.
std::expected<CheckedChoice, std::string> check_choice(Choice choice, std::size_t number, std::size_t pick);

std::expected<CheckedAnswer, std::string> check_proposal_answer(
    bool is_reply, std::optional<std::string> summary, std::optional<proposals::Suggestion> suggestion,
    std::vector<Choice> choices, std::size_t pick);

}  // namespace plovern_core::checks
