/*
 * Builds the query paths for the paged collections and fetches one page per call, leaving the
 * cursor for the next page to the caller. The ideas and publications readers take a session they
 * are given; the assets reader first gets one from the client. Apart from the requests, it matches
 * text against search words and names publication states, both without any shared state.
 */
#include "desktop/cloud/paging.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::cloud::IdeaFilter);
}  // namespace plovern_core::json

namespace plovern_lib::cloud {

// An unset filter or cursor is left out, but a set and empty one is sent: a search of "" gives
// "/ideas?search=&limit=1" for a limit of 1. The limit goes out as given, without the clamping
// that assets get.
std::string ideas_page_path(const IdeaFilter& filter, const std::optional<std::string>& cursor,
                            std::uint32_t limit) {
  return build_query_string("/ideas", {{"group", filter.group},
                                       {"tag", filter.tag},
                                       {"search", filter.search},
                                       {"from", cursor},
                                       {"limit", std::to_string(limit)}});
}

std::string publications_page_path(const std::optional<std::string>& status_word,
                                   const std::optional<PublicationWindow>& window,
                                   const std::optional<std::string>& cursor) {
  // Both bounds are filled from the one window or both stay unset, so a request cannot carry just
  // one of them.
  std::optional<std::string> after, before;
  if (window) {
    after = std::to_string(window->after);
    before = std::to_string(window->before);
  }
  return build_query_string(
      "/publications", {{"status", status_word}, {"after", after}, {"before", before}, {"from", cursor}});
}

// Zero needs its own branch because the type is unsigned and the upper check would let it through.
std::uint32_t clamp_page_limit(std::uint32_t limit) {
  return limit == 0 ? 1 : limit > 100 ? 100 : limit;
}

std::string assets_page_path(const AssetFilter& filter, const std::optional<std::string>& cursor,
                             std::uint32_t limit) {
  // Keeps three cases apart: unset sends nothing, while true and false are both sent. Testing the
  // value instead of the optional would lose "shipped=false".
  std::optional<std::string> shipped;
  if (filter.shipped) shipped = *filter.shipped ? "true" : "false";
  return build_query_string("/assets", {{"kind", filter.kind},
                                        {"purpose", filter.purpose},
                                        {"shipped", shipped},
                                        {"tag", filter.tag},
                                        {"search", filter.search},
                                        {"from", cursor},
                                        {"limit", std::to_string(clamp_page_limit(limit))}});
}

namespace {

// Covers the Unicode white-space characters, among them the no-break space (0xA0) and the
// ideographic space (0x3000). The zero-width space (0x200B) is not one of them and stays part of a
// word.
bool white_space(UChar32 c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

icu::UnicodeString lower(std::string_view text) {
  icu::UnicodeString s =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale keeps the result the same on every machine; under Turkish rules "I" would
  // become a dotless i and stop matching "i".
  s.toLower(icu::Locale::getRoot());
  return s;
}

}  // namespace

// Words are looked for as substrings, in any order, so "team" also matches inside "steam". For
// "Hiring is a team sport." and "  TEAM hiring  ", "team" is found at 12 and "hiring" at 0, giving
// true; "teams" is not found and ends the search with false.
bool matches_words(std::string_view text, std::string_view query) {
  const icu::UnicodeString haystack = lower(text);
  const icu::UnicodeString q = lower(query);
  int32_t i = 0;
  while (i < q.length()) {
    while (i < q.length() && white_space(q.char32At(i))) i = q.moveIndex32(i, 1);
    // Positions count UTF-16 units, while the steps move by whole code points, so a surrogate pair
    // is not split.
    const int32_t start = i;
    while (i < q.length() && !white_space(q.char32At(i))) i = q.moveIndex32(i, 1);
    // Trailing white space leaves i equal to start, and that empty word is skipped. The temporary
    // substring borrows q's buffer, which is unchanged for as long as it is used.
    if (i > start && haystack.indexOf(q.tempSubString(start, i - start)) < 0) return false;
  }
  return true;
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view publication_status_label(plovern_core::publications::Status status) {
  using plovern_core::publications::Status;
  switch (status) {
    case Status::draft: return "Draft";
    case Status::scheduled: return "Scheduled";
    case Status::pending:
    case Status::processing: return "Going out";
    case Status::published: return "Published";
    case Status::partially_published: return "Partly published";
    case Status::failed: return "Failed";
  }
  // Reached only for a value outside the listed states, which gets an empty label. With no default
  // in the switch, compilers can warn when a new state is not handled.
  return {};
}

Result<plovern_core::ideas::IdeaPage> list_ideas_page(const OrgSession& session, const IdeaFilter& filter,
                                                      const std::optional<std::string>& cursor,
                                                      std::uint32_t limit, std::stop_token stop) {
  return get_org_json<plovern_core::ideas::IdeaPage>(session, ideas_page_path(filter, cursor, limit), stop);
}

Result<plovern_core::publications::PublicationPage> list_publications_page(
    const OrgSession& session, const std::optional<std::string>& status_word,
    const std::optional<PublicationWindow>& window, const std::optional<std::string>& cursor,
    std::stop_token stop) {
  return get_org_json<plovern_core::publications::PublicationPage>(
      session, publications_page_path(status_word, window, cursor), stop);
}

Result<plovern_core::assets::AssetPage> list_assets_page(const std::shared_ptr<CloudClient>& client,
                                                         const AssetFilter& filter,
                                                         const std::optional<std::string>& cursor,
                                                         std::uint32_t limit, std::stop_token stop) {
  auto session = require_org_session(client);
  // Without a session its error goes back unchanged, before any path is built or request made.
  if (!session) return std::unexpected(std::move(session.error()));
  return get_org_json<plovern_core::assets::AssetPage>(*session,
                                                       assets_page_path(filter, cursor, limit), stop);
}

}  // namespace plovern_lib::cloud
