#pragma once

#include <string>
#include <variant>

#include "json/describe.h"

namespace plovern_core::channels {

namespace owner {
// The organisation's own channel (its page).
struct Org {
  bool operator==(const Org&) const = default;
};
// One member's own account; the id has no minimum length here.
struct Member {
  std::string member_id;
  bool operator==(const Member&) const = default;
};
}  // namespace owner

// Whose a channel is, and so in whose voice posts on it are written. Records
// where nobody may have said it yet hold an optional owner.
struct Owner : std::variant<owner::Org, owner::Member> {
  using variant::variant;
};

}  // namespace plovern_core::channels

namespace plovern_core::json {
template <>
inline constexpr auto description<channels::owner::Member> = record<channels::owner::Member>(
    "plovern_core::channels::Member", open, "",
    field("memberId", &channels::owner::Member::member_id, required, "The member's user id, from the org's members."));
PLOVERN_JSON_CODEC_DECLARE(channels::owner::Member);

// The schema closes both variants; the reader ignores whatever stands beside
// an `org` tag, and takes the array form with the tag first.
template <>
inline constexpr auto description<channels::Owner> = tagged_union<channels::Owner>(
    "plovern_core::channels::Owner", "kind", closed.tagged_array_form(),
    "Whose a channel is, and so whose voice is written in on it (docs/strategy.md, §6): the org's\n"
    "own (its page, as \"we\"), or one member's (their own account, as \"I\": employee advocacy). In\n"
    "JSON: `{ \"kind\": \"org\" }`, or `{ \"kind\": \"member\", \"memberId\": \"<user>\" }`.",
    unit<channels::owner::Org>("org").lenient(), variant<channels::owner::Member>("member"));
PLOVERN_JSON_CODEC_DECLARE(channels::Owner);
}  // namespace plovern_core::json
