#pragma once

// Paged reading of the organisation's collections. A list request is a GET
// whose query carries the filters that are set, the cursor under "from" and,
// where the collection takes one, "limit"; the answer holds the page's items
// under the collection's key and `next` (null after the last page). A reader
// fetches one page; the caller decides whether to read on.
//
// The page records (IdeaPage, PublicationPage, AssetPage) belong to the work
// items' model.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/cloud/requests.h"
#include "assets/asset.h"
#include "desktop/result.h"
#include "ideas/ideas.h"
#include "publications/publications.h"

namespace plovern_lib::cloud {

// Which ideas a page keeps: those of the group, with the tag, and holding
// every word of the search, as far as each is given.
struct IdeaFilter {
  std::optional<std::string> group;
  std::optional<std::string> tag;
  std::optional<std::string> search;
  bool operator==(const IdeaFilter&) const = default;
};

// "after" and "before", Unix milliseconds, given together.
struct PublicationWindow {
  std::int64_t after = 0;
  std::int64_t before = 0;
};

// Kinds and purposes travel as their JSON words ("image", "design-system").
struct AssetFilter {
  std::optional<std::string> kind;
  std::optional<std::string> purpose;
  std::optional<bool> shipped;
  std::optional<std::string> tag;
  std::optional<std::string> search;
};

// /ideas?group=&tag=&search=&from=&limit=
std::string ideas_page_path(const IdeaFilter& filter, const std::optional<std::string>& cursor,
                            std::uint32_t limit);
// /publications?status=&after=&before=&from= (no page size: the server's applies)
std::string publications_page_path(const std::optional<std::string>& status_word,
                                   const std::optional<PublicationWindow>& window,
                                   const std::optional<std::string>& cursor);
// 0 becomes 1, above 100 becomes 100.
std::uint32_t clamp_page_limit(std::uint32_t limit);
// /assets?kind=&purpose=&shipped=&tag=&search=&from=&limit= (limit clamped)
std::string assets_page_path(const AssetFilter& filter, const std::optional<std::string>& cursor,
                             std::uint32_t limit);

Result<plovern_core::ideas::IdeaPage> list_ideas_page(const OrgSession& session, const IdeaFilter& filter,
                                                      const std::optional<std::string>& cursor,
                                                      std::uint32_t limit, std::stop_token stop = {});

Result<plovern_core::publications::PublicationPage> list_publications_page(
    const OrgSession& session, const std::optional<std::string>& status_word,
    const std::optional<PublicationWindow>& window, const std::optional<std::string>& cursor,
    std::stop_token stop = {});

// Copies the session itself; sends nothing without one.
Result<plovern_core::assets::AssetPage> list_assets_page(const std::shared_ptr<CloudClient>& client,
                                                         const AssetFilter& filter,
                                                         const std::optional<std::string>& cursor,
                                                         std::uint32_t limit, std::stop_token stop = {});

// True when the lower-cased text holds every white-space-separated word of
// the lower-cased query (a query without words: true).
bool matches_words(std::string_view text, std::string_view query);

// The label a publication's status shows as a reference's detail
// (partially-published: "Partly published").
std::string_view publication_status_label(plovern_core::publications::Status status);

}  // namespace plovern_lib::cloud

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::cloud::IdeaFilter> = [] {
  using T = plovern_lib::cloud::IdeaFilter;
  return record<T>("plovern_lib::cloud::IdeaFilter", closed, "Which ideas a page keeps.",
                   field("group", &T::group, optional), field("tag", &T::tag, optional),
                   field("search", &T::search, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::cloud::IdeaFilter);
}  // namespace plovern_core::json
