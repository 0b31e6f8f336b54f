// Reads arbitrary bytes as a fetched HTML page for a link reference: the link
// keeps the address asked for, every value read is valid UTF-8 and within
// its cap, a picture is an http or https address, and a meta content reads
// as the HTML converter reads it even where the converter is skipped. A
// page converted from a leading piece gives the start of its whole
// conversion.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "desktop/knowledge/markdown.h"
#include "desktop/unfurl/unfurl.h"
#include "read_back.h"
#include "unicode/unicode.h"
#include "url/url.h"

namespace {

namespace unicode = plovern_core::unicode;
using plovern_fuzz::fault;

void check_value(const std::optional<std::string>& value, std::size_t cap, const char* what) {
  if (!value) return;
  if (value->empty() || !unicode::is_valid_utf8(*value) || unicode::count_chars(*value) > cap) fault(what, *value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace unfurl = plovern_lib::unfurl;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  static const auto address = *plovern_core::url::parse("https://www.acme.com/jobs/open?x=1");
  const auto link = unfurl::read_page(address, "text/html", body, " note ");
  if (link.url != address.href() || !link.site || link.note != "note") fault("link", link.url);
  check_value(link.title, unfurl::longest_meta_value, "title");
  check_value(link.site, unfurl::longest_meta_value, "site");
  check_value(link.description, unfurl::longest_meta_value, "description");
  check_value(link.image_url, unfurl::longest_meta_value, "picture");
  check_value(link.page, unfurl::longest_kept_text, "page");
  if (link.image_url && !plovern_core::url::parse(*link.image_url)) fault("picture does not parse", *link.image_url);
  // Its Markdown from a leading piece: the whole conversion's start, long
  // enough.
  const std::string html = unicode::to_valid_utf8(body);
  {
    const std::size_t chars = size ? 1 + data[0] % 64 : 1;
    const auto whole = plovern_lib::knowledge::convert_html_to_markdown(html);
    const auto start = plovern_lib::knowledge::convert_html_to_markdown_start(html, chars, 1 + size / 4);
    if (whole && start && *start != *whole &&
        (!whole->starts_with(*start) || unicode::count_chars(*start) < chars))
      fault("a leading piece's Markdown is not the whole page's start", *start);
  }
  // The input as one content value: it reads as the converter reads it,
  // whether or not the converter is skipped for it.
  if (html.find_first_of("\">") == std::string::npos) {
    const auto pairs = unfurl::read_page_meta("<meta name=\"k\" content=\"" + html + "\">");
    if (pairs.size() != 1) fault("one meta element", html);
    if (!unicode::is_valid_utf8(pairs[0].content)) fault("content", pairs[0].content);
    const auto converted = plovern_lib::knowledge::convert_html_to_markdown(html);
    if (converted && unfurl::clean_meta_value(*converted) != unfurl::clean_meta_value(pairs[0].content))
      fault("a content reads otherwise than through the converter", html);
  }
  return 0;
}
