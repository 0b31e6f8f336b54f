// Converts arbitrary bytes, made valid UTF-8 as a fetched page is, from HTML
// to Markdown and reads their title: the Markdown is valid UTF-8 and trimmed,
// and a title is never empty nor holds a line break.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/knowledge/markdown.h"
#include "unicode/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace unicode = plovern_core::unicode;
  const auto html = unicode::to_valid_utf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto markdown = plovern_lib::knowledge::convert_html_to_markdown(html);
  if (markdown && (!unicode::is_valid_utf8(*markdown) || unicode::trim(*markdown).size() != markdown->size()))
    std::abort();
  const auto title = plovern_lib::knowledge::read_html_title(html);
  if (title && (title->empty() || title->find('\n') != std::string::npos)) std::abort();
  return 0;
}
