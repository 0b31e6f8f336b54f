/*
 * Records why a lead has its stage: which part of the rule applied, and the counts or times behind
 * it. Each outcome is a type of its own, and a Reason holds exactly one of them. Outcomes with the
 * same data inherit it from a shared struct, and the type alone tells them apart. In JSON the
 * `rule` key plays that part, with the data's keys beside it. These types only carry the result;
 * they do not work out the stage.
 */
#pragma once

#include <cstdint>
#include <variant>

#include "json/describe.h"

namespace plovern_core::stages::reason {

// Counts within the window only, not over the lead's whole history.
struct LeadCounts {
  std::uint32_t replies = 0;
  std::uint32_t reactions = 0;
  std::uint32_t views = 0;
  bool operator==(const LeadCounts&) const = default;
};

// Kept apart from the lead's counts because both sides have `reactions`. In JSON they stay in
// separate `lead` and `owner` objects, so the two never collide.
struct OwnerCounts {
  std::uint32_t comments = 0;
  std::uint32_t reactions = 0;
  bool operator==(const OwnerCounts&) const = default;
};

// The shared data of the two warm outcomes and of Engaged, so a maintainer can see the numbers
// that made a lead warm, or left it short of that.
struct WindowCounts {
  LeadCounts lead;
  OwnerCounts owner;
  // The start of the counting window in milliseconds, not the time of any signal. The name `since`
  // means something else in Since and in Unanswered.
  std::int64_t since = 0;
  bool operator==(const WindowCounts&) const = default;
};

// The instant a pending invitation was sent.
struct Since {
  std::int64_t since = 0;
  bool operator==(const Since&) const = default;
};

// Has no data: the type is the whole message, and two of them are always equal. As the first
// alternative of the variant, it is also what a default-constructed Reason holds, so set a Reason
// before using it.
struct Archived {
  bool operator==(const Archived&) const = default;
};
struct Converted {
  bool operator==(const Converted&) const = default;
};
struct Messaged {
  bool operator==(const Messaged&) const = default;
};
struct Connected {
  bool operator==(const Connected&) const = default;
};
// Inherits its data, so building one takes an extra pair of braces: `InvitationPending{{since}}`.
// The defaulted comparison covers the base as well, here and in the other outcomes that inherit.
struct InvitationPending : Since {
  bool operator==(const InvitationPending&) const = default;
};
// Carries the same instant as the pending outcome. The age that separates them is not stored: with
// an `invite_days` of 14, an invitation 13 days old is pending and one 14 days old is stale.
struct InvitationStale : Since {
  bool operator==(const InvitationStale&) const = default;
};
// One of two ways to be warm; this one needs a reply from the lead. NoticedEffort asks instead for
// a signal after enough of the owner's comments.
struct RepliedAndReturned : WindowCounts {
  bool operator==(const RepliedAndReturned&) const = default;
};
struct NoticedEffort : WindowCounts {
  bool operator==(const NoticedEffort&) const = default;
};
// A record of its own instead of a WindowCounts: it counts the owner's comments since the lead's
// last signal, however long ago that was, and `since` is the start of that silence.
struct Unanswered {
  std::uint32_t comments = 0;
  std::int64_t since = 0;
  bool operator==(const Unanswered&) const = default;
};
struct Engaged : WindowCounts {
  bool operator==(const Engaged&) const = default;
};
// Differs from an Engaged with zero counts: here the owner never engaged at all, inside the window
// or before it.
struct Untouched {
  bool operator==(const Untouched&) const = default;
};

// Which part of the stage rule decided a lead's stage, with what it decided by.
// A variant with data refuses keys it does not name; one without skips them.
struct Reason : std::variant<Archived, Converted, Messaged, Connected, InvitationPending, InvitationStale,
                             RepliedAndReturned, NoticedEffort, Unanswered, Engaged, Untouched> {
  using variant::variant;
};

}  // namespace plovern_core::stages::reason

