/*
 * Holds the figures of the organisation's posts and channels in plain value types and ties each
 * type to its JSON form. PublicationMetrics carries a list of PostMetrics; PostMetrics and
 * ChannelStats each have room for a Metrics and for an Unmeasured reason why figures are missing.
 * The descriptions run from the inside out, so a part is described before the record that holds
 * it. A member added to a struct also needs its own `field` line there to be part of the JSON.
 */
#pragma once

// How the organisation's own posts did, as Publora reports them per channel.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "channels/platform.h"
#include "json/describe.h"

namespace plovern_core::metrics {

// Why a post, or a channel, has no figures.
enum class Unmeasured { not_out, unreported, unavailable, plan };

// A figure the platform does not report, or cannot give now, is absent, never 0.
struct Metrics {
  // An absent figure and a zero are different values: an empty optional never equals one holding
  // 0. Code that sums or shows figures has to look for a value first, since `value_or(0)` would
  // turn a figure the platform didn't give into a count of zero.
  std::optional<std::uint64_t> impressions;
  std::optional<std::uint64_t> reach;
  std::optional<std::uint64_t> reactions;
  std::optional<std::uint64_t> comments;
  std::optional<std::uint64_t> reposts;
  std::optional<std::uint64_t> quotes;
  std::optional<std::uint64_t> saves;
  bool operator==(const Metrics&) const = default;
};

// One of `metrics` and `unmeasured` is set by the server; nothing here checks it.
struct PostMetrics {
  std::string channel;
  // The default only keeps a fresh value defined. `platform` is required in the description, so
  // JSON without it is refused, not read as LinkedIn.
  channels::Platform platform = channels::Platform::linkedin;
  std::optional<std::string> link;
  std::optional<Metrics> metrics;
  std::optional<Unmeasured> unmeasured;
  bool operator==(const PostMetrics&) const = default;
};

// A channel's lifetime totals: followers where the platform counts them,
// totals on LinkedIn only, and otherwise why there are none.
struct ChannelStats {
  std::string channel;
  channels::Platform platform = channels::Platform::linkedin;
  // A Mastodon channel with 50 followers has 50 here and empty `totals`, so empty totals alone
  // don't mean that `unmeasured` holds a reason.
  std::optional<std::uint64_t> followers;
  std::optional<Metrics> totals;
  std::optional<Unmeasured> unmeasured;
  bool operator==(const ChannelStats&) const = default;
};

// One post per channel, in the publication's channels' order.
struct PublicationMetrics {
  std::string id;
  // The order is part of the value: vectors compare element by element, so the same posts in
  // another order make an unequal PublicationMetrics.
  std::vector<PostMetrics> posts;
  bool operator==(const PublicationMetrics&) const = default;
};

}  // namespace plovern_core::metrics

