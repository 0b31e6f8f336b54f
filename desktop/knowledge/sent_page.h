#pragma once

// The pages the Chrome extension's panel sends with a chat message, as they
// arrive and as the application keeps them, and the helpers that turn a kept
// page's lines and links into the bounded, numbered answers the page tools
// give. Page text and HTML are untrusted: they are only read, cut on
// character boundaries and counted, never interpreted.

#include <concepts>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/describe.h"

namespace re2 {
class RE2;
}

namespace plovern_lib::page {

struct Link {
  std::string text;
  std::string href;
  bool operator==(const Link&) const = default;
};

struct Page {
  std::string url;
  std::string title;
  std::string html;
  std::string text;
  std::vector<Link> links;
  bool operator==(const Page&) const = default;
};

enum class Within { text, links, html };

// A page as the page store keeps it: built once, never changed, shared.
struct KeptPage {
  std::string id;
  std::string url;
  std::string title;
  std::string html;
  std::vector<std::string> lines;
  std::vector<Link> links;
};

// The kept form of a sent page under `id`: its text split at line feeds, each
// piece's white space collapsed and trimmed, empty pieces and immediate
// repeats dropped; links cleaned the same way, those without an address or
// with a "javascript:" one dropped, and each text and address kept once.
KeptPage make_kept_page(Page page, std::string id);

// Every run of Unicode white space as one blank, none at either end.
std::string collapse_white_space(std::string_view text);

// A line cut after 2,000 characters, "…" marking the cut.
std::string clip_page_line(std::string_view line);

// "{number}{mark} {line}": ":" for a position in `matching`, "-" for context;
// none past the last line.
std::optional<std::string> number_page_line(const std::vector<std::string>& lines,
                                            const std::set<std::size_t>& matching, std::size_t at);

// A range of line positions, both ends included.
struct Passage {
  std::size_t first = 0, last = 0;
};

// The lines of the passages in order, "--" between passages.
std::vector<std::string> passage_lines(const std::vector<std::string>& lines,
                                       const std::set<std::size_t>& matching, const std::vector<Passage>& passages);

// "{number}. {text} → {address}" (no blank before the arrow for an empty text).
std::string link_line(const Link& link, std::size_t number);

// The next link from `looked_at` on whose text, or else address, `matches`
// holds, numbered among all links; `looked_at` counts every link looked at.
template <std::predicate<std::string_view> Matches>
std::optional<std::string> next_matching_link(const std::vector<Link>& links, Matches&& matches,
                                              std::size_t& looked_at) {
  while (looked_at < links.size()) {
    const auto& link = links[looked_at++];
    if (matches(link.text) || matches(link.href)) return link_line(link, looked_at);
  }
  return std::nullopt;
}
// The same, where the expression matches.
std::optional<std::string> next_matching_link(const std::vector<Link>& links, const re2::RE2& expression,
                                              std::size_t& looked_at);

// The lines joined by line feeds while the whole stays at most 20,000 bytes
// (the first line always), and how many were taken.
std::pair<std::string, std::size_t> join_page_lines(const std::vector<std::string>& lines);

// The first byte of the character `at` falls in, and the end of the one
// `at` ends inside (both at most `text.size()`).
std::size_t char_start(std::string_view text, std::size_t at);
std::size_t char_end(std::string_view text, std::size_t at);

}  // namespace plovern_lib::page

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::page::Link> = [] {
  using T = plovern_lib::page::Link;
  return record<T>("plovern_lib::page::Link", closed, "",
                   field("text", &T::text, required, "What it shows: \"Dana Whitlock\"; empty for an icon."),
                   field("href", &T::href, required, "\"https://www.linkedin.com/in/dana-whitlock/\""));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::page::Link);
template <>
inline constexpr auto description<plovern_lib::page::Page> = [] {
  using T = plovern_lib::page::Page;
  return record<T>(
      "plovern_lib::page::Page", closed, "A page as the panel sends it (extension/src/page).",
      field("url", &T::url, required, "\"https://www.linkedin.com/in/dana-whitlock/\""),
      field("title", &T::title, required, "\"Dana Whitlock | LinkedIn\""),
      field("html", &T::html, required, "All of it, as rendered: `document.documentElement.outerHTML`."),
      field("text", &T::text, required,
            "What it shows, as Chrome lays it out, one line per block: `document.body.innerText`."),
      field("links", &T::links, required, "Every link on it, its address made absolute by Chrome."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::page::Page);
template <>
inline constexpr auto description<plovern_lib::page::Within> = enumeration<plovern_lib::page::Within>(
    "plovern_lib::page::Within", EnumFlags{.own_name = true, .documented_values = true},
    "What [`grep`] searches.", value(plovern_lib::page::Within::text, "text", "The text, line by line."),
    value(plovern_lib::page::Within::links, "links", "Each link's text and address."),
    value(plovern_lib::page::Within::html, "html",
          "The HTML, all of it, tags, attributes and the data in its scripts included."));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::page::Within);
}  // namespace plovern_core::json
