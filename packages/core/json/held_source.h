#pragma once

// A parsed value read as a held value: one that a reader kept aside as it
// came (an item's value given before its kind) and reads once it knows what
// the value is. Every rule is the value reader's; only an array form longer
// than its record is worded as a sequence of the record's field count.

#include <expected>
#include <string>

#include <fmt/format.h>

#include "json/codec.h"
#include "json/value_source.h"

namespace plovern_core::json {

class HeldSource : public ValueSource {
 public:
  using ValueSource::ValueSource;

  // Called once the record's fields are all read and one more element
  // stands: the cursor is one past the record's field count.
  [[noreturn]] void fail_array_too_long(const Cursor& cursor) const {
    fail(fmt::format("invalid length {}, expected {} elements in sequence", cursor.container->size(),
                     cursor.index - 1));
  }
};

// Reads T from a held value; the message as from_value words it.
template <class T>
std::expected<T, std::string> from_held_value(const Json& value) {
  HeldSource src(value);
  try {
    T out{};
    Codec<T>::read(src, out, {});
    return out;
  } catch (ReadError& e) {
    return std::unexpected(std::move(e.message));
  }
}

}  // namespace plovern_core::json
