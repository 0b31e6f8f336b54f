/*
 * Turns the JSON an agent sends into plain structs that the tool handlers can use. A struct here
 * has a compile-time description that maps its JSON keys to members and says which may be left
 * out; the arguments are read through it before the handler runs, so a wrong shape fails as a
 * parameter error and the handler sees a filled record. Times pass that stage as plain text. The
 * handlers then turn them into Unix milliseconds with the functions declared below, and a time
 * that can't be read comes back as a sentence the agent can act on.
 */
#pragma once

// The argument records of the publication tools, each refusing a key it
// does not declare, and the reading of the times an agent writes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/result.h"
#include "desktop/state/metrics.h"
#include "desktop/state/publications.h"
#include "edits/edit.h"
#include "json/describe.h"
#include "publications/publications.h"

namespace plovern_lib::mcp::publications {

// A key left out and a key set to null both end up as an empty optional, so `{}` and four nulls
// ask for the same unfiltered first page.
struct PublicationsArgs {
  // A word that Status doesn't know, such as "sent", fails while the JSON is read, before the
  // handler runs.
  std::optional<plovern_core::publications::Status> status;
  // Kept as the agent's own text, not as a number, so read_time can quote it back when it can't be
  // read.
  std::optional<std::string> after;
  std::optional<std::string> before;
  // Handed on without being looked into. It goes out percent-encoded as the `from` parameter:
  // "c/1" becomes from=c%2F1.
  std::optional<std::string> cursor;
  bool operator==(const PublicationsArgs&) const = default;
};

// Shared by five tools: get_publication, publish_now, unschedule_publication,
// get_publication_metrics and delete_publication. A field added here would show up in the input of
// them all.
struct PublicationArgs {
  std::string publication_id;
  bool operator==(const PublicationArgs&) const = default;
};

struct UpdatePublicationArgs {
  std::string publication_id;
  // The type can also carry the content and the first comment, which update_publication refuses. A
  // change with nothing in it is still sent, with null for each part; an empty tag list goes out
  // as [], which is not the same as null.
  plovern_core::publications::PublicationChange change;
  bool operator==(const UpdatePublicationArgs&) const = default;
};

struct EditPublicationArgs {
  std::string publication_id;
  // The initializer serves records built in C++. In JSON the key is required, so an agent can't
  // edit the content by forgetting to name the part.
  state::publications::Part part = state::publications::Part::content;
  // Order matters, as a later edit works on the text the earlier ones left: after "Hi" became
  // "Ho", a second edit that looks for "Hi" fails. The list may be empty.
  std::vector<plovern_core::edits::Edit> edits;
  bool operator==(const EditPublicationArgs&) const = default;
};

struct MediumArgs {
  std::string publication_id;
  // Names a file in the library, whereas RemoveMediumArgs::media_id names an entry in the
  // publication's own `media`. The two ids aren't interchangeable.
  std::string asset_id;
  bool operator==(const MediumArgs&) const = default;
};

struct RemoveMediumArgs {
  std::string publication_id;
  std::string media_id;
  bool operator==(const RemoveMediumArgs&) const = default;
};

struct ScheduleArgs {
  std::string publication_id;
  // Text for the same reason as the ends of a period. The offset must be in it, since no time zone
  // is assumed for a time without one.
  std::string at;
  bool operator==(const ScheduleArgs&) const = default;
};

// The same two ends as in PublicationsArgs, but with both left out they mean the last 30 days and
// not an open range.
struct InsightsArgs {
  std::optional<std::string> after;
  std::optional<std::string> before;
  bool operator==(const InsightsArgs&) const = default;
};

struct ChannelArgs {
  // Goes into the request's path percent-encoded, so a slash in it doesn't split the path:
  // "mastodon-a/b" is sent as mastodon-a%2Fb.
  std::string channel;
  bool operator==(const ChannelArgs&) const = default;
};

// An agent's time in Unix milliseconds, or "{text} isn't a time: write it in
// ISO 8601 with its offset, like {example}".
Result<std::int64_t> read_time(std::string_view text, std::string_view example);
// Neither end: none; one alone: "give `after` and `before` together"; both:
// read `after` first. Neither their order nor their distance is checked.
Result<std::optional<state::Span>> parse_period(const std::optional<std::string>& after,
                                                const std::optional<std::string>& before);
// The period given, or the 30 days that end at `now`.
Result<state::Span> period_or_last_30_days(const InsightsArgs& args, std::int64_t now);

}  // namespace plovern_lib::mcp::publications

