#pragma once

// Reading the writer's structured answer: how important the activity is, which
// of the organisation's activity tags apply, whether each choice passes the
// self checks it was asked for, then the core proposal checks. A reading
// either passes whole or refuses with one lower-case sentence.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "activities/activity_kinds.h"
#include "checks/proposal_checks.h"
#include "desktop/remote/tags.h"
#include "desktop/result.h"
#include "json/json.h"
#include "proposals/suggestion.h"
#include "settings/importance.h"
#include "strategy/brief.h"

namespace plovern_lib::ranking {

using plovern_core::json::Json;
using Importance = plovern_core::activities::Importance;

// What the organisation asks the writer to judge besides the choices.
struct Ranking {
  std::vector<models::tags::Tag> tags;  // in the server's order
  plovern_core::settings::ImportanceLevels levels;
};

// A self check's key and the sentence a choice must satisfy.
struct SelfCheck {
  std::string key;
  std::string description;
  bool operator==(const SelfCheck&) const = default;
};

struct WrittenChoice {
  std::string text;
  std::string reason;
  bool operator==(const WrittenChoice&) const = default;
};

struct AnswerContent {
  plovern_core::checks::CheckedAnswer checked;
  std::vector<WrittenChoice> written;  // untrimmed, in the answer's order
  std::uint64_t pick = 0;
  std::vector<std::string> applied_tags;  // ids, in the ranking's order
  std::optional<Importance> importance;   // none when it was not asked for
};

// "high", "medium", "low".
std::string_view level_name(Importance level);

// Empty when no level is described; else high (when described), medium, low
// (when described).
std::vector<Importance> levels_to_judge(const Ranking& ranking);

// The described levels, high, medium, low, each with the user's description.
std::vector<std::pair<Importance, std::string>> described_levels(const Ranking& ranking);

Result<AnswerContent> read_writer_answer(Json answer,
                                                             const std::vector<SelfCheck>& checks,
                                                             bool is_post, const Ranking& ranking);

// A suggestion as an agent writes it: reaction, action and reason, nothing
// else; the reader's sentence when it is not one.
Result<plovern_core::proposals::Suggestion> parse_suggestion(const Json& value);

// The first written choice the text lint finds anything in, as
// "choice {} breaks {}: {}"; none when every choice is clean.
std::optional<std::string> lint_written_choices(const std::vector<WrittenChoice>& choices,
                                                const plovern_core::strategy::brief::Brief& brief);

}  // namespace plovern_lib::ranking
