#pragma once

// HTML to Markdown, on gumbo's tree: headings, paragraphs, lists, quotes,
// code, links, pictures, emphasis and tables; the page furniture (head,
// script, style, noscript, svg, iframe, nav, footer, form, button) dropped
// with all it holds. White space runs become one blank, as a browser shows
// them; the result is trimmed.

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/result.h"

namespace plovern_lib::knowledge {

// The Markdown, or the converter's failure. The page is read within a bound
// on its nesting, its elements, the parser's memory and time (past a cap its
// rest is read as text only, see html_bound.h), and the read ends when
// `stop` is requested.
Result<std::string> convert_html_to_markdown(std::string_view html, std::stop_token stop = {});
// The same with the parser's memory budget given: a page whose tree does not
// fit is read as its text alone, and one whose text does not fit either
// fails.
Result<std::string> convert_html_to_markdown_within(std::string_view html, std::size_t parse_bytes,
                                                    std::stop_token stop = {});

// The start of the page's Markdown, from as little of the page as it takes:
// either the whole of convert_html_to_markdown's answer, or a leading part of
// it holding at least `chars` characters. Only a part of the page that the
// rest of it can no longer change is written; the first try reads about
// `first_read` bytes, and a page that gives too little is converted whole.
Result<std::string> convert_html_to_markdown_start(std::string_view html, std::size_t chars,
                                                   std::size_t first_read, std::stop_token stop = {});

// The page's title (the text of its first title element, converted and its
// white space runs made single blanks), or none.
std::optional<std::string> read_html_title(std::string_view html);

}  // namespace plovern_lib::knowledge
