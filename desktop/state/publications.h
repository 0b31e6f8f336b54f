#pragma once

// The organisation's publications, its posts in Publora: one page or one
// whole, drafted, changed (whole parts, or an agent's text edits), files put
// in and taken off, scheduled, taken back, sent now, deleted; and a post
// checked against each platform's limits. Every change tells the window
// "publications" once the server has answered it.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset.h"
#include "channels/platform.h"
#include "desktop/result.h"
#include "desktop/state/metrics.h"
#include "edits/edit.h"
#include "json/describe.h"
#include "publications/publications.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::state::publications {

// What to check: a stored publication's parts, each part given standing in
// for its own (an empty text or list included), or a post not made yet.
struct ToCheck {
  std::optional<std::string> publication_id;
  std::optional<std::string> content;
  std::optional<std::vector<std::string>> channels;
  std::optional<std::vector<std::string>> asset_ids;
  bool operator==(const ToCheck&) const = default;
};

struct Checked {
  std::vector<plovern_core::publications::Problem> problems;
  std::vector<plovern_core::publications::Room> room;
  bool operator==(const Checked&) const = default;
};

// Which text of a publication an agent edits.
enum class Part { content, first_comment };

}  // namespace plovern_lib::state::publications

namespace plovern_lib::state {

using plovern_core::publications::Publication;

// The platform a channel id names: the word before its first "-", exactly
// one of the eleven, with something after the "-".
std::optional<plovern_core::channels::Platform> parse_platform_id(std::string_view channel);
// What a library file becomes in a post, by its MIME type (ASCII case
// aside): image/…, video/… or application/pdf.
Result<plovern_core::publications::MediumKind> medium_kind_of_asset(const plovern_core::assets::Asset& asset);
// The limits of each platform, once each in the platforms' order, measured
// on the text and the files' kinds.
publications::Checked check_against_limits(std::string_view text,
                                           const std::vector<plovern_core::channels::Platform>& platforms,
                                           const std::vector<plovern_core::publications::MediumKind>& kinds);
// Reads only what it must (the publication named, the files named), all at
// once; a broken limit is a problem in the answer, not a failure.
Result<publications::Checked> check_publication_limits(AppState& state, const publications::ToCheck& asked,
                                                       std::stop_token stop);

// GET /publications/{id}; a publication the server has not is the
// no-such-publication sentence.
Result<Publication> load_publication(AppState& state, std::string_view id, std::stop_token stop);
// GET /publications?status=&after=&before=&from=, each only when given.
Result<plovern_core::publications::PublicationPage> list_org_publications(
    AppState& state, std::optional<plovern_core::publications::Status> status, std::optional<Span> span,
    std::optional<std::string> cursor, std::stop_token stop);

Result<Publication> send_draft_publication(AppState& state,
                                           const plovern_core::publications::NewPublication& draft,
                                           std::stop_token stop);
// PUT with all five parts, null for those not given; a 404 is the
// no-such-publication sentence.
Result<Publication> change_publication(AppState& state, std::string_view id,
                                       const plovern_core::publications::PublicationChange& change,
                                       std::stop_token stop);
// The part read, edited in turn and written back alone while this process
// holds the publication in the edit gate; a first comment made blank is sent
// empty, which takes it off. Nothing is sent when an edit is refused.
Result<plovern_core::edits::Edited> edit_publication_text(AppState& state, std::string_view id,
                                                          publications::Part part,
                                                          const std::vector<plovern_core::edits::Edit>& edits,
                                                          std::stop_token stop);
Result<Publication> send_add_medium(AppState& state, std::string_view id, std::string_view asset_id,
                                    std::stop_token stop);
Result<Publication> send_remove_medium(AppState& state, std::string_view id, std::string_view media_id,
                                       std::stop_token stop);
// The time is checked against the system clock before the session: ahead,
// at least a minute ahead, at most 365 days ahead.
Result<Publication> send_schedule(AppState& state, std::string_view id, std::int64_t at,
                                  std::stop_token stop);
Result<Publication> send_unschedule(AppState& state, std::string_view id, std::stop_token stop);
Result<Publication> send_publish_now(AppState& state, std::string_view id, std::stop_token stop);
// True when the server removed it; false, telling no one, when it had none.
Result<bool> send_delete_publication(AppState& state, std::string_view id, std::stop_token stop);

}  // namespace plovern_lib::state

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::publications::ToCheck> = [] {
  using T = plovern_lib::state::publications::ToCheck;
  return record<T>(
      "plovern_lib::state::publications::ToCheck", closed,
      "What to check against the platforms' limits: a publication of the org's (`publicationId`),\n"
      "and any of its parts as they are being written (`content`, `channels`, `assetIds`), which\n"
      "stand for its own; or a draft not made yet, all its parts given. In JSON:\n\n"
      "```json\n"
      "{ \"publicationId\": \"507f1f77bcf86cd799439011\", \"content\": \"Hiring is a team sport, and…\" }\n"
      "{ \"content\": \"Hiring…\", \"channels\": [\"twitter-123\"], \"assetIds\": [\"…\"] }\n"
      "```",
      field("publicationId", &T::publication_id, defaulted, null_as_default,
            "A publication of the org's, by its id (from list_publications), whose parts are checked\n"
            "where none is given here."),
      field("content", &T::content, defaulted, null_as_default, "Its text, as written now."),
      field("channels", &T::channels, defaulted, null_as_default,
            "Its channels, as the org's channels name them: \"linkedin-Tz9W5i6ZYG\"."),
      field("assetIds", &T::asset_ids, defaulted, null_as_default,
            "The library's files it carries, by id (from list_assets)."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::publications::ToCheck);

template <>
inline constexpr auto description<plovern_lib::state::publications::Checked> = [] {
  using T = plovern_lib::state::publications::Checked;
  return record<T>(
      "plovern_lib::state::publications::Checked", open,
      "A publication's broken limits, platform by platform (none when it fits them all), and how much\n"
      "more text each platform takes. In JSON:\n\n"
      "```json\n"
      "{ \"problems\": [{ \"platform\": \"twitter\", \"says\": \"X takes 280 characters; this is 312\" }],\n"
      "  \"room\": [{ \"platform\": \"linkedin\", \"takes\": 3000, \"left\": 2688 },\n"
      "           { \"platform\": \"twitter\", \"takes\": 280, \"left\": -32 }] }\n"
      "```",
      field("problems", &T::problems, required), field("room", &T::room, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::publications::Checked);

template <>
inline constexpr auto description<plovern_lib::state::publications::Part> =
    enumeration<plovern_lib::state::publications::Part>(
        "plovern_lib::state::publications::Part", EnumFlags{.own_name = true},
        "Which text of a publication an agent edits (`edit_publication`): its own, or its first\ncomment.",
        value(plovern_lib::state::publications::Part::content, "content"),
        value(plovern_lib::state::publications::Part::first_comment, "first-comment"));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::publications::Part);
}  // namespace plovern_core::json
