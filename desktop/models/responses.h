/*
 * Holds responses as plain values and, beside them, the constexpr descriptions that give each type
 * its JSON keys, its schema and its texts. A Responses list holds Response records, each with a
 * Person and a Content, whose active alternative decides the `part` tag. Key names and order come
 * from the descriptions, not from the structs, so a new member needs a field line there as well.
 * The tests compare several of the description texts word for word.
 */
#pragma once

// What people did in answer to the user's comments on LinkedIn, as the server
// stores it: the responses, each naming who made it.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engagements/reaction.h"
#include "json/describe.h"

namespace plovern_lib::models::responses {

// Who made a response, as the notification names them. Refuses other keys.
struct Person {
  std::string name;
  // None when no profile is linked. A missing key reads as none, and none is written as `"url":
  // null`.
  std::optional<std::string> url;
  bool operator==(const Person&) const = default;
};

namespace parts {
// No kind when LinkedIn does not say which.
struct Reaction {
  // `{ "part": "reaction" }` without this key reads as none too, and is written back with
  // `"reaction": null`.
  std::optional<plovern_core::engagements::Reaction> reaction;
  bool operator==(const Reaction&) const = default;
};
// `text` perhaps cut short, as the notification shows it; `urn` is the
// reply's own comment URN.
struct Reply {
  std::string text;
  std::string urn;
  bool operator==(const Reply&) const = default;
};
}  // namespace parts

// What a response is, tagged by `part`.
struct Content : std::variant<parts::Reaction, parts::Reply> {
  using variant::variant;
};

struct Response {
  std::string id;
  std::string engagement_id;  // the user's comment engagement it answers
  Content content;
  Person by;
  // The initialisers here and on the two times serve values built in C++. In JSON the keys are
  // required, so a missing one is an error, not false or 0.
  bool by_lead = false;
  std::int64_t made_at = 0;
  std::int64_t created_at = 0;
  bool operator==(const Response&) const = default;
};

// One activity's responses, as the server answers them.
struct Responses {
  std::vector<Response> responses;
  bool operator==(const Responses&) const = default;
};

}  // namespace plovern_lib::models::responses

namespace plovern_core::json {
// The specialisations stand innermost first, since one must be declared before anything uses it:
// Content names Reaction and Reply, Response flattens Content.
template <>
inline constexpr auto description<plovern_lib::models::responses::Person> = [] {
  using T = plovern_lib::models::responses::Person;
  return record<T>(
      "plovern_lib::models::responses::Person", closed,
      "Who made a response, as the notification names them, with their profile when it links one.\n"
      "\n"
      "```json\n"
      "{ \"name\": \"Mira Kestel\", \"url\": \"https://www.linkedin.com/in/mira-kestel\" }\n"
      "```",
      field("name", &T::name, required), field("url", &T::url, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::responses::Person);

template <>
inline constexpr auto description<plovern_lib::models::responses::parts::Reaction> = [] {
  using T = plovern_lib::models::responses::parts::Reaction;
  return record<T>("plovern_lib::models::responses::Reaction", open, "",
                   field("reaction", &T::reaction, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::responses::parts::Reaction);

template <>
inline constexpr auto description<plovern_lib::models::responses::parts::Reply> = [] {
  using T = plovern_lib::models::responses::parts::Reply;
  return record<T>("plovern_lib::models::responses::Reply", open, "", field("text", &T::text, required),
                   field("urn", &T::urn, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::responses::parts::Reply);

template <>
inline constexpr auto description<plovern_lib::models::responses::Content> = [] {
  namespace parts = plovern_lib::models::responses::parts;
  // The tag alone picks the alternative. `{ "reaction": "like" }` fails for want of `part`
  // although only a reaction has that key, and `"part": "share"` is refused with the two names
  // given below.
  return tagged_union<plovern_lib::models::responses::Content>(
      "plovern_lib::models::responses::Content", "part", open,
      "What a response is, with what it carries. In JSON, tagged by its part:\n"
      "\n"
      "```json\n"
      "{ \"part\": \"reaction\", \"reaction\": \"like\" }\n"
      "{ \"part\": \"reaction\", \"reaction\": null }\n"
      "{ \"part\": \"reply\", \"text\": \"Thanks, Tovik!\",\n"
      "  \"urn\": \"urn:li:comment:(ugcPost:7516386688269733891,7517512688768274432)\" }\n"
      "```",
      variant<parts::Reaction>(
          "reaction",
          "Reacted to the comment; `None` when LinkedIn does not say how (\"Mira Kestel and 1 "
          "other\nreacted to your comment.\")."),
      variant<parts::Reply>(
          "reply",
          "Replied to the comment with `text`, perhaps cut short, as the comment `urn` on LinkedIn."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::responses::Content);

template <>
inline constexpr auto description<plovern_lib::models::responses::Response> = [] {
  using T = plovern_lib::models::responses::Response;
  // Flattening writes `part` and the content's fields between `engagementId` and `by`; on reading,
  // the keys may come in another order. Being open, the record skips unknown keys, yet `by` still
  // refuses them.
  return record<T>(
      "plovern_lib::models::responses::Response", open,
      "One response, as stored. In JSON, its content's fields sit beside the others:\n"
      "\n"
      "```json\n"
      "{ \"id\": \"…\", \"engagementId\": \"…\", \"part\": \"reaction\", \"reaction\": \"like\",\n"
      "  \"by\": { \"name\": \"Mira Kestel\", \"url\": \"https://www.linkedin.com/in/mira-kestel\" },\n"
      "  \"byLead\": true, \"madeAt\": 1791000000000, \"createdAt\": 1791000000500 }\n"
      "```",
      field("id", &T::id, required),
      field("engagementId", &T::engagement_id, required, "The user's comment it answers."),
      flatten(&T::content), field("by", &T::by, required),
      field("byLead", &T::by_lead, required,
            "Whether the lead made it: their profile is the one `by` links."),
      field("madeAt", &T::made_at, required, "About when it was made on LinkedIn, in milliseconds."),
      field("createdAt", &T::created_at, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::responses::Response);
template <>
inline constexpr auto description<plovern_lib::models::responses::Responses> = [] {
  using T = plovern_lib::models::responses::Responses;
  // The list sits under a required key, so an object without `responses` is an error, not an empty
  // list.
  return record<T>(
      "plovern_lib::models::responses::Responses", open,
      "What people did in answer to the user's comments on an activity, as list_responses returns\n"
      "it.",
      field("responses", &T::responses, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::responses::Responses);
}  // namespace plovern_core::json
