#pragma once

// A bound on what a page can make the HTML parser build. The parser has no
// limit of its own, and its tree building grows faster than the page for
// deep nesting, unclosed formatting elements and tables inside tables. A
// cheap scan over the bytes follows the tags as the parser will, roughly
// (the elements left open, the formatting elements it re-opens, the
// attributes of a tag), and finds the first tag past a cap. From there on the
// page is given to the parser as its text alone: the page's start keeps its
// structure, and every word of the rest is still read, only flattened.
//
// Where the scan's model is unsure it counts more than the parser builds,
// never less, so a page the scan passes stays within the caps.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plovern_lib::knowledge {

struct HtmlCaps {
  std::size_t depth;       // elements open at once
  std::size_t elements;    // elements built, those re-opened included
  std::size_t attributes;  // attributes of one tag
};

// Well past what real pages use (the deepest nest far under 100 levels, a
// 10 MB page under a million elements), and within what the parser builds
// in a second or so and a few hundred megabytes.
inline constexpr HtmlCaps page_caps{.depth = 256, .elements = 1'000'000, .attributes = 256};

// Where the page passes a cap: the offset of the tag (or of the text that
// re-opens formatting elements) that would go past it; none within the caps.
std::optional<std::size_t> first_past_caps(std::string_view html, const HtmlCaps& caps);

// The page as it is up to `from`, and from there on its text only: every
// tag, comment and declaration taken out (a tag that parts words leaves a
// blank), the contents of scripts and styles dropped, character references
// kept for the parser to read.
std::string flattened_from(std::string_view html, std::size_t from);

// The page within the caps: none when it already is, else flattened from
// where it passes them.
std::optional<std::string> bounded_html(std::string_view html, const HtmlCaps& caps = page_caps);

}  // namespace plovern_lib::knowledge