namespace plovern_core::json {
namespace reason_ = stages::reason;

// All three counts are required, so a zero is written out and a missing count is an error, never
// taken for zero.
template <>
inline constexpr auto description<reason_::LeadCounts> = record<reason_::LeadCounts>(
    "plovern_core::stages::reason::LeadCounts", closed, "The lead's signals toward the owner in the window, by kind.",
    field("replies", &reason_::LeadCounts::replies, required, "Its replies to the owner's comments."),
    field("reactions", &reason_::LeadCounts::reactions, required, "Its reactions to the owner's comments."),
    field("views", &reason_::LeadCounts::views, required, "Its views of the owner's profile."));
PLOVERN_JSON_CODEC_DECLARE(reason_::LeadCounts);

template <>
inline constexpr auto description<reason_::OwnerCounts> = record<reason_::OwnerCounts>(
    "plovern_core::stages::reason::OwnerCounts", closed,
    "The owner's engagements on the lead's activities in the window, by part.",
    field("comments", &reason_::OwnerCounts::comments, required,
          "Their comments, replies to the lead's comments included."),
    field("reactions", &reason_::OwnerCounts::reactions, required, "Their reactions."));
PLOVERN_JSON_CODEC_DECLARE(reason_::OwnerCounts);

template <>
inline constexpr auto description<reason_::WindowCounts> = record<reason_::WindowCounts>(
    "plovern_core::stages::reason::WindowCounts", closed,
    "What the lead and the owner did toward each other, counted within the rule's window\n"
    "(`warm.window_days`) up to when the stage was decided.",
    field("lead", &reason_::WindowCounts::lead, required, "What the lead did toward the owner: its signals."),
    field("owner", &reason_::WindowCounts::owner, required, "What the owner did on the lead's activities."),
    field("since", &reason_::WindowCounts::since, required,
          "When the window began, in milliseconds: the rule's `window_days` before it was decided."));
PLOVERN_JSON_CODEC_DECLARE(reason_::WindowCounts);

// Describes the data once for both invitation outcomes, which name it below as the record to read
// and write them by.
template <>
inline constexpr auto description<reason_::Since> = record<reason_::Since>(
    "plovern_core::stages::reason::Since", closed, "", field("since", &reason_::Since::since, required));
PLOVERN_JSON_CODEC_DECLARE(reason_::Since);

template <>
inline constexpr auto description<reason_::Unanswered> = record<reason_::Unanswered>(
    "plovern_core::stages::reason::Unanswered", closed, "",
    field("comments", &reason_::Unanswered::comments, required),
    field("since", &reason_::Unanswered::since, required));
PLOVERN_JSON_CODEC_DECLARE(reason_::Unanswered);

// Reading picks the alternative by `rule`, then reads its data from the same object, so no data
// record may have a key named `rule`. The eleven entries match the variant's eleven types; a new
// outcome needs both. The five without data are lenient: `{ "rule": "archived", "since": 1 }`
// still reads as archived, while an unknown key beside `engaged` is refused.
template <>
inline constexpr auto description<reason_::Reason> = tagged_union<reason_::Reason>(
    "plovern_core::stages::reason::Reason", "rule", closed,
    "Which part of the rule decided a lead's stage, with the counts and times it decided by. In\n"
    "JSON its `rule` is kebab-case text, beside them: `{ \"rule\": \"invitation-pending\", \"since\":\n"
    "1793000000000 }`, or `{ \"rule\": \"replied-and-returned\", \"lead\": { \"replies\": 1, \"reactions\":\n"
    "1, \"views\": 0 }, \"owner\": { \"comments\": 2, \"reactions\": 3 }, \"since\": 1792540800000 }`.",
    unit<reason_::Archived>("archived", "The lead is archived: abandoned.").lenient(),
    unit<reason_::Converted>("converted", "A member marked it converted.").lenient(),
    unit<reason_::Messaged>("messaged", "Connected, and a member marked the first message sent: messaged.").lenient(),
    unit<reason_::Connected>("connected",
                             "Its page says it is connected with the owner, and no message is marked yet: connected.").lenient(),
    variant<reason_::InvitationPending, reason_::Since>(
        "invitation-pending",
        "The owner's invitation has been pending `since` then, not yet the rule's `invite_days`:\ninvited."),
    variant<reason_::InvitationStale, reason_::Since>(
        "invitation-stale",
        "The owner's invitation has been pending `since` then, the rule's `invite_days` or more:\ncold."),
    variant<reason_::RepliedAndReturned, reason_::WindowCounts>(
        "replied-and-returned", "Warm by the rule's first part: in the window, a reply and enough signals in all."),
    variant<reason_::NoticedEffort, reason_::WindowCounts>(
        "noticed-effort", "Warm by the rule's second part: in the window, a signal after enough comments."),
    variant<reason_::Unanswered>(
        "unanswered",
        "Cold for its silence: the owner's `comments` since the lead's last signal, and when that\n"
        "silence began (the last signal, or the first of those comments when none ever came)."),
    variant<reason_::Engaged, reason_::WindowCounts>("engaged", "Engaged, and warm by neither part: warming."),
    unit<reason_::Untouched>("untouched", "The owner never engaged: new.").lenient());
// The outcomes have no codecs of their own. They are read and written through this one, with the
// data records declared above it.
PLOVERN_JSON_CODEC_DECLARE(reason_::Reason);
}  // namespace plovern_core::json
