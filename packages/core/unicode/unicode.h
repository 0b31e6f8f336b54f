#pragma once

// Text as Unicode characters rather than bytes: counting, trimming and
// lower-casing UTF-8 the way people read it. Every function accepts any bytes;
// an ill-formed sequence counts as one character (U+FFFD) and is never white
// space, so outside input cannot make these fail.

#include <cstddef>
#include <string>
#include <string_view>

namespace plovern_core::unicode {

inline constexpr char32_t replacement_character = U'\uFFFD';

// One character read from UTF-8: its code point (U+FFFD for an ill-formed
// sequence) and how many bytes it took (at least 1).
struct Decoded {
  char32_t code_point;
  std::size_t size;
  bool ill_formed;
};

// The character that starts at byte `at` (`at` < text.size()).
Decoded decode_at(std::string_view text, std::size_t at);
// The character that ends just before byte `end` (0 < `end` <= text.size()).
Decoded decode_before(std::string_view text, std::size_t end);

// The UTF-8 bytes of one code point (nothing for a surrogate or a value past
// U+10FFFF).
void append_utf8(std::string& out, char32_t code_point);

bool is_valid_utf8(std::string_view text);

// The text with each ill-formed sequence replaced by U+FFFD: the one lossy
// reading of bytes from the system (file names, error texts, process output).
std::string to_valid_utf8(std::string_view bytes);

// Unicode's White_Space property: tab, line feed, vertical tab, form feed,
// carriage return, space, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000.
bool is_white_space(char32_t code_point);

// Without the White_Space characters at either end (or one of them).
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// The number of characters (code points), never bytes.
std::size_t count_chars(std::string_view text);

// The first `count` characters of the text (all of it when it has fewer).
std::string_view first_chars(std::string_view text, std::size_t count);

// The full lower-case mapping, the same in every language: one character may
// become several ("İ" gives "i̇"), and a final capital sigma becomes "ς".
// Ill-formed sequences are kept as they are.
std::string to_lower(std::string_view text);

// Only "A" to "Z" lower-cased; every other byte kept.
std::string ascii_lower(std::string_view text);

// True for a text of one or more of "0" to "9" and nothing else.
bool ascii_digits_only(std::string_view text);

}  // namespace plovern_core::unicode
