/*
 * Turns UTF-8 into code points and back, and classifies or lower-cases single code points. ASCII
 * is settled by plain comparisons; the rest goes to ICU or to the UTF-8 helpers of unicode.h.
 */
#include "unicode/characters.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "unicode/unicode.h"

namespace plovern_core::unicode {

std::u32string decode(std::string_view text) {
  std::u32string out;
  // Each code point takes at least one byte, so the byte count is room enough.
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      out += static_cast<char32_t>(byte);
      ++at;
      continue;
    }
    const Decoded d = decode_at(text, at);
    out += d.code_point;
    at += d.size;
  }
  return out;
}

std::string encode(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  // A surrogate or a value past U+10FFFF adds nothing, so the result can hold fewer characters
  // than the input.
  for (char32_t c : code_points) append_utf8(out, c);
  return out;
}

bool is_word_char(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(cp);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

void append_lower(std::u32string& out, char32_t c) {
  if (c < 0x80) {
    out += (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return;
  }
  const auto cp = static_cast<UChar32>(c);
  // The range is tested first, so a value beyond Unicode is appended unchanged without asking ICU
  // about it.
  if (c > 0x10FFFF || !u_hasBinaryProperty(cp, UCHAR_CHANGES_WHEN_LOWERCASED)) {
    out += c;
    return;
  }
  // ICU maps UTF-16 here, so the character becomes one or two units, and the result is read back
  // by code point: U+0130 gives "i" and U+0307.
  UChar src[2];
  int32_t len = 0;
  UBool error = false;
  U16_APPEND(src, len, 2, cp, error);
  UChar dest[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = u_strToLower(dest, 8, src, len, "", &status);
  if (U_FAILURE(status) || error) {
    out += c;
    return;
  }
  for (int32_t i = 0; i < n;) {
    UChar32 lc;
    U16_NEXT(dest, i, n, lc);
    out += static_cast<char32_t>(lc);
  }
}

}  // namespace plovern_core::unicode
