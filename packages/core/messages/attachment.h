/*
 * Two forms of a chat attachment and their JSON shape: a reference of kind and id, and a snapshot
 * holding the item's content. The structs are plain data; the `description` specializations below
 * them name the JSON keys, say which must be present, and supply the text for the schema. Reading
 * an attachment goes from its `kind` to one alternative of the variant, whose fields then follow
 * the matching snapshot's description. Nothing here turns a reference into a snapshot or counts
 * attachments. A new kind has to be added to the enum, to `attached`, to the variant and to both
 * descriptions that list the kinds.
 */
#pragma once

// What a chat message references beside its text: asked for by kind and id
// before it is sent, kept as a snapshot of the item once it is.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/describe.h"
#include "json/json.h"
#include "publications/publications.h"

namespace plovern_core::messages {

// The most attachments one message keeps; the sending operation enforces it.
inline constexpr std::size_t MAX_ATTACHMENTS = 10;

// The same eight names, in the same order, are the alternatives of `Attachment` and the tags of
// its description. No code here ties the three lists together, so they must be changed together.
enum class AttachmentKind { idea, publication, lead, asset, channel, member, setting, strategy };

// The id is plain text here, never checked for emptiness.
struct AttachmentRef {
  // The initializer only gives a default-constructed reference a definite value. JSON never falls
  // back on it, since `kind` is required: `{ "id": "i" }` fails with a missing field.
  AttachmentKind kind = AttachmentKind::idea;
  std::string id;
  bool operator==(const AttachmentRef&) const = default;
};

// Holds copies of the text and tag names, so a later edit or deletion of the idea doesn't reach a
// message already sent.
struct IdeaSnapshot {
  std::string id;
  std::string body;
  std::vector<std::string> tags;  // the content tags' names
  // In milliseconds, which needs 64 bits: the example value 1792000000000 is far above the 32-bit
  // maximum of 2147483647.
  std::int64_t taken_at = 0;
  bool operator==(const IdeaSnapshot&) const = default;
};

struct PublicationSnapshot {
  std::string id;
  publications::Status status = publications::Status::draft;
  std::string content;
  std::vector<std::string> channels;
  // This and `first_comment` are the two members that may be empty. JSON may leave their keys out,
  // yet writing puts an explicit null for each, so the written form has the same nine fields every
  // time.
  std::optional<std::int64_t> scheduled_at;
  std::optional<std::string> first_comment;
  std::vector<std::string> files;
  std::vector<std::string> tags;
  std::int64_t taken_at = 0;
  bool operator==(const PublicationSnapshot&) const = default;
};

// Any other item: `data` may be null but its key must be there.
struct Snapshot {
  std::string id;
  std::string title;
  // A `Json` can itself be null, so no `std::optional` is needed. A missing key is told from a
  // null by the description, which marks the field required.
  json::Json data;
  std::int64_t taken_at = 0;
  bool operator==(const Snapshot&) const = default;
};

namespace attached {
// The wrappers add no members. They give each kind a type of its own, because the kind is stored
// nowhere but in which alternative the variant holds. The defaulted comparison compares the base
// part, and it hides the base's operator, so a `Lead` can't be compared with an `Asset` by way of
// their common `Snapshot`.
struct Idea : IdeaSnapshot {
  bool operator==(const Idea&) const = default;
};
struct Publication : PublicationSnapshot {
  bool operator==(const Publication&) const = default;
};
// From here on six kinds share one layout. Listing `Snapshot` itself six times in the variant
// would make access and construction by type ambiguous.
struct Lead : Snapshot {
  bool operator==(const Lead&) const = default;
};
struct Asset : Snapshot {
  bool operator==(const Asset&) const = default;
};
struct Channel : Snapshot {
  bool operator==(const Channel&) const = default;
};
struct Member : Snapshot {
  bool operator==(const Member&) const = default;
};
struct Setting : Snapshot {
  bool operator==(const Setting&) const = default;
};
struct Strategy : Snapshot {
  bool operator==(const Strategy&) const = default;
};
}  // namespace attached

// A struct of its own, not an alias, so that it can be named and described as one type. The
// inherited constructors let any `attached` value initialize it; by default it holds an empty
// `Idea`. Equality comes from `std::variant`: the alternative is compared first, so a lead and an
// asset with identical fields differ.
struct Attachment : std::variant<attached::Idea, attached::Publication, attached::Lead, attached::Asset,
                                 attached::Channel, attached::Member, attached::Setting, attached::Strategy> {
  using variant::variant;
};

}  // namespace plovern_core::messages

