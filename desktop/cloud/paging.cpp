#include "desktop/cloud/paging.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace plovern_lib::cloud {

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
  std::optional<std::string> after, before;
  if (window) {
    after = std::to_string(window->after);
    before = std::to_string(window->before);
  }
  return build_query_string(
      "/publications", {{"status", status_word}, {"after", after}, {"before", before}, {"from", cursor}});
}

std::uint32_t clamp_page_limit(std::uint32_t limit) {
  return limit == 0 ? 1 : limit > 100 ? 100 : limit;
}

std::string assets_page_path(const AssetFilter& filter, const std::optional<std::string>& cursor,
                             std::uint32_t limit) {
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

bool white_space(UChar32 c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

icu::UnicodeString lower(std::string_view text) {
  icu::UnicodeString s =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  s.toLower(icu::Locale::getRoot());
  return s;
}

}  // namespace

bool holds_every_word(std::string_view text, std::string_view query) {
  const icu::UnicodeString haystack = lower(text);
  const icu::UnicodeString q = lower(query);
  int32_t i = 0;
  while (i < q.length()) {
    while (i < q.length() && white_space(q.char32At(i))) i = q.moveIndex32(i, 1);
    const int32_t start = i;
    while (i < q.length() && !white_space(q.char32At(i))) i = q.moveIndex32(i, 1);
    if (i > start && haystack.indexOf(q.tempSubString(start, i - start)) < 0) return false;
  }
  return true;
}

std::string_view publication_status_label(std::string_view status_word) {
  if (status_word == "draft") return "Draft";
  if (status_word == "scheduled") return "Scheduled";
  if (status_word == "pending" || status_word == "processing") return "Going out";
  if (status_word == "published") return "Published";
  if (status_word == "partially-published") return "Partly published";
  if (status_word == "failed") return "Failed";
  return {};
}

}  // namespace plovern_lib::cloud
