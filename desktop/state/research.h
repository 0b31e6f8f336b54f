#pragma once

// Looking one LinkedIn profile up live through Apify: its details, and only
// when asked for a number, its recent posts and its comments on other
// people's posts. The three actor runs go at once; a part that fails is
// named beside the others. Nothing found is kept: the cloud server only
// gets a record of what was asked, returned and charged.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/models/activities.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::research {

using plovern_core::json::Json;

enum class Within : std::uint8_t { day, week, month, any };

struct OnPost {
  std::string url;
  std::optional<std::string> author;
  std::optional<std::string> author_url;
  std::optional<std::string> text;
  bool operator==(const OnPost&) const = default;
};

struct Written {
  std::string url;
  std::optional<std::string> text;
  std::optional<std::int64_t> at;
  std::optional<OnPost> on;
  std::optional<models::activities::Engagement> engagement;
  bool operator==(const Written&) const = default;
};

struct Researched {
  std::string profile_url;
  Json details;
  std::vector<Written> posts;
  std::vector<Written> comments;
  std::vector<std::string> failed;
  std::uint32_t returned = 0;
  std::optional<double> cost_usd;
  bool operator==(const Researched&) const = default;
};

// What a caller asks, each member as the tool's arguments leave it.
struct Request {
  std::string profile;
  std::optional<bool> details;
  std::optional<std::uint32_t> posts;
  std::optional<std::uint32_t> comments;
  std::optional<Within> within;
};

// The most posts or comments one research reads, and where texts are cut.
inline constexpr std::uint32_t most_items = 50;
inline constexpr std::size_t text_cut = 3000;

// A text of more than 3,000 characters keeps its first 3,000 and "…".
std::string cut_text(std::string text);
// The details item without nulls, empty texts and lists, pictures, ids and
// the actor's own bookkeeping keys; none when nothing is left.
std::optional<Json> trim_details(const Json& item);
// How far back a window reaches, in milliseconds; none for "any".
std::optional<std::int64_t> window_ms(Within within);

}  // namespace plovern_lib::research

namespace plovern_lib::state {

Result<research::Researched> research_profile(AppState& state, const research::Request& request,
                                              std::stop_token stop = {});

}  // namespace plovern_lib::state

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::research::Within> = enumeration<plovern_lib::research::Within>(
    "plovern_lib::research::Within", EnumFlags{.own_name = true, .documented_values = true},
    "How far back to look for posts and comments.", value(plovern_lib::research::Within::day, "day"),
    value(plovern_lib::research::Within::week, "week"), value(plovern_lib::research::Within::month, "month"),
    value(plovern_lib::research::Within::any, "any",
          "As far back as the actors go, newest first, up to the number asked."));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::research::Within);

template <>
inline constexpr auto description<plovern_lib::research::OnPost> = [] {
  using T = plovern_lib::research::OnPost;
  return record<T>("plovern_lib::research::OnPost", open, "The post a comment or a repost is about.",
                   field("url", &T::url, required), field("author", &T::author, optional),
                   field("authorUrl", &T::author_url, optional, "Its author's LinkedIn page."),
                   field("text", &T::text, optional, "Its text, cut past 3,000 characters."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::research::OnPost);

template <>
inline constexpr auto description<plovern_lib::research::Written> = [] {
  using T = plovern_lib::research::Written;
  return record<T>(
      "plovern_lib::research::Written", open, "A post or a comment they wrote.", field("url", &T::url, required),
      field("text", &T::text, optional, "Its text, cut past 3,000 characters; `None` for a repost with nothing added."),
      field("at", &T::at, optional, "When they posted or commented, in milliseconds."),
      field("on", &T::on, optional, "For a comment, the post it is on; for a repost, the original post."),
      field("engagement", &T::engagement, optional,
            "A post's reactions, comments and reposts, as counted when fetched."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::research::Written);

template <>
inline constexpr auto description<plovern_lib::research::Researched> = [] {
  using T = plovern_lib::research::Researched;
  return record<T>(
      "plovern_lib::research::Researched", open, "What a research found, for the agent.",
      field("profileUrl", &T::profile_url, required),
      field("details", &T::details, optional,
            "The profile's details as LinkedIn shows them (name, headline, about, location, experience,\n"
            "education, skills, languages, followers…), trimmed of pictures, internal ids and empty\n"
            "fields; `None` when not asked, or not found."),
      field("posts", &T::posts, required, "Their posts and reposts, newest first, within the time asked."),
      field("comments", &T::comments, required,
            "Their comments on other people's posts, newest first, within the time asked."),
      field("failed", &T::failed, required,
            "What could not be fetched, and why: \"posts: the Apify account is out of credit (402)\"."),
      field("returned", &T::returned, required,
            "The items Apify returned (and billed), and what it charged, in US dollars, each run priced\n"
            "from what it returned (sources::Price::charged); `None` when no run finished."),
      field("costUsd", &T::cost_usd, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::research::Researched);
}  // namespace plovern_core::json
