#pragma once

#include <cstdint>

namespace plovern_core::json {

// A JSON number as the readers see it: integers keep their sign and width,
// anything with a fraction or exponent (or too large for 64 bits) is a float.
struct Number {
  enum class Kind { unsigned_integer, signed_integer, floating } kind = Kind::unsigned_integer;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
};

}  // namespace plovern_core::json
