/*
 * Models a publication from the draft sent to the server to the records read back, with the JSON
 * description of each type in the second half. NewPublication and PublicationChange go out;
 * Publication, which holds Medium and ChannelPost, and PublicationPage, which holds Listed, come
 * back; Problem and Room tell how a text fits a platform. The two that are sent are described as
 * closed and the other records as open, so an answer may gain keys while a request may not. Parts
 * are described before the records that hold them, as a template specialization has to be declared
 * before its first use.
 */
#pragma once

// A publication's state and parts, as Publora keeps them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "channels/platform.h"
#include "ideas/ideas.h"
#include "json/describe.h"

namespace plovern_core::publications {

// Where a publication, or one of its channel posts, stands in Publora.
enum class Status { draft, scheduled, pending, processing, published, partially_published, failed };

// Medium keeps this optional, so code that switches on it also needs a branch for no kind at all.
enum class MediumKind { image, video, document };

// A file as attached to one publication, with two ids that can't stand in for each other: `id` is
// Publora's and serves to take the file off, while `asset_id` points into the library and is empty
// for a file attached in Publora's app.
struct Medium {
  std::string id;
  std::optional<std::string> asset_id;
  std::optional<std::string> name;
  std::optional<MediumKind> kind;
  std::optional<std::string> mime;
  // False also covers a file that failed, so a loop that waits only for true may never end.
  bool ready = false;
  bool operator==(const Medium&) const = default;
};

// One channel's outcome within a publication, with a status of its own beside the publication's.
// Despite its name, `platform_id` holds a channel such as `linkedin-Tz9W5i6ZYG`, the same form as
// the entries of `channels` in Publication, and so ties the two lists together.
struct ChannelPost {
  std::string platform_id;
  Status status = Status::draft;
  std::optional<std::string> posted_id;
  std::optional<std::string> error;
  bool operator==(const ChannelPost&) const = default;
};

// The short form for lists. `media` is only a count here, where Publication has the files
// themselves, and the first comment, posts, refs and maker are absent, so a view that needs those
// has to start from a Publication. The times of making and updating, in turn, are in this type and
// not in Publication.
struct Listed {
  std::string id;
  Status status = Status::draft;
  std::string content;
  std::vector<std::string> channels;
  std::optional<std::int64_t> scheduled_at;
  std::size_t media = 0;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::optional<std::string> idea_id;
  std::vector<ContentTag> tags;
  bool operator==(const Listed&) const = default;
};

// One publication whole, as the server answers it: Publora's post group and
// what the organisation knows of it.
struct Publication {
  std::string id;
  Status status = Status::draft;
  std::string content;
  std::vector<std::string> channels;
  // Milliseconds, hence 64 bits: a count such as 1792000000000 is far past what 32 bits hold.
  std::optional<std::int64_t> scheduled_at;
  std::optional<std::string> first_comment;
  std::vector<Medium> media;
  // Empty until Publora has made the posts, so it can be shorter than `channels`. Find an entry by
  // its `platform_id`, not by its index in `channels`.
  std::vector<ChannelPost> posts;
  std::optional<std::string> idea_id;
  std::vector<std::string> ref_ids;
  std::vector<ContentTag> tags;
  std::optional<std::string> created_by;  // none for one made in Publora's app
  bool operator==(const Publication&) const = default;
};

struct PublicationPage {
  std::vector<Listed> publications;
  // An empty value here marks the last page; the number of publications in the page says nothing
  // about it.
  std::optional<std::string> next;
  bool operator==(const PublicationPage&) const = default;
};

// A draft to make: every part always sent, those not given as null or [].
struct NewPublication {
  std::string content;
  std::vector<std::string> channels;
  std::optional<std::string> first_comment;
  std::optional<std::string> idea_id;
  std::vector<std::string> ref_ids;
  std::vector<std::string> tag_ids;
  std::vector<std::string> asset_ids;
  bool operator==(const NewPublication&) const = default;
};

// What changes of a publication: a part not given is sent as null and the
// server keeps it; an empty first comment takes it off.
struct PublicationChange {
  // The optional tells leaving alone from clearing, which a plain string or vector couldn't. For
  // `tag_ids`, no value keeps the tags, an empty vector takes them all off, and a vector of two
  // ids puts those two in place of whatever was there.
  std::optional<std::string> content;
  std::optional<std::vector<std::string>> channels;
  std::optional<std::string> first_comment;
  std::optional<std::vector<std::string>> ref_ids;
  std::optional<std::vector<std::string>> tag_ids;
  bool operator==(const PublicationChange&) const = default;
};

// A limit a post breaks on one platform, in words for the user.
struct Problem {
  channels::Platform platform = channels::Platform::linkedin;
  std::string says;
  bool operator==(const Problem&) const = default;
};

// How much more text one platform takes; `left` is below zero past it.
struct Room {
  channels::Platform platform = channels::Platform::linkedin;
  std::uint64_t takes = 0;
  // Signed, unlike `takes`, so that an overrun can be told: 312 characters against 280 leave -32.
  // Compare it with 0 and not directly with `takes`, since that comparison converts it to
  // unsigned, where -32 becomes a huge number.
  std::int64_t left = 0;
  bool operator==(const Room&) const = default;
};

}  // namespace plovern_core::publications

