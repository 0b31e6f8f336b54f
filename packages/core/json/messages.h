#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plovern_core::json {

// Thrown inside a reader and caught at its entry; never leaves the record layer.
struct ReadError {
  std::string message;
};

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected_list(std::span<const std::string_view> names);

// "unknown field `k`, expected …" / "unknown field `k`, there are no fields".
std::string unknown_field(std::string_view key, std::span<const std::string_view> keys);
// The same for a key that must not be shown: "an unknown field, expected …".
std::string unnamed_unknown_field(std::span<const std::string_view> keys);
// "unknown variant `v`, expected …".
std::string unknown_variant(std::string_view value, std::span<const std::string_view> values);

// How a found value is named in "invalid type" and "invalid value" messages.
std::string found_integer(std::int64_t value);
std::string found_unsigned(std::uint64_t value);
std::string found_float(double value);  // shortest round trip, ".0" when integral
// A finite double as the shortest plain decimal text that reads back as it
// ("0.00001", "2", "-1.5"): never an exponent, no ".0".
std::string plain_decimal(double value);
std::string found_string(std::string_view text);
// The text in double quotes, a quote or backslash inside escaped, control
// characters as escapes ("\n", "\t", "\u{1}"): how a message shows input.
std::string quoted_string(std::string_view text);
inline std::string found_bool(bool value) {
  return value ? "boolean `true`" : "boolean `false`";
}
// Counts the secret fields a source is reading inside: there a value found
// is named by its kind only ("a string", "a number", "a boolean"), never
// quoted, whatever its kind; outside, as the functions above name it.
struct Secrecy {
  int depth = 0;
  // Read from a caller (a tool's or a window command's arguments), who may
  // misplace a secret: a record holding one is read only from an object.
  bool from_caller = false;
  std::string found_string(std::string_view text) const;
  std::string found_integer(std::int64_t value) const;
  std::string found_unsigned(std::uint64_t value) const;
  std::string found_float(double value) const;
  std::string found_bool(bool value) const;
};

inline std::string invalid_type(std::string_view found, std::string_view expected) {
  std::string m = "invalid type: ";
  m.append(found).append(", expected ").append(expected);
  return m;
}
inline std::string invalid_value(std::string_view found, std::string_view expected) {
  std::string m = "invalid value: ";
  m.append(found).append(", expected ").append(expected);
  return m;
}

}  // namespace plovern_core::json
