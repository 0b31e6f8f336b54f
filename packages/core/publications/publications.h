#pragma once

// A publication's state and parts, as Publora keeps them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ideas/ideas.h"
#include "json/describe.h"

namespace plovern_core::publications {

// Where a publication, or one of its channel posts, stands in Publora.
enum class Status { draft, scheduled, pending, processing, published, partially_published, failed };

enum class MediumKind { image, video, document };

struct Medium {
  std::string id;
  std::optional<std::string> asset_id;
  std::optional<std::string> name;
  std::optional<MediumKind> kind;
  std::optional<std::string> mime;
  bool ready = false;
  bool operator==(const Medium&) const = default;
};

struct ChannelPost {
  std::string platform_id;
  Status status = Status::draft;
  std::optional<std::string> posted_id;
  std::optional<std::string> error;
  bool operator==(const ChannelPost&) const = default;
};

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

}  // namespace plovern_core::publications

namespace plovern_core::json {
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
}  // namespace plovern_core::json
