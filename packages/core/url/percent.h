#pragma once

// Percent-encoding and -decoding with the code point sets of the WHATWG URL
// Standard.

#include <string>
#include <string_view>

namespace plovern_core::url {

// Each set holds the one before it plus the characters named.
enum class EncodeSet {
  c0_control,     // U+0000 to U+001F and everything past U+007E
  fragment,       // + space " < > `
  query,          // c0_control + space " # < >
  special_query,  // query + '
  path,           // query + ? ^ ` { }
  userinfo,       // path + / : ; = @ [ \ ] ^ |
  component,      // userinfo + $ % & + ,
};

bool in_encode_set(char32_t code_point, EncodeSet set);

constexpr bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The value of a character for which is_hex holds.
constexpr unsigned hex_value(char c) {
  return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c >= 'a' ? c - 'a' : c - 'A') + 10);
}

// Appends the code point, as "%XX" per UTF-8 byte (upper-case hex digits) when
// it is in the set, else as itself.
void append_percent_encoded(std::string& out, char32_t code_point, EncodeSet set);

// Each "%" followed by two hexadecimal digits becomes that byte; any other "%"
// stays as it is. The result may be ill-formed UTF-8.
std::string percent_decode(std::string_view text);

}  // namespace plovern_core::url