namespace plovern_core::json {
// The words are the JSON's own, so `partially_published` is `partially-published`. A test reads
// them in order and expects the enumerators' numbers 0 to 6, so a new status goes into the same
// place in the enum, in this list and in that test.
template <>
inline constexpr auto description<publications::Status> = enumeration<publications::Status>(
    "plovern_core::publications::Status", value(publications::Status::draft, "draft"),
    value(publications::Status::scheduled, "scheduled"), value(publications::Status::pending, "pending"),
    value(publications::Status::processing, "processing"), value(publications::Status::published, "published"),
    value(publications::Status::partially_published, "partially-published"),
    value(publications::Status::failed, "failed"));
PLOVERN_JSON_CODEC_DECLARE(publications::Status);

template <>
inline constexpr auto description<publications::MediumKind> = enumeration<publications::MediumKind>(
    "plovern_core::publications::MediumKind", value(publications::MediumKind::image, "image"),
    value(publications::MediumKind::video, "video"), value(publications::MediumKind::document, "document"));
PLOVERN_JSON_CODEC_DECLARE(publications::MediumKind);

// Each JSON key is spelled out beside its member because the two differ in style: `assetId` fills
// `asset_id`. Renaming a member leaves the JSON as it is; renaming a key changes it for both
// sides. Only `id` and `ready` are required, so a file without a name or kind still reads.
template <>
inline constexpr auto description<publications::Medium> = record<publications::Medium>(
    "plovern_core::publications::Medium", open,
    "A file attached to a publication, as Publora keeps it, and which file of the library it is\n"
    "(`assetId`; `None` for one attached in Publora's app). In JSON:\n\n"
    "```json\n"
    "{ \"id\": \"65f8a1b2c3d4e5f6a7b8c9d0\", \"assetId\": \"…\", \"name\": \"team.png\", \"kind\": \"image\",\n"
    "  \"mime\": \"image/png\", \"ready\": true }\n"
    "```",
    field("id", &publications::Medium::id, required, "Publora's id for it, to take it off with."),
    field("assetId", &publications::Medium::asset_id, optional), field("name", &publications::Medium::name, optional),
    field("kind", &publications::Medium::kind, optional), field("mime", &publications::Medium::mime, optional),
    field("ready", &publications::Medium::ready, required,
          "Whether Publora has it whole and checked; false while it is still being taken in, or\nwhen it failed."));
PLOVERN_JSON_CODEC_DECLARE(publications::Medium);

// `status` takes the same words as the publication's own. One outside them refuses this post, and
// with it the Publication that holds it.
template <>
inline constexpr auto description<publications::ChannelPost> = record<publications::ChannelPost>(
    "plovern_core::publications::ChannelPost", open,
    "A publication's post on one channel, once Publora made it: where it stands there, its id on\n"
    "the platform once out, and why it failed, when it did.",
    field("platformId", &publications::ChannelPost::platform_id, required,
          "The channel, as the org's channels name it: \"linkedin-Tz9W5i6ZYG\"."),
    field("status", &publications::ChannelPost::status, required),
    field("postedId", &publications::ChannelPost::posted_id, optional,
          "Its id on the platform, once out: \"urn:li:share:7…\"; `None` before."),
    field("error", &publications::ChannelPost::error, optional,
          "Why it failed, in Publora's words; `None` unless it did."));
PLOVERN_JSON_CODEC_DECLARE(publications::ChannelPost);

// The `usize` mark on `media` goes with the `uint` format and minimum of 0 that the page schema in
// the tests expects.
template <>
inline constexpr auto description<publications::Listed> = record<publications::Listed>(
    "plovern_core::publications::Listed", open,
    "A publication as a list shows it: what Publora lists of it, and what we know of it. In JSON:\n\n"
    "```json\n"
    "{ \"id\": \"…\", \"status\": \"draft\", \"content\": \"Hiring is a team sport…\",\n"
    "  \"channels\": [\"linkedin-Tz9W5i6ZYG\"], \"scheduledAt\": null, \"media\": 2,\n"
    "  \"createdAt\": 1792000000000, \"updatedAt\": 1792000000000, \"ideaId\": null, \"tags\": [] }\n"
    "```",
    field("id", &publications::Listed::id, required), field("status", &publications::Listed::status, required),
    field("content", &publications::Listed::content, required),
    field("channels", &publications::Listed::channels, required),
    field("scheduledAt", &publications::Listed::scheduled_at, optional),
    field("media", &publications::Listed::media, required, usize, "How many files it carries."),
    field("createdAt", &publications::Listed::created_at, required),
    field("updatedAt", &publications::Listed::updated_at, required),
    field("ideaId", &publications::Listed::idea_id, optional), field("tags", &publications::Listed::tags, required));
PLOVERN_JSON_CODEC_DECLARE(publications::Listed);

// The order of the fields counts: the array form goes by position, and the schema's `required`
// follows it. The four optional fields may be missing when read and are written as null when
// unset. The eight others have to be there, so a publication with no tags says `"tags": []`.
template <>
inline constexpr auto description<publications::Publication> = [] {
  using T = publications::Publication;
  return record<T>(
      "plovern_core::publications::Publication", open,
      "A publication, whole, as the API answers it: Publora's post group, and what we know of it.\n"
      "In JSON:\n\n"
      "```json\n"
      "{ \"id\": \"507f1f77bcf86cd799439011\", \"status\": \"draft\", \"content\": \"Hiring is a team sport…\",\n"
      "  \"channels\": [\"linkedin-Tz9W5i6ZYG\", \"twitter-123\"], \"scheduledAt\": null,\n"
      "  \"firstComment\": \"The full guide: https://…\", \"media\": [{ … }], \"posts\": [{ … }],\n"
      "  \"ideaId\": \"…\", \"refIds\": [\"…\"], \"tags\": [{ … }], \"createdBy\": \"<user>\" }\n"
      "```\n\n"
      "One made in Publora's app has no idea, refs, tags or maker of ours: `createdBy` is `None`.",
      field("id", &T::id, required, "Publora's post group id."), field("status", &T::status, required),
      field("content", &T::content, required, "Its text, one for every channel."),
      field("channels", &T::channels, required, "The channels it goes out on, as the org's channels name them."),
      field("scheduledAt", &T::scheduled_at, optional,
            "When it goes (or went) out, in milliseconds; `None` for a draft."),
      field("firstComment", &T::first_comment, optional,
            "The first comment posted under it, where the platform takes one (LinkedIn's \"link in the\n"
            "first comment\"); `None` for none."),
      field("media", &T::media, required),
      field("posts", &T::posts, required, "Its post on each channel, once Publora made them."),
      field("ideaId", &T::idea_id, optional, "The idea it was drafted from; `None` for none."),
      field("refIds", &T::ref_ids, required, "The refs it learned from."), field("tags", &T::tags, required),
      field("createdBy", &T::created_by, optional,
            "The member who drafted it; `None` for one made in Publora's app."));
}();
PLOVERN_JSON_CODEC_DECLARE(publications::Publication);

// A page is read whole or not at all: one listed publication with an unknown status leaves the
// caller without the others too.
template <>
inline constexpr auto description<publications::PublicationPage> = [] {
  using T = publications::PublicationPage;
  return record<T>("plovern_core::publications::PublicationPage", open,
                   "A page of publications, the latest made first, and where the next page starts (`None` after\n"
                   "the last).",
                   field("publications", &T::publications, required), field("next", &T::next, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(publications::PublicationPage);

template <>
inline constexpr auto description<publications::NewPublication> = [] {
  using T = publications::NewPublication;
  // Only `content` and `channels` have to be given; the other five fall back to the member's
  // default. Just the two optionals are marked to take null as well, so an id list with nothing in
  // it goes out as `[]`, as `refIds` does in the example.
  return record<T>(
      "plovern_core::publications::NewPublication", closed,
      "A draft to make (`POST /v1/orgs/<org>/publications`): its text and channels, a first comment\n"
      "if any, what it comes from, and the library's files to attach. In JSON:\n\n"
      "```json\n"
      "{ \"content\": \"Hiring is a team sport…\", \"channels\": [\"linkedin-Tz9W5i6ZYG\"],\n"
      "  \"firstComment\": null, \"ideaId\": \"…\", \"refIds\": [], \"tagIds\": [], \"assetIds\": [\"…\"] }\n"
      "```",
      field("content", &T::content, required), field("channels", &T::channels, required),
      field("firstComment", &T::first_comment, defaulted, null_as_default),
      field("ideaId", &T::idea_id, defaulted, null_as_default), field("refIds", &T::ref_ids, defaulted), field("tagIds", &T::tag_ids, defaulted),
      field("assetIds", &T::asset_ids, defaulted));
}();
PLOVERN_JSON_CODEC_DECLARE(publications::NewPublication);

// Each field is both `defaulted` and `null_as_default`, so a key left out and a key set to null
// end in the same empty optional, which means keep. `"tagIds": null` therefore leaves the tags
// alone, while `"tagIds": []` clears them. A new field needs both marks to follow the same rule.
template <>
inline constexpr auto description<publications::PublicationChange> = [] {
  using T = publications::PublicationChange;
  return record<T>(
      "plovern_core::publications::PublicationChange", closed,
      "What to change of a publication (`PUT /v1/orgs/<org>/publications/<id>`): each part given\n"
      "replaces what it had, one left out keeps it; an empty first comment takes it off. In JSON:\n\n"
      "```json\n"
      "{ \"content\": \"Hiring is a team sport, and…\", \"channels\": [\"linkedin-Tz9W5i6ZYG\"],\n"
      "  \"firstComment\": \"\", \"refIds\": [\"…\"], \"tagIds\": [] }\n"
      "```",
      // Read, though the tools' schema hides them, so that update_publication
      // can refuse them with its own sentence; the window sends them.
      field("content", &T::content, defaulted, null_as_default, unlisted),
      field("channels", &T::channels, defaulted, null_as_default),
      field("firstComment", &T::first_comment, defaulted, null_as_default, unlisted),
      field("refIds", &T::ref_ids, defaulted, null_as_default),
      field("tagIds", &T::tag_ids, defaulted, null_as_default));
}();
PLOVERN_JSON_CODEC_DECLARE(publications::PublicationChange);

// `says` is a finished sentence for display; code that needs the numbers takes them from Room
// instead of parsing it.
template <>
inline constexpr auto description<publications::Problem> = [] {
  using T = publications::Problem;
  return record<T>("plovern_core::publications::Problem", open,
                   "A limit a publication breaks on one of its platforms, in words for the user. In JSON:\n"
                   "`{ \"platform\": \"twitter\", \"says\": \"X takes 280 characters; this is 312\" }`.",
                   field("platform", &T::platform, required), field("says", &T::says, required));
}();
PLOVERN_JSON_CODEC_DECLARE(publications::Problem);

// `left` goes without the `usize` mark that `takes` has, as it has to carry values below zero such
// as -32.
template <>
inline constexpr auto description<publications::Room> = [] {
  using T = publications::Room;
  return record<T>("plovern_core::publications::Room", open,
                   "How much more text one platform takes: its most characters, and how many are left of them\n"
                   "(below zero when past it). In JSON: `{ \"platform\": \"twitter\", \"takes\": 280, \"left\": -32 }`.",
                   field("platform", &T::platform, required), field("takes", &T::takes, required, usize),
                   field("left", &T::left, required));
}();
PLOVERN_JSON_CODEC_DECLARE(publications::Room);
}  // namespace plovern_core::json