namespace plovern_core::json {
namespace publication_docs {
// One wording for the six descriptions that take this id, so that the agent reads the same hint in
// each tool.
inline constexpr std::string_view publication_id = "The publication's id, from list_publications.";
}

// A specialization has to be declared before its first use, which is why the descriptions sit in
// the header beside their records. The lambda is called on the spot, which gives the initializer
// room for the short alias T.
template <>
inline constexpr auto description<plovern_lib::mcp::publications::PublicationsArgs> = [] {
  using T = plovern_lib::mcp::publications::PublicationsArgs;
  // `closed` makes an undeclared key an error: {"limit":5} is answered with unknown field `limit`.
  // `defaulted` lets a key be left out, and `null_as_default` treats null the same way.
  return record<T>(
      "plovern_lib::mcp::publications::PublicationsArgs", closed, "",
      field("status", &T::status, defaulted, null_as_default,
            "Only those in this status: `draft`, `scheduled`, `published`, `partially-published` "
            "or\n`failed`."),
      field("after", &T::after, defaulted, null_as_default,
            "Only those going out (or gone out) on or after this moment, ISO 8601 with its offset:\n"
            "\"2026-10-26T00:00:00+03:00\". Given with `before`, 62 days apart at most."),
      field("before", &T::before, defaulted, null_as_default,
            "Only those going out (or gone out) on or before this moment, ISO 8601 with its offset."),
      field("cursor", &T::cursor, defaulted, null_as_default,
            "The previous page's `next`, for the page after it."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::publications::PublicationsArgs);

template <>
inline constexpr auto description<plovern_lib::mcp::publications::PublicationArgs> = [] {
  using T = plovern_lib::mcp::publications::PublicationArgs;
  return record<T>("plovern_lib::mcp::publications::PublicationArgs", closed, "",
                   field("publicationId", &T::publication_id, required, publication_docs::publication_id));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::publications::PublicationArgs);

template <>
inline constexpr auto description<plovern_lib::mcp::publications::UpdatePublicationArgs> = [] {
  using T = plovern_lib::mcp::publications::UpdatePublicationArgs;
  // `change` itself must be there, even if it is only {}; its own fields are the ones that may be
  // left out.
  return record<T>("plovern_lib::mcp::publications::UpdatePublicationArgs", closed, "",
                   field("publicationId", &T::publication_id, required, publication_docs::publication_id),
                   field("change", &T::change, required, "What changes; each part left out stays."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::publications::UpdatePublicationArgs);

template <>
inline constexpr auto description<plovern_lib::mcp::publications::EditPublicationArgs> = [] {
  using T = plovern_lib::mcp::publications::EditPublicationArgs;
  // Nothing here is defaulted: a call without `edits` is refused, while an empty list is accepted.
  return record<T>(
      "plovern_lib::mcp::publications::EditPublicationArgs", closed, "",
      field("publicationId", &T::publication_id, required, publication_docs::publication_id),
      field("part", &T::part, required,
            "Which of its texts: its own (\"content\") or its first comment (\"first-comment\")."),
      field("edits", &T::edits, required, "The changes to it, made in turn."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::publications::EditPublicationArgs);

template <>
inline constexpr auto description<plovern_lib::mcp::publications::MediumArgs> = [] {
  using T = plovern_lib::mcp::publications::MediumArgs;
  return record<T>("plovern_lib::mcp::publications::MediumArgs", closed, "",
                   field("publicationId", &T::publication_id, required, publication_docs::publication_id),
                   field("assetId", &T::asset_id, required,
                         "The library's file, by its id (from list_assets): an image, a video or a PDF."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::publications::MediumArgs);

template <>
inline constexpr auto description<plovern_lib::mcp::publications::RemoveMediumArgs> = [] {
  using T = plovern_lib::mcp::publications::RemoveMediumArgs;
  return record<T>(
      "plovern_lib::mcp::publications::RemoveMediumArgs", closed, "",
      field("publicationId", &T::publication_id, required, publication_docs::publication_id),
      field("mediaId", &T::media_id, required, "The medium's id, from the publication's `media`."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::publications::RemoveMediumArgs);

template <>
inline constexpr auto description<plovern_lib::mcp::publications::ScheduleArgs> = [] {
  using T = plovern_lib::mcp::publications::ScheduleArgs;
  return record<T>(
      "plovern_lib::mcp::publications::ScheduleArgs", closed, "",
      field("publicationId", &T::publication_id, required, publication_docs::publication_id),
      field("at", &T::at, required,
            "When it goes out, in ISO 8601 with its offset, in the user's time zone unless they say\n"
            "otherwise: \"2026-10-27T09:00:00+03:00\"."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::publications::ScheduleArgs);

template <>
inline constexpr auto description<plovern_lib::mcp::publications::InsightsArgs> = [] {
  using T = plovern_lib::mcp::publications::InsightsArgs;
  // The JSON reading lets one end through without the other; parse_period is what insists on the
  // pair.
  return record<T>(
      "plovern_lib::mcp::publications::InsightsArgs", closed, "",
      field("after", &T::after, defaulted, null_as_default,
            "The period's start, ISO 8601 with its offset: \"2026-09-01T00:00:00+03:00\". Given with\n"
            "`before`; both left out for the last 30 days."),
      field("before", &T::before, defaulted, null_as_default,
            "The period's end, ISO 8601 with its offset, 92 days after `after` at most."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::publications::InsightsArgs);

template <>
inline constexpr auto description<plovern_lib::mcp::publications::ChannelArgs> = [] {
  using T = plovern_lib::mcp::publications::ChannelArgs;
  // The form of the name isn't checked here, so a wrong channel passes this stage; a missing key
  // doesn't, and the error names `channel`.
  return record<T>("plovern_lib::mcp::publications::ChannelArgs", closed, "",
                   field("channel", &T::channel, required,
                         "The channel, as list_channels names it: \"linkedin-Tz9W5i6ZYG\"."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::publications::ChannelArgs);
}  // namespace plovern_core::json
