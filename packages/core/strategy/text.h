#pragma once

// The Unicode facts the strategy checks rely on, read from ICU: characters as
// code points, white space, word characters and lower-case mappings. Every
// function accepts any bytes: an ill-formed byte is one U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plovern_core::strategy::text {

// The text's code points; each byte of an ill-formed sequence gives U+FFFD.
std::vector<char32_t> decode(std::string_view utf8);
void append_utf8(std::string& out, char32_t code_point);
std::string encode(const char32_t* begin, const char32_t* end);

// Unicode's White_Space property.
bool is_white_space(char32_t c);
// A letter or digit (Alphabetic, or the categories Nd, Nl, No), or "_".
bool is_word_char(char32_t c);

// Without White_Space characters at either end.
std::string_view trim(std::string_view utf8);
// Code points, never bytes.
std::size_t count_chars(std::string_view utf8);

// The full lower-case mapping of one character out of context: up to three
// characters, appended to `out`; a character without one is appended as is.
void append_lower(std::u32string& out, char32_t c);
// The full lower-case mapping of a whole text, the same in every language.
std::string to_lower(std::string_view utf8);

}  // namespace plovern_core::strategy::text
