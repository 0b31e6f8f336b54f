#pragma once

#include <optional>
#include <string>

#include "engagements/reaction.h"
#include "json/describe.h"

namespace plovern_core::schedules {

// The engagement the user chose for one activity, as a scheduling sends it.
// For a lead's comment (a reply) there is never a reaction or a repost.
struct Engage {
  std::optional<engagements::Reaction> reaction;
  bool repost = false;
  std::optional<std::string> comment;
  bool operator==(const Engage&) const = default;
};

}  // namespace plovern_core::schedules

namespace plovern_core::json {
template <>
inline constexpr auto description<schedules::Engage> = [] {
  using T = schedules::Engage;
  // Only ever read from a window's or an agent's arguments: other keys are refused.
  return record<T>(
      "plovern_core::schedules::Engage", closed,
      "The engagement the user chose for a lead's activity, for the app to send through Publora: the\n"
      "reaction to give the post and whether to repost it (a post only), and the comment, or the\n"
      "reply to a comment, as they left it. In JSON:\n"
      "\n"
      "```json\n"
      "{ \"reaction\": \"celebrate\", \"repost\": false, \"comment\": \"Congrats, Mira!\" }\n"
      "{ \"reaction\": null, \"repost\": false, \"comment\": \"Thank you!\" }\n"
      "```",
      field("reaction", &T::reaction, optional,
            "The reaction to give the lead's post; null for none, and always for a reply."),
      field("repost", &T::repost, required,
            "Whether to repost the lead's post, with no text of its own; always false for a reply."),
      field("comment", &T::comment, optional,
            "The comment on the post, or the reply to the comment, to write; null for none."));
}();
PLOVERN_JSON_CODEC_DECLARE(schedules::Engage);
}  // namespace plovern_core::json