namespace plovern_core::json {
// One word differs from its C++ name: `not_out` is `not-out` in JSON. Renaming an enumerator
// leaves the JSON alone; changing a word here changes what is read and sent.
template <>
inline constexpr auto description<metrics::Unmeasured> = enumeration<metrics::Unmeasured>(
    "plovern_core::metrics::Unmeasured", value(metrics::Unmeasured::not_out, "not-out"),
    value(metrics::Unmeasured::unreported, "unreported"), value(metrics::Unmeasured::unavailable, "unavailable"),
    value(metrics::Unmeasured::plan, "plan"));
PLOVERN_JSON_CODEC_DECLARE(metrics::Unmeasured);

// With all seven figures optional, `"quotes": null` leaves `quotes` empty and the rest still
// reads. The record is closed, so a new figure has to be described here before it may appear in
// the JSON.
template <>
inline constexpr auto description<metrics::Metrics> = record<metrics::Metrics>(
    "plovern_core::metrics::Metrics", closed.exact_array_form(),
    "How a post did, or a channel's posts together: each figure as the platform counts it, `None`\n"
    "for one it doesn't report (Mastodon has no impressions) or couldn't give just now, never 0 in\n"
    "its place. In JSON:\n\n"
    "```json\n"
    "{ \"impressions\": 15420, \"reach\": 8234, \"reactions\": 456, \"comments\": 89, \"reposts\": 23,\n"
    "  \"quotes\": null, \"saves\": null }\n"
    "```",
    field("impressions", &metrics::Metrics::impressions, optional, "How many times it was shown."),
    field("reach", &metrics::Metrics::reach, optional, "How many people it was shown to, each once."),
    field("reactions", &metrics::Metrics::reactions, optional, "Likes, and LinkedIn's other reactions."),
    field("comments", &metrics::Metrics::comments, optional),
    field("reposts", &metrics::Metrics::reposts, optional, "Reposts, reshares and boosts."),
    field("quotes", &metrics::Metrics::quotes, optional, "Posts quoting it."),
    field("saves", &metrics::Metrics::saves, optional, "Bookmarks."));
PLOVERN_JSON_CODEC_DECLARE(metrics::Metrics);

template <>
inline constexpr auto description<metrics::PostMetrics> = record<metrics::PostMetrics>(
    "plovern_core::metrics::PostMetrics", closed.exact_array_form(),
    "A publication's post on one channel, with how it did, as the API answers it. In JSON:\n\n"
    "```json\n"
    "{ \"channel\": \"linkedin-Tz9W5i6ZYG\", \"platform\": \"linkedin\",\n"
    "  \"link\": \"https://www.linkedin.com/feed/update/urn:li:share:7123456789012345678/\",\n"
    "  \"metrics\": { \"impressions\": 15420, \"reach\": 8234, \"reactions\": 456, \"comments\": 89,\n"
    "               \"reposts\": 23, \"quotes\": null, \"saves\": null },\n"
    "  \"unmeasured\": null }\n"
    "```\n\n"
    "One of `metrics` and `unmeasured` is set, never both.",
    field("channel", &metrics::PostMetrics::channel, required, "The channel, as the org's channels name it."),
    field("platform", &metrics::PostMetrics::platform, required),
    field("link", &metrics::PostMetrics::link, optional,
          "Where it is on the platform, once out; `None` before, or where its id alone can't say\n([`link`])."),
    field("metrics", &metrics::PostMetrics::metrics, optional),
    field("unmeasured", &metrics::PostMetrics::unmeasured, optional));
PLOVERN_JSON_CODEC_DECLARE(metrics::PostMetrics);

// The lambda is called on the spot at compile time, which lets the fields name the struct as a
// local `T`. Its result initializes a constexpr variable, so all in it has to stay a constant
// expression.
template <>
inline constexpr auto description<metrics::ChannelStats> = [] {
  using T = metrics::ChannelStats;
  return record<T>(
      "plovern_core::metrics::ChannelStats", closed.exact_array_form(),
      "A channel's totals: its followers, and on LinkedIn, how all its posts did together. In JSON:\n\n"
      "```json\n"
      "{ \"channel\": \"linkedin-Tz9W5i6ZYG\", \"platform\": \"linkedin\", \"followers\": 1234,\n"
      "  \"totals\": { \"impressions\": 45230, … }, \"unmeasured\": null }\n"
      "```\n\n"
      "Mastodon and Bluesky have followers and no totals; any other platform, neither, and\n"
      "`unmeasured` says why.",
      field("channel", &T::channel, required), field("platform", &T::platform, required),
      field("followers", &T::followers, optional), field("totals", &T::totals, optional),
      field("unmeasured", &T::unmeasured, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(metrics::ChannelStats);

// `posts` is required even when there is nothing to list: it is then an empty array, not a missing
// key.
template <>
inline constexpr auto description<metrics::PublicationMetrics> = [] {
  using T = metrics::PublicationMetrics;
  return record<T>("plovern_core::metrics::PublicationMetrics", closed.exact_array_form(),
                   "A publication's metrics, a post per channel, in its channels' order. In JSON:\n\n"
                   "```json\n"
                   "{ \"id\": \"507f1f77bcf86cd799439011\", \"posts\": [{ \"channel\": \"linkedin-Tz9W5i6ZYG\", … }] }\n"
                   "```",
                   field("id", &T::id, required, "Publora's post group id."), field("posts", &T::posts, required));
}();
PLOVERN_JSON_CODEC_DECLARE(metrics::PublicationMetrics);
}  // namespace plovern_core::json
