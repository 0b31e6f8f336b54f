#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.h"
#include "json/messages.h"
#include "json/number.h"
#include "json/text_source.h"

namespace plovern_core::json {

// Reads an already parsed value with the same rules as the text reader, less
// the position. Keys are unique here: a parsed value kept the later of two.
class ValueSource {
 public:
  static constexpr bool has_position = false;
  static constexpr int max_depth = TextSource::max_depth;

  struct Cursor {
    const Json* container = nullptr;
    std::size_t index = 0;
  };

  explicit ValueSource(const Json& value) : cur_(&value) {}

  Kind peek() const;
  void read_null();
  bool read_bool();
  Number read_number();
  std::string_view read_string();

  Cursor begin_object();
  bool next_key(Cursor& cursor, std::string_view& key);
  Cursor begin_array();
  bool next_element(Cursor& cursor);

  void skip_value() {}
  Json read_any() { return *cur_; }
  std::string find_tag(std::string_view tag);
  void rewind_after_tag() {}

  [[noreturn]] void fail(std::string message) const { throw ReadError{std::move(message)}; }
  [[noreturn]] void fail_key(std::string message) const { fail(std::move(message)); }
  [[noreturn]] void fail_invalid_type(std::string_view expected) const;
  [[noreturn]] void fail_array_too_long(const Cursor& cursor) const;
  void finish() {}

  Secrecy secrecy;

 private:
  void enter();
  const Json* cur_;
  int depth_ = 0;
};

}  // namespace plovern_core::json
