// Reads a page as the extension's panel sends it from arbitrary text and, when
// it reads, keeps it and walks its lines, links and HTML the way the page
// tools do. The first byte picks the reader, and for a page also the search
// expression's source and the context around its matches.

#include <re2/re2.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/knowledge/sent_page.h"
#include "desktop/mcp/page.h"
#include "fuzz/read_back.h"
#include "json/record.h"
#include "unicode/unicode.h"

namespace {

using namespace plovern_lib;
namespace unicode = plovern_core::unicode;

void walk(const page::Page& sent, unsigned pick) {
  const auto kept = page::make_kept_page(sent, "id");
  for (const auto& line : kept.lines)
    if (line.empty() || unicode::trim(line).size() != line.size()) std::abort();
  std::set<std::size_t> matching;
  std::vector<page::Passage> passages;
  for (std::size_t at = 0; at < kept.lines.size(); at += 3) {
    matching.insert(at);
    passages.push_back({at, at + pick % 4});
  }
  const auto lines = page::passage_lines(kept.lines, matching, passages);
  const auto [joined, taken] = page::join_page_lines(lines);
  if (taken > lines.size() || (taken > 1 && joined.size() > 20000)) std::abort();
  for (const auto& line : kept.lines)
    if (unicode::count_chars(page::clip_page_line(line)) > 2001) std::abort();
  // The expression comes from the page's title, as an agent's pattern would.
  RE2::Options options;
  options.set_log_errors(false);
  const RE2 expression(sent.title, options);
  if (expression.ok()) {
    std::size_t looked_at = 0;
    while (page::next_matching_link(kept.links, expression, looked_at))
      if (looked_at > kept.links.size()) std::abort();
  }
  // Every cut of the HTML lands on a character's first byte.
  const std::string_view html = kept.html;
  const bool valid = unicode::is_valid_utf8(html);
  for (std::size_t at = 0; at <= html.size() + 1; at += 1 + pick % 7) {
    const auto start = page::char_start(html, at), end = page::char_end(html, at);
    if (start > html.size() || end > html.size() || (at <= html.size() && (start > at || end < at))) std::abort();
    if (valid && !unicode::is_valid_utf8(html.substr(0, start))) std::abort();
    if (valid && !unicode::is_valid_utf8(html.substr(0, end))) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      if (auto read = plovern_core::json::from_text<page::Page>(text)) walk(*read, data[0] / 4);
      break;
    case 1: plovern_fuzz::check_read_back<page::Page>(text); break;
    case 2: plovern_fuzz::check_read_back<mcp::GrepPageArgs>(text); break;
    default: plovern_fuzz::check_read_back<mcp::PagePartArgs>(text); break;
  }
  return 0;
}
