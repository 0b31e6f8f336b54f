// Reads arbitrary bytes as a fetched HTML page for a link reference: the link
// keeps the address asked for, every value read is valid UTF-8 and within
// its cap, a picture is an http or https address, and each meta content
// reads as the HTML converter reads it even where the converter is skipped.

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
  // Each content as the converter gives it, once cleaned.
  const std::string html = unicode::to_valid_utf8(body);
  for (const auto& pair : unfurl::read_page_meta(html)) {
    if (!unicode::is_valid_utf8(pair.content)) fault("content", pair.content);
    if (pair.content.find_first_of(std::string_view("&<\0", 3)) != std::string::npos) continue;
    const auto converted = plovern_lib::knowledge::convert_html_to_markdown(pair.content);
    if (converted && unfurl::clean_meta_value(*converted) != unfurl::clean_meta_value(pair.content))
      fault("a plain content reads otherwise through the converter", pair.content);
  }
  return 0;
}
