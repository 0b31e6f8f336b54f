/*
 * Scans the text once, cutting a piece at each separator and moving the start of the next piece
 * past it. The views borrow the caller's text, which must outlive them.
 */
#include "desktop/leads/paste.h"

#include "unicode/unicode.h"

namespace plovern_lib::search {

std::vector<std::string_view> split_pasted_profiles(std::string_view text) {
  std::vector<std::string_view> entries;
  std::size_t start = 0;
  std::size_t at = 0;
  auto cut = [&](std::size_t end) {
    // Adjacent separators leave end equal to start, so "a,,b" gives two pieces.
    if (end > start) entries.push_back(text.substr(start, end - start));
  };
  while (at < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    // ASCII, the common case, needs no decoding.
    if (byte < 0x80) {
      if (byte == ',' || plovern_core::unicode::is_white_space(byte)) {
        cut(at);
        start = at + 1;
      }
      ++at;
      continue;
    }
    const auto decoded = plovern_core::unicode::decode_at(text, at);
    if (!decoded.ill_formed && plovern_core::unicode::is_white_space(decoded.code_point)) {
      cut(at);
      start = at + decoded.size;
    }
    at += decoded.size;
  }
  // The last piece has no separator after it.
  cut(text.size());
  return entries;
}

}  // namespace plovern_lib::search
