#pragma once

// Character by character: a text as its code points, word characters, and
// the lower-case mapping of one character out of context (for matching that
// must remember where each lower-cased character came from).

#include <string>
#include <string_view>

namespace plovern_core::unicode {

// The text's code points; an ill-formed sequence is one U+FFFD, as decode_at
// reads it.
std::u32string decode(std::string_view text);

// The UTF-8 bytes of a run of code points.
std::string encode(std::u32string_view code_points);

// A letter or digit (the Alphabetic property, or the general categories Nd,
// Nl and No), or "_".
bool is_word_char(char32_t code_point);

// Appends the full lower-case mapping of one character, taken alone: one to
// three characters ("İ" gives "i̇"); a character without one is appended as is.
void append_lower(std::u32string& out, char32_t code_point);

}  // namespace plovern_core::unicode
