#pragma once

// What the agent proposed for one activity, as the server answers it. It
// carries no transcript, which other calls read.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/result.h"
#include "json/describe.h"
#include "proposals/status.h"
#include "proposals/suggestion.h"

namespace plovern_lib::models::proposals::proposal {

// One comment or reply the agent wrote. The range of `position` and the one
// pick per proposal are the writer's rules: the record holds what the server
// answered.
struct Choice {
  std::string id;
  std::int64_t position = 0;
  std::string text;
  std::string reason;
  bool pick = false;
  bool operator==(const Choice&) const = default;
};

struct Proposal {
  std::string id;
  std::string activity_id;
  plovern_core::proposals::Kind kind = plovern_core::proposals::Kind::comment;
  plovern_core::proposals::Status status = plovern_core::proposals::Status::writing;
  std::vector<Choice> choices;
  std::optional<plovern_core::proposals::Suggestion> suggestion;
  std::optional<std::string> error;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const Proposal&) const = default;
};

// One proposal from the bytes of an answer: an object, white space around
// it and nothing else.
Result<Proposal> read_proposal(std::string_view bytes);

}  // namespace plovern_lib::models::proposals::proposal

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::proposals::proposal::Choice> = [] {
  using T = plovern_lib::models::proposals::proposal::Choice;
  return record<T>("plovern_lib::models::proposals::proposal::Choice", open,
                   "One comment (or reply) Claude proposed, as stored.", field("id", &T::id, required),
                   field("position", &T::position, required, "1 to 3, in Claude's order."),
                   field("text", &T::text, required),
                   field("reason", &T::reason, required, "Claude's one-line reason for it."),
                   field("pick", &T::pick, required,
                         "Claude's pick, shown as \"MY PICK\"; exactly one choice of a proposal has it."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::proposals::proposal::Choice);

template <>
inline constexpr auto description<plovern_lib::models::proposals::proposal::Proposal> = [] {
  using T = plovern_lib::models::proposals::proposal::Proposal;
  return record<T>(
      "plovern_lib::models::proposals::proposal::Proposal", open.no_array_form(),
      "What Claude proposed for an activity, with its choices: nothing the user did with it, which is\n"
      "in its schedules and the activity's engagements.",
      field("id", &T::id, required), field("activityId", &T::activity_id, required),
      field("kind", &T::kind, required), field("status", &T::status, required),
      field("choices", &T::choices, required,
            "Claude's choices, in its order; empty until it has written them, and for a post Claude\n"
            "suggests no comment on."),
      field("suggestion", &T::suggestion, optional,
            "What Claude suggests doing with the post; `None` for a reply, and for a proposal written\n"
            "before Claude suggested one."),
      field("error", &T::error, optional, "Why writing it failed; set when it did."),
      field("createdAt", &T::created_at, required), field("updatedAt", &T::updated_at, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::proposals::proposal::Proposal);
}  // namespace plovern_core::json
