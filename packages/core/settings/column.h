#pragma once

// A value of a database column as the local database hands it over, and the
// failure of turning one into a setting. The model keeps no database type of
// its own: the database layer builds these from its rows and maps the failure
// to its own error for the column.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace plovern_core::column {

struct Null {
  bool operator==(const Null&) const = default;
};
// The column's bytes as stored: not yet known to be UTF-8.
struct Text {
  std::string bytes;
  bool operator==(const Text&) const = default;
};
struct Blob {
  std::vector<std::uint8_t> bytes;
  bool operator==(const Blob&) const = default;
};

using Value = std::variant<Null, std::int64_t, double, Text, Blob>;

struct ConversionFailure {
  enum class Kind {
    // Not a text, or a text that names no value.
    invalid_type,
    // A text whose bytes are not UTF-8; `detail` says where decoding stopped.
    utf8,
  };
  Kind kind = Kind::invalid_type;
  std::string detail;
  bool operator==(const ConversionFailure&) const = default;
};

}  // namespace plovern_core::column
