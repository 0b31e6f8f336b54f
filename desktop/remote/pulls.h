#pragma once

// Pull requests of the organisation's repositories as the cloud server
// lists and links them, and the two argument records that name and filter
// them.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/cloud/client.h"
#include "desktop/models/github_host.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "json/json.h"
#include "pulls/pulls.h"

namespace plovern_lib::remote::pulls {

// A pull request named by its url (a reference or its address), or by a
// repository id and number; which way, and whether the parts fit, is the
// server's to judge.
struct PullNamed {
  std::optional<std::string> url;
  std::optional<std::string> repository_id;
  std::optional<std::uint32_t> number;
  bool operator==(const PullNamed&) const = default;
};

// Which pull requests a page holds; empty for every pull request of every
// listed repository.
struct PullFilter {
  std::optional<std::string> search;
  std::optional<std::string> repository_id;
  bool operator==(const PullFilter&) const = default;
};

// POST /issues/{key}/pulls with the present fields of the PullNamed.
std::expected<plovern_core::pulls::Linked, cloud::CloudError> create_pull_link(const cloud::OrgSession& session,
                                                                              std::string_view issue_key,
                                                                              const PullNamed& pull,
                                                                              std::stop_token stop = {});
// GET /pulls?search=&repository=&cursor=&limit=, absent values left out.
std::expected<plovern_core::pulls::Pulls, cloud::CloudError> fetch_pull_page(
    const cloud::OrgSession& session, const PullFilter& filter, const std::optional<std::string>& cursor,
    std::uint32_t limit, std::stop_token stop = {});

// "/issues/{key}/pulls" and "/issues/{key}/pulls/{repository}/{number}".
std::optional<std::string> issue_pulls_path(std::string_view issue_key);
std::optional<std::string> pull_link_path(std::string_view issue_key, std::string_view repository_id,
                                          std::uint32_t number);

namespace texts {
inline constexpr std::string_view url_start = "Its reference (\"acme/app#118\") or its address on ";
inline constexpr std::string_view url_end = "; leave out the other two.";
inline constexpr std::string_view named_start =
    "A PR to link, named one of two ways, as the API takes it. In JSON:\n"
    "`{ \"url\": \"acme/app#118\" }`, `{ \"url\": \"https://";
inline constexpr std::string_view named_end =
    "/acme/app/pull/118\" }`, or\n"
    "`{ \"repositoryId\": \"…\", \"number\": 118 }`.";
inline constexpr std::string_view url = models::Joined<url_start, models::github_web_host, url_end>::text;
inline constexpr std::string_view named = models::Joined<named_start, models::github_web_host, named_end>::text;
}  // namespace texts

}  // namespace plovern_lib::remote::pulls

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::pulls::PullNamed> = [] {
  using T = plovern_lib::remote::pulls::PullNamed;
  namespace texts = plovern_lib::remote::pulls::texts;
  return record<T>("plovern_lib::remote::pulls::PullNamed", closed, texts::named,
                   field("url", &T::url, optional, omit_when_absent, texts::url),
                   field("repositoryId", &T::repository_id, optional, omit_when_absent,
                         "The org's repository it is on (an id from list_repositories), with its `number`."),
                   field("number", &T::number, optional, omit_when_absent,
                         "Its number on that repository: 118 for acme/app#118."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::pulls::PullNamed);
template <>
inline constexpr auto description<plovern_lib::remote::pulls::PullFilter> = [] {
  using T = plovern_lib::remote::pulls::PullFilter;
  return record<T>(
      "plovern_lib::remote::pulls::PullFilter", closed,
      "Which PRs the picker searches. In JSON: `{ \"search\": \"hiring\", \"repositoryId\": \"…\" }`; `{}`\n"
      "for every PR of every listed repository, latest updated first.",
      field("search", &T::search, optional, omit_when_absent,
            "Words the PRs hold (GitHub's search), up to 200 characters."),
      field("repositoryId", &T::repository_id, optional, omit_when_absent,
            "Only this repository's PRs (an id from list_repositories); every listed one's when left out."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::pulls::PullFilter);
}  // namespace plovern_core::json
