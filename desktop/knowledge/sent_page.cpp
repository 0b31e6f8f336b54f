/*
 * Cleans a page into the lines and links that are kept, then formats parts of them as numbered,
 * size-limited answers. make_kept_page runs first and passes each line and link text through
 * collapse_white_space; the formatting helpers work on its vectors by zero-based position and
 * print numbers from one. Nothing here holds state between calls: a caller resumes a link search
 * with its own `looked_at`, and learns from join_page_lines how many lines fitted.
 */
#include "desktop/knowledge/sent_page.h"

#include <re2/re2.h>

#include <fmt/format.h>

#include "json/record.h"
#include "unicode/unicode.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::page::Link);
PLOVERN_JSON_CODEC(plovern_lib::page::Page);
PLOVERN_JSON_CODEC(plovern_lib::page::Within);
}  // namespace plovern_core::json

namespace plovern_lib::page {

namespace unicode = plovern_core::unicode;

namespace {
// Counted in characters, while answer_bytes counts bytes.
constexpr std::size_t line_chars = 2000;
constexpr std::size_t answer_bytes = 20000;
}  // namespace

std::string collapse_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // A blank is only noted here and written once a further character follows, which keeps the end
  // free of one: " a \n b " gives "a b". Ill-formed bytes are copied unchanged.
  bool blank = false;
  for (std::size_t at = 0; at < text.size();) {
    const auto c = unicode::decode_at(text, at);
    if (!c.ill_formed && unicode::is_white_space(c.code_point)) {
      blank = !out.empty();
    } else {
      if (blank) out += ' ';
      blank = false;
      out.append(text.substr(at, c.size));
    }
    at += c.size;
  }
  return out;
}

// The page is taken by value so that its address, title and HTML can be moved out; its text and
// links are only read.
KeptPage make_kept_page(Page page, std::string id) {
  KeptPage kept{std::move(id), std::move(page.url), std::move(page.title), std::move(page.html), {}, {}};
  std::string_view text = page.text;
  while (true) {
    const auto end = text.find('\n');
    auto line = collapse_white_space(text.substr(0, end));
    // Empty pieces are skipped before the comparison, so "b", an empty line and "b" leave a single
    // "b". A repeat after a different line stays.
    if (!line.empty() && (kept.lines.empty() || kept.lines.back() != line)) kept.lines.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  std::set<std::pair<std::string, std::string>> seen;
  for (const auto& link : page.links) {
    Link clean{collapse_white_space(link.text), std::string(unicode::trim(link.href))};
    if (clean.href.empty() || clean.href.starts_with("javascript:")) continue;
    if (seen.emplace(clean.text, clean.href).second) kept.links.push_back(std::move(clean));
  }
  return kept;
}

std::string clip_page_line(std::string_view line) {
  const auto head = unicode::first_chars(line, line_chars);
  // Equal byte sizes mean that nothing was cut, so a line of exactly line_chars characters gets no
  // mark.
  if (head.size() == line.size()) return std::string(line);
  return std::string(head) + "\u2026";
}

std::optional<std::string> number_page_line(const std::vector<std::string>& lines,
                                            const std::set<std::size_t>& matching, std::size_t at) {
  if (at >= lines.size()) return std::nullopt;
  return fmt::format("{}{} {}", at + 1, matching.contains(at) ? ':' : '-', clip_page_line(lines[at]));
}

std::vector<std::string> passage_lines(const std::vector<std::string>& lines,
                                       const std::set<std::size_t>& matching, const std::vector<Passage>& passages) {
  std::vector<std::string> out;
  for (std::size_t p = 0; p < passages.size(); ++p) {
    if (p > 0) out.emplace_back("--");
    // Both ends are included. Positions past the last line give nothing, yet the "--" before such
    // a passage is still written.
    for (auto at = passages[p].first; at <= passages[p].last; ++at)
      if (auto line = number_page_line(lines, matching, at)) out.push_back(std::move(*line));
  }
  return out;
}

std::string link_line(const Link& link, std::size_t number) {
  const auto text = clip_page_line(link.text);
  return fmt::format("{}. {}{}\u2192 {}", number, text, text.empty() ? "" : " ", link.href);
}

std::optional<std::string> next_matching_link(const std::vector<Link>& links, const re2::RE2& expression,
                                              std::size_t& looked_at) {
  // PartialMatch finds the expression anywhere in the text. The template moves `looked_at` past
  // the link it returns, so the next call goes on behind it.
  return next_matching_link(
      links, [&](std::string_view text) { return RE2::PartialMatch(text, expression); }, looked_at);
}

std::pair<std::string, std::size_t> join_page_lines(const std::vector<std::string>& lines) {
  if (lines.empty()) return {"", 0};
  std::string out = lines.front();
  std::size_t taken = 1;
  for (; taken < lines.size(); ++taken) {
    // The 1 is the line feed: two lines of 9,000 bytes make 18,001, and a third would make 27,002,
    // so two are taken.
    if (out.size() + 1 + lines[taken].size() > answer_bytes) break;
    out += '\n';
    out += lines[taken];
  }
  return {std::move(out), taken};
}

namespace {
bool continues(unsigned char byte) {
  // UTF-8 continuation bytes have 10 as their top two bits.
  return (byte & 0xC0) == 0x80;
}
}  // namespace

std::size_t char_start(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  // At most three bytes back: past that the bytes are no one character.
  for (int back = 0; back < 3 && at > 0 && continues(static_cast<unsigned char>(text[at])); ++back) --at;
  return at;
}

std::size_t char_end(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  // Position 2 in "a€b" moves on to 4, while position 1 stays, being already a boundary.
  for (int ahead = 0; ahead < 3 && at < text.size() && continues(static_cast<unsigned char>(text[at])); ++ahead)
    ++at;
  return at;
}

}  // namespace plovern_lib::page
