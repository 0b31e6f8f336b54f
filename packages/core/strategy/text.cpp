/*
 * Turns UTF-8 into code points and back, and on that basis trims, counts, classifies and
 * lower-cases text. Decoding, trimming and counting all walk the bytes with `decode_one`, which
 * reports an ill-formed sequence as 0 bytes used; each caller decides what follows. Lower-casing
 * goes by way of UTF-16, the form ICU's `u_strToLower` takes. No function keeps state between
 * calls.
 */
#include "strategy/text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace plovern_core::strategy::text {
namespace {

// Decodes one well-formed sequence at `at`, or returns 0 bytes used.
std::size_t decode_one(std::string_view s, std::size_t at, char32_t& out) {
  // Through `unsigned char`, as a plain `char` may be signed and a byte from 0x80 up would then
  // compare as negative. The caller must pass an `at` inside the text: the lead byte is read
  // unchecked.
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
  const unsigned char lead = b(0);
  if (lead < 0x80) {
    out = lead;
    return 1;
  }
  std::size_t len;
  char32_t cp;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII, and bytes
  // above 0xF4 would pass U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  if (at + len > s.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    // Six bits from each following byte: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  // Indexed by length. E0 80 80 has the right shape but gives 0, below the 0x800 that three bytes
  // start at, so it is refused as overlong.
  static constexpr char32_t min_for[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < min_for[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  out = cp;
  return len;
}

}  // namespace

std::vector<char32_t> decode(std::string_view utf8) {
  std::vector<char32_t> out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t c;
    const std::size_t used = decode_one(utf8, at, c);
    out.push_back(used ? c : U'\uFFFD');
    // One byte on after a failure, so the loop ends and the next byte gets its own try: a text cut
    // off after E2 82 gives two U+FFFD.
    at += used ? used : 1;
  }
  return out;
}

// Takes a Unicode scalar value; surrogates and values above U+10FFFF are not checked for.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string encode(const char32_t* begin, const char32_t* end) {
  std::string out;
  for (const char32_t* p = begin; p != end; ++p) append_utf8(out, *p);
  return out;
}

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

bool is_word_char(char32_t c) {
  if (c < 0x80)
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(cp);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The result is a view into the caller's bytes and lasts no longer than they do.
std::string_view trim(std::string_view utf8) {
  std::size_t start = 0;
  while (start < utf8.size()) {
    char32_t c;
    const std::size_t used = decode_one(utf8, start, c);
    // An ill-formed byte isn't white space, so trimming stops there and keeps it.
    if (!used || !is_white_space(c)) break;
    start += used;
  }
  std::size_t end = utf8.size();
  while (end > start) {
    // Step back to the start of the last sequence.
    std::size_t at = end - 1;
    while (at > start && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80 && end - at < 4) --at;
    char32_t c;
    const std::size_t used = decode_one(utf8, at, c);
    // The sequence must fill all the bytes stepped over. In a space followed by a stray 0x80, the
    // space decodes as 1 byte of 2, so both stay.
    if (used != end - at || !is_white_space(c)) break;
    end = at;
  }
  return utf8.substr(start, end - start);
}

std::size_t count_chars(std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < utf8.size(); ++n) {
    char32_t c;
    const std::size_t used = decode_one(utf8, at, c);
    at += used ? used : 1;
  }
  return n;
}

// With no neighbours to look at, Σ gives σ here even where `to_lower` gives the final ς.
void append_lower(std::u32string& out, char32_t c) {
  if (c < 0x80) {
    out += (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return;
  }
  const auto cp = static_cast<UChar32>(c);
  if (!u_hasBinaryProperty(cp, UCHAR_CHANGES_WHEN_LOWERCASED)) {
    out += c;
    return;
  }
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

std::string to_lower(std::string_view utf8) {
  // To UTF-16 for ICU, which also applies the context rules (final sigma).
  std::u16string wide;
  for (char32_t c : decode(utf8)) {
    if (c < 0x10000) {
      wide += static_cast<char16_t>(c);
    } else {
      // U+1F600 gives 0xD7C0 + 0x7D = 0xD83D, then 0xDE00; 0xD7C0 already has the 0x10000 taken
      // off.
      wide += static_cast<char16_t>(0xD7C0 + (c >> 10));
      wide += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
  }
  std::u16string lowered(wide.size() * 3 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = u_strToLower(reinterpret_cast<UChar*>(lowered.data()), static_cast<int32_t>(lowered.size()),
                                 reinterpret_cast<const UChar*>(wide.data()), static_cast<int32_t>(wide.size()), "",
                                 &status);
  // On failure the bytes come back as they were; on success ill-formed ones have become U+FFFD.
  if (U_FAILURE(status)) return std::string(utf8);
  std::string out;
  const auto* p = reinterpret_cast<const UChar*>(lowered.data());
  for (int32_t i = 0; i < n;) {
    UChar32 c;
    U16_NEXT(p, i, n, c);
    append_utf8(out, static_cast<char32_t>(c));
  }
  return out;
}

}  // namespace plovern_core::strategy::text
