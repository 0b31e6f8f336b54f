/*
 * Carries one response to a comment as a plain value and sets down its JSON form beside it. The
 * description ties each member to a camelCase key, and the codec declared at the end lets any
 * including file convert the type.
 */
#pragma once

// What a LinkedIn notification tells of a response to one of the user's
// comments: the arguments of `record_response` and the body it sends.

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/models/responses.h"
#include "json/describe.h"

namespace plovern_lib::state {

// Refuses other keys.
struct Notified {
  std::string comment_urn;  // names the post the comment is on
  // Possibly a shortened text, so comparing it for equality with the full comment can fail.
  std::optional<std::string> comment_text;
  models::responses::Content response;
  models::responses::Person by;
  std::int64_t made_at = 0;
  // Compares made_at too, so two readings of one notification can be unequal when the estimated
  // time moved.
  bool operator==(const Notified&) const = default;
};

}  // namespace plovern_lib::state

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::Notified> = [] {
  using T = plovern_lib::state::Notified;
  // The key names here are the wire format: renaming one breaks whoever sends the record, while
  // renaming a C++ member only needs its pointer changed.
  return record<T>(
      "plovern_lib::state::Notified", closed,
      "What a LinkedIn notification tells of a response to one of the user's comments, as the Chrome\n"
      "extension reads it on the notifications page (\"Mira Kestel liked your comment.\"). In JSON:\n"
      "\n"
      "```json\n"
      "{ \"commentUrn\": \"urn:li:comment:(ugcPost:7516386688269733891,7516610787713548288)\",\n"
      "  \"commentText\": \"Well said, Mira! See you…\",\n"
      "  \"response\": { \"part\": \"reaction\", \"reaction\": \"like\" },\n"
      "  \"by\": { \"name\": \"Mira Kestel\", \"url\": \"https://www.linkedin.com/in/mira-kestel\" },\n"
      "  \"madeAt\": 1791000000000 }\n"
      "```",
      field("commentUrn", &T::comment_urn, required,
            "The user's comment answered, as LinkedIn names it, with the post it is on."),
      field("commentText", &T::comment_text, optional,
            "The comment's text as the notification shows it, perhaps cut short (\"…\"); null when it\n"
            "shows none."),
      field("response", &T::response, required, "What was made in answer to it."),
      field("by", &T::by, required, "Who made it."),
      field("madeAt", &T::made_at, required,
            "About when, in milliseconds, as the notification tells it (\"12m\" ago)."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::Notified);
}  // namespace plovern_core::json
