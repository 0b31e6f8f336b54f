/*
 * Defines the inputs of the tools that list, rewrite and re-suggest proposals, as structs with a
 * `description` giving their JSON form. Decoding settles the shape: missing or unknown keys, wrong
 * types and unknown enum values fail before a tool's function runs. What the shape can't say, such
 * as exactly three choices or a pick from 1 to 3, is left to the operations in desktop/state. The
 * tools that need just a proposal's id take a record from elsewhere.
 */
#pragma once

// The argument records of the proposal tools: a page of one status, new
// choices for a proposal, and a new suggestion for a post's. Each refuses
// other keys, inside a choice and inside the suggestion too.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"
#include "json/flatten.h"
#include "proposals/status.h"
#include "proposals/suggestion.h"

namespace plovern_lib::mcp {

struct ProposalsArgs {
  // The default serves code that builds the struct itself. In JSON the key is required, so `{}`
  // fails with "missing field `status`" and doesn't list the written ones.
  plovern_core::proposals::Status status = plovern_core::proposals::Status::written;
  std::optional<std::string> cursor;
  // Decodes whatever fits the type; list_proposals brings it into 1 to 100 afterwards.
  std::optional<std::uint32_t> limit;
  bool operator==(const ProposalsArgs&) const = default;
};

namespace engagement {
// One choice written anew.
struct Revised {
  // The limit counts characters and not bytes, after the space around the text is trimmed: 1,250
  // times "é" is 2,500 bytes and still passes.
  std::string text;
  // The key is required, but its text may be empty, unlike the reason of a suggestion.
  std::string reason;
  bool operator==(const Revised&) const = default;
};
}  // namespace engagement

// New choices and the pick, as the agent writes them; checked by the
// operation, not by the schema.
struct Revision {
  // A list of another length decodes without complaint; the operation answers it with "2 choices
  // instead of 3".
  std::vector<engagement::Revised> choices;
  // Counts from 1, so the default 0 is no valid pick and is refused if it gets through unset.
  // Being unsigned, it makes -1 fail in decoding already.
  std::uint64_t pick = 0;
  bool operator==(const Revision&) const = default;
};

// The proposal and, beside its id at the top level, the revision.
struct ReviseArgs {
  std::string proposal_id;
  // A member of its own here, yet its fields are read from the top level; there is no `revision`
  // key in the JSON.
  Revision revision;
  bool operator==(const ReviseArgs&) const = default;
};

struct SuggestArgs {
  std::string proposal_id;
  // Stays an object under its own key, with its own refusal of unknown fields.
  plovern_core::proposals::Suggestion suggestion;
  bool operator==(const SuggestArgs&) const = default;
};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::ProposalsArgs> = [] {
  using T = plovern_lib::mcp::ProposalsArgs;
  return record<T>(
      "plovern_lib::mcp::ProposalsArgs", closed, "",
      field("status", &T::status, required,
            "\"writing\" (Claude is on it), \"written\", \"failed\" (writing it failed), or \"cancelled\" "
            "(the\n"
            "user stopped it)."),
      field("cursor", &T::cursor, optional,
            "Where the page starts: the `next` of the previous page. The oldest first when left out."),
      field("limit", &T::limit, optional, "How many proposals to return, at most 100. 50 when left out."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ProposalsArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::engagement::Revised> = [] {
  using T = plovern_lib::mcp::engagement::Revised;
  return record<T>(
      "plovern_lib::mcp::engagement::Revised", closed, "",
      field("text", &T::text, required, "The comment or reply, ready to post, at most 1,250 characters."),
      field("reason", &T::reason, required, "One line for the user: what this choice does."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::engagement::Revised);
template <>
inline constexpr auto description<plovern_lib::mcp::Revision> = [] {
  using T = plovern_lib::mcp::Revision;
  // ReviseArgs flattens this record, so its fields show up in the tool's schema as fields of that
  // one. `usize` marks the pick as an unsigned integer, with 0 as the schema's minimum; the range
  // 1 to 3 is told in words alone.
  return record<T>(
      "plovern_lib::mcp::Revision", closed,
      "Three new choices for a proposal, as Claude writes them when the user asks it to in a chat:\n"
      "the input of the `revise_proposal` tool. Free-style, with no self-checks: the user is there\n"
      "to judge them. The doc comments are the descriptions Claude reads in the tool's schema.",
      field("choices", &T::choices, required, "Exactly three choices."),
      field("pick", &T::pick, required, usize, "The number of the choice you would post: 1, 2 or 3."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::Revision);
template <>
inline constexpr auto description<plovern_lib::mcp::ReviseArgs> = [] {
  using T = plovern_lib::mcp::ReviseArgs;
  // flatten lifts `choices` and `pick` up beside `proposalId`, and `closed` then covers the three
  // together. {"proposalId":"p/1","revision":{...}} is refused as having an unknown field. A field
  // added to Revision must not share a name with one here.
  return record<T>("plovern_lib::mcp::ReviseArgs", closed, "",
                   field("proposalId", &T::proposal_id, required,
                         "The proposal's id, from list_proposals or get_activity_proposal."),
                   flatten(&T::revision));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ReviseArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::SuggestArgs> = [] {
  using T = plovern_lib::mcp::SuggestArgs;
  return record<T>(
      "plovern_lib::mcp::SuggestArgs", closed, "",
      field("proposalId", &T::proposal_id, required,
            "The proposal's id, from list_proposals or get_activity_proposal."),
      field("suggestion", &T::suggestion, required,
            "What to suggest doing with the post: always a reaction, then `none` more, a `repost` or a\n"
            "`comment`, with a reason in a line for the user, e.g.\n"
            "`{ \"reaction\": \"like\", \"action\": \"none\", \"reason\": \"A job post: a like is enough.\" "
            "}`."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::SuggestArgs);
}  // namespace plovern_core::json
