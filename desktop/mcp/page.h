#pragma once

// The records of the five page tools: their arguments and their answers.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/knowledge/sent_page.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib {
class AppState;
}  // namespace plovern_lib

namespace plovern_lib::page {

struct Outline {
  std::string url, title;
  std::uint64_t lines = 0, links = 0, html_length = 0;
  std::string start;
  bool operator==(const Outline&) const = default;
};

struct TextPart {
  std::uint64_t from = 0, to = 0, total = 0;
  std::string text;
  bool operator==(const TextPart&) const = default;
};

struct LinksPart {
  std::uint64_t from = 0, to = 0, total = 0;
  std::string links;
  bool operator==(const LinksPart&) const = default;
};

struct Found {
  std::uint64_t matches = 0, shown = 0;
  std::string found;
  bool operator==(const Found&) const = default;
};

struct HtmlPart {
  std::uint64_t from = 0, to = 0, total = 0;
  std::string html;
  bool operator==(const HtmlPart&) const = default;
};

}  // namespace plovern_lib::page

namespace plovern_lib::mcp {

struct PageArgs {
  std::string page_id;
  bool operator==(const PageArgs&) const = default;
};

struct PagePartArgs {
  std::string page_id;
  std::optional<std::uint64_t> from, limit;
  bool operator==(const PagePartArgs&) const = default;
};

struct GrepPageArgs {
  std::string page_id;
  std::string pattern;
  std::optional<page::Within> within;
  std::optional<bool> case_sensitive;
  std::optional<std::uint64_t> context, limit;
  bool operator==(const GrepPageArgs&) const = default;
};

struct PageHtmlArgs {
  std::string page_id;
  std::uint64_t from = 0;
  std::optional<std::uint64_t> length;
  bool operator==(const PageHtmlArgs&) const = default;
};

// How long one grep_page call may search, and how much one engine call of it
// may be given: an engine call cannot be stopped midway, so the stop and the
// deadline are heard between calls.
struct SearchLimits {
  std::chrono::steady_clock::duration budget = std::chrono::seconds(5);
  // What one engine call should take at most, at the pace the calls before it
  // showed.
  std::chrono::steady_clock::duration step = std::chrono::milliseconds(500);
  // The most text one engine call is given: the pace can change within a
  // page (plain text, then text that turns the engine to its slow path).
  std::size_t window = 64 * 1024;
  // The most text the first engine call is given, before any pace is known;
  // each later one is given at most twice what the one before it read.
  std::size_t first = 4 * 1024;
  // How long the engine's slow path may take per byte for each instruction
  // of the pattern's program: text no call has timed yet is given to one
  // call only as much as would take a step even at that pace, since a stretch
  // further on can be far slower than the text before it.
  std::chrono::nanoseconds slowest = std::chrono::nanoseconds(20);
  // The most one engine call may be expected to take when the search cannot
  // go on without it (a window that must hold a whole match): a cancel waits
  // for it. A search whose next such call would take longer, or pass the
  // budget, ends there.
  std::chrono::steady_clock::duration longest_call = std::chrono::milliseconds(900);
  // Told of each engine call before it runs: the text, and where in it the
  // call starts and ends. Tests watch the windows through it.
  std::function<void(std::string_view text, std::size_t from, std::size_t to)> watch = {};
};

// The most bytes a match of `pattern` can span, counting each character as
// four; none when a repeat has no upper bound.
std::optional<std::size_t> longest_match(std::string_view pattern);

Result<page::Found> grep_page(AppState& state, const GrepPageArgs& args, std::stop_token stop,
                              const SearchLimits& limits);

namespace texts {
inline constexpr std::string_view page_id = "The page's id, from the message it came with.";
}  // namespace texts

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
// clang-format off
template <>
inline constexpr auto description<plovern_lib::page::Outline> = [] {
  using T = plovern_lib::page::Outline;
  return record<T>("plovern_lib::page::Outline", closed, "What a page is, at a glance, to decide how to read it.",
      field("url", &T::url, required),
      field("title", &T::title, required),
      field("lines", &T::lines, required, usize, "How many lines of text it has (read_page_text)."),
      field("links", &T::links, required, usize, "How many links it has (list_page_links)."),
      field("htmlLength", &T::html_length, required, usize, "How long its HTML is, in bytes (read_page_html)."),
      field("start", &T::start, required, R"(Its first lines, numbered: "1: Dana Whitlock\n2: Founder at Acme".)"));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::page::Outline);
template <>
inline constexpr auto description<plovern_lib::page::TextPart> = [] {
  using T = plovern_lib::page::TextPart;
  return record<T>("plovern_lib::page::TextPart", closed, "Some lines of a page's text.",
      field("from", &T::from, required, usize, "The first line shown and the last, counted from 1; read on from `to + 1`."),
      field("to", &T::to, required, usize),
      field("total", &T::total, required, usize, "How many lines the text has."),
      field("text", &T::text, required, R"(The lines, numbered: "41: Experience\n42: Founder · Acme".)"));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::page::TextPart);
template <>
inline constexpr auto description<plovern_lib::page::LinksPart> = [] {
  using T = plovern_lib::page::LinksPart;
  return record<T>("plovern_lib::page::LinksPart", closed, "Some links of a page.",
      field("from", &T::from, required, usize, "The first link shown and the last, counted from 1; read on from `to + 1`."),
      field("to", &T::to, required, usize),
      field("total", &T::total, required, usize, "How many links the page has."),
      field("links", &T::links, required, "The links, numbered, each its text and its address: \"3. Dana Whitlock → https://www.linkedin.com/in/dana-…\"."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::page::LinksPart);
template <>
inline constexpr auto description<plovern_lib::page::Found> = [] {
  using T = plovern_lib::page::Found;
  return record<T>("plovern_lib::page::Found", closed, "What a search found.",
      field("matches", &T::matches, required, usize, "How many matches the page has: lines of text, links, or places in its HTML."),
      field("shown", &T::shown, required, usize, "How many of them are shown: the first, up to the limit, fewer when they would pass the\nanswer's size. In HTML, a match inside the one before's context shows in it."),
      field("found", &T::found, required, "Text: the lines, numbered, a match's \"12: …\", its context's \"11- …\", \"--\" between\npassages. Links: as list_page_links shows them. HTML: each passage after its position,\nfor read_page_html, its spaces collapsed: \"@48120: <a href=\\\"…\\\">Dana Whitlock</a>\"."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::page::Found);
template <>
inline constexpr auto description<plovern_lib::page::HtmlPart> = [] {
  using T = plovern_lib::page::HtmlPart;
  return record<T>("plovern_lib::page::HtmlPart", closed, "Part of a page's HTML.",
      field("from", &T::from, required, usize, "Where it starts and ends, in bytes; read on from `to`."),
      field("to", &T::to, required, usize),
      field("total", &T::total, required, usize, "How long the whole HTML is."),
      field("html", &T::html, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::page::HtmlPart);
template <>
inline constexpr auto description<plovern_lib::mcp::PageArgs> = [] {
  using T = plovern_lib::mcp::PageArgs;
  return record<T>("plovern_lib::mcp::PageArgs", closed, "",
      field("pageId", &T::page_id, required, plovern_lib::mcp::texts::page_id));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::PageArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::PagePartArgs> = [] {
  using T = plovern_lib::mcp::PagePartArgs;
  return record<T>("plovern_lib::mcp::PagePartArgs", closed, "",
      field("pageId", &T::page_id, required, plovern_lib::mcp::texts::page_id),
      field("from", &T::from, optional, usize, "The first one to show, counted from 1; 1 when left out. Read on from the last answer's\n`to + 1`."),
      field("limit", &T::limit, optional, usize, "How many to show: lines of text at most 500, 150 when left out; links at most 500, 100\nwhen left out. Fewer come when they would make the answer too long."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::PagePartArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::GrepPageArgs> = [] {
  using T = plovern_lib::mcp::GrepPageArgs;
  return record<T>("plovern_lib::mcp::GrepPageArgs", closed, "",
      field("pageId", &T::page_id, required, plovern_lib::mcp::texts::page_id),
      field("pattern", &T::pattern, required, "A regular expression in RE2's syntax, much like JavaScript's without lookaround:\n\"founder|ceo\", \"linkedin\\\\.com/in/[^\\\"?/]+\"."),
      field("within", &T::within, optional, "What to search: \"text\" (what the page shows, line by line), \"links\" (each link's text\nand address) or \"html\" (all of it, attributes and the data in its scripts included).\n\"text\" when left out."),
      field("caseSensitive", &T::case_sensitive, optional, "Whether \"Acme\" misses \"ACME\"; false when left out."),
      field("context", &T::context, optional, usize, "Around each match: in text, lines before and after, at most 10, 2 when left out; in\nHTML, bytes, at most 1,000, 150 when left out."),
      field("limit", &T::limit, optional, usize, "How many matches to show, at most 100; 20 when left out."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::GrepPageArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::PageHtmlArgs> = [] {
  using T = plovern_lib::mcp::PageHtmlArgs;
  return record<T>("plovern_lib::mcp::PageHtmlArgs", closed, "",
      field("pageId", &T::page_id, required, plovern_lib::mcp::texts::page_id),
      field("from", &T::from, required, usize, "Where to start, in bytes: a position grep_page gave (\"@48120\"), or the last answer's\n`to`; 0 for the start."),
      field("length", &T::length, optional, usize, "How many bytes to show, at most 20,000; 4,000 when left out."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::PageHtmlArgs);
// clang-format on
}  // namespace plovern_core::json
