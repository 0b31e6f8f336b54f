#pragma once

// Reading a fetched web page for a link reference: what the page says of
// itself in its meta elements (title, site, picture, description), and its
// text, kept so that the page can be read again without fetching it.
// Nothing here fails: a page that says nothing gives absent fields.

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/knowledge/pages.h"
#include "json/describe.h"
#include "url/url.h"

namespace plovern_lib::unfurl {

// A link as it goes to the server: its normalised address and what was read
// of its page, and the user's note.
struct NewLink {
  std::string url;
  std::optional<std::string> title;
  std::optional<std::string> site;
  std::optional<std::string> image_url;
  std::optional<std::string> description;
  std::optional<std::string> page;
  std::optional<std::string> note;
  bool operator==(const NewLink&) const = default;
};

// One meta element that names both a key ("property" or "name", ASCII
// lower-cased) and a content (character references decoded).
struct MetaPair {
  std::string key;
  std::string content;
  bool operator==(const MetaPair&) const = default;
};

inline constexpr std::size_t longest_meta_value = 2'048;
inline constexpr std::size_t least_kept_text = 200;
inline constexpr std::size_t longest_kept_text = 500'000;
// How much of a page is parsed at first for its text: enough for the kept
// characters on a page of plain paragraphs, a little of a large page.
inline constexpr std::size_t first_page_read = 2 * longest_kept_text;

// The pairs in the page's order.
std::vector<MetaPair> read_page_meta(std::string_view html);
// White space runs made one space, the ends trimmed; none when that leaves
// nothing or more than 2,048 characters.
std::optional<std::string> clean_meta_value(std::string_view text);
// Trimmed and cut to its first 500,000 characters; none when it holds fewer
// than 200 characters that are not white space.
std::optional<std::string> keep_page_text(std::string_view text);

// A linked page's media type is read as a kept page's is.
using knowledge::page_media_type;

// The host without every leading "www."; none for an address without one.
std::optional<std::string> site_of(const plovern_core::url::Url& address);

// The link read from a fetched page: `media_type` as page_media_type gives
// it (none when the body was not read, as for a sign-in wall), the body as
// it arrived. Once `stop` is requested the page's text is left unread.
NewLink read_page(const plovern_core::url::Url& address, const std::optional<std::string>& media_type,
                  std::string_view body, const std::optional<std::string>& note, std::stop_token stop = {});

}  // namespace plovern_lib::unfurl

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::unfurl::NewLink> = [] {
  using T = plovern_lib::unfurl::NewLink;
  return record<T>("plovern_lib::unfurl::NewLink", closed, "", field("url", &T::url, required),
                   field("title", &T::title, optional), field("site", &T::site, optional),
                   field("imageUrl", &T::image_url, optional),
                   field("description", &T::description, optional), field("page", &T::page, optional),
                   field("note", &T::note, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::unfurl::NewLink);
}  // namespace plovern_core::json