namespace plovern_core::json {
// These strings are the JSON spelling, and their order is the order in which the error for an
// unknown kind lists them.
template <>
inline constexpr auto description<messages::AttachmentKind> = enumeration<messages::AttachmentKind>(
    "plovern_core::messages::AttachmentKind", value(messages::AttachmentKind::idea, "idea"),
    value(messages::AttachmentKind::publication, "publication"), value(messages::AttachmentKind::lead, "lead"),
    value(messages::AttachmentKind::asset, "asset"), value(messages::AttachmentKind::channel, "channel"),
    value(messages::AttachmentKind::member, "member"), value(messages::AttachmentKind::setting, "setting"),
    value(messages::AttachmentKind::strategy, "strategy"));
// Pairs with the `PLOVERN_JSON_CODEC` line for the same type in attachment.cpp. A newly described
// type needs both lines; the `attached` wrappers have neither.
PLOVERN_JSON_CODEC_DECLARE(messages::AttachmentKind);

// Field order matters for reading too: the record is also accepted as an array, so `["lead",
// "l1"]` gives kind `lead` and id `l1`. Swapping the fields would change what such arrays mean.
template <>
inline constexpr auto description<messages::AttachmentRef> = record<messages::AttachmentRef>(
    "plovern_core::messages::AttachmentRef", closed,
    "What the window asks to attach, before it is sent: which idea or publication, by its id.\n"
    "The desktop reads it then and keeps its snapshot ([`Attachment`]) with the message. In JSON:\n"
    "`{ \"kind\": \"idea\", \"id\": \"530e9c90-…\" }`.",
    field("kind", &messages::AttachmentRef::kind, required), field("id", &messages::AttachmentRef::id, required));
PLOVERN_JSON_CODEC_DECLARE(messages::AttachmentRef);

template <>
inline constexpr auto description<messages::IdeaSnapshot> = record<messages::IdeaSnapshot>(
    "plovern_core::messages::IdeaSnapshot", closed, "An idea as it stood: its text and its tags' names.",
    field("id", &messages::IdeaSnapshot::id, required),
    field("body", &messages::IdeaSnapshot::body, required, "Markdown, as written."),
    field("tags", &messages::IdeaSnapshot::tags, required),
    field("takenAt", &messages::IdeaSnapshot::taken_at, required, "When it was taken, in milliseconds."));
PLOVERN_JSON_CODEC_DECLARE(messages::IdeaSnapshot);

// Fields are written in this order, whatever order they were read in, which puts the two nullable
// ones between `channels` and `files`.
template <>
inline constexpr auto description<messages::PublicationSnapshot> = record<messages::PublicationSnapshot>(
    "plovern_core::messages::PublicationSnapshot", closed,
    "A publication as it stood: where it stood, its text, channels, time, first comment, its\n"
    "files' names and its tags' names.",
    field("id", &messages::PublicationSnapshot::id, required),
    field("status", &messages::PublicationSnapshot::status, required),
    field("content", &messages::PublicationSnapshot::content, required),
    field("channels", &messages::PublicationSnapshot::channels, required, "As the org's channels name them."),
    field("scheduledAt", &messages::PublicationSnapshot::scheduled_at, optional),
    field("firstComment", &messages::PublicationSnapshot::first_comment, optional),
    field("files", &messages::PublicationSnapshot::files, required,
          "Its files' names; \"A file\" for one Publora kept no name of."),
    field("tags", &messages::PublicationSnapshot::tags, required),
    field("takenAt", &messages::PublicationSnapshot::taken_at, required));
PLOVERN_JSON_CODEC_DECLARE(messages::PublicationSnapshot);

template <>
inline constexpr auto description<messages::Snapshot> = record<messages::Snapshot>(
    "plovern_core::messages::Snapshot", closed,
    "Anything else a message references, as it stood: what it is (`id`, as the app names it), what\n"
    "its chip says, and what it held then, as JSON. In JSON, with its `kind`:\n\n"
    "```json\n"
    "{ \"kind\": \"strategy\", \"id\": \"voice.tone\", \"title\": \"Voice › Tone\",\n"
    "  \"data\": [\"warm\", \"plain\"], \"takenAt\": 1792000000000 }\n"
    "```",
    field("id", &messages::Snapshot::id, required), field("title", &messages::Snapshot::title, required),
    field("data", &messages::Snapshot::data, required), field("takenAt", &messages::Snapshot::taken_at, required));
PLOVERN_JSON_CODEC_DECLARE(messages::Snapshot);

// Each `variant` line binds a wrapper type to its tag and to the record that reads its fields. The
// record doesn't see `kind`, so an extra key in a lead is refused with a list of `id`, `title`,
// `data` and `takenAt` only. A text given after the tag becomes that kind's schema description;
// without one, as for `idea`, the snapshot's own description is used. Attachments are kept with
// their messages, so changing a tag would stop those already stored from being read.
template <>
inline constexpr auto description<messages::Attachment> = tagged_union<messages::Attachment>(
    "plovern_core::messages::Attachment", "kind", open,
    "What a message references, beside its text: a snapshot of an idea of the org's, or of one of\n"
    "its publications, as it stood when the message was sent, kept with the message and given to\n"
    "the agent in full; on a tool call, what the tool made or read, shown as its card. Both change\n"
    "after (an idea rewritten, a draft edited, either deleted); the snapshot keeps what the user\n"
    "sent about. A message keeps several, at most [`MAX_ATTACHMENTS`]. Its `id` is kept only\n"
    "for the agent to act on the original (update_publication on the draft attached); nothing is\n"
    "read through it. In JSON:\n\n"
    "```json\n"
    "{ \"kind\": \"idea\", \"id\": \"530e9c90-…\", \"body\": \"# Why we hire slowly\\n…\",\n"
    "  \"tags\": [\"Hiring\"], \"takenAt\": 1792000000000 }\n"
    "{ \"kind\": \"publication\", \"id\": \"507f…\", \"status\": \"draft\", \"content\": \"Hiring is…\",\n"
    "  \"channels\": [\"linkedin-Tz9W5i6ZYG\"], \"scheduledAt\": null, \"firstComment\": null,\n"
    "  \"files\": [\"team.png\"], \"tags\": [\"Hiring\"], \"takenAt\": 1792000000000 }\n"
    "```",
    variant<messages::attached::Idea, messages::IdeaSnapshot>("idea"),
    variant<messages::attached::Publication, messages::PublicationSnapshot>("publication"),
    variant<messages::attached::Lead, messages::Snapshot>("lead", "A lead on the list, as the list holds it."),
    variant<messages::attached::Asset, messages::Snapshot>(
        "asset", "A file of the org's library, as the library describes it (not its bytes)."),
    variant<messages::attached::Channel, messages::Snapshot>("channel", "One of the org's channels, with whose it is."),
    variant<messages::attached::Member, messages::Snapshot>("member", "A member of the org, with their role."),
    variant<messages::attached::Setting, messages::Snapshot>(
        "setting",
        "One of the user's settings: importance levels, instructions, the AI engine, limits, time\nzone."),
    variant<messages::attached::Strategy, messages::Snapshot>(
        "strategy", "The org's strategy: whole, one of its sections, or one field of a section."));
PLOVERN_JSON_CODEC_DECLARE(messages::Attachment);
}  // namespace plovern_core::json
