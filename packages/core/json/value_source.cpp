/*
 * Serves typed reads from an already parsed Json tree. One pointer, cur_, names the value that the
 * next read applies to, and each read checks its type first. Opening a container returns a cursor,
 * and the stepping calls move cur_ to each child, then back to the container at the end. A
 * mismatch leaves by an exception thrown in fail, so callers get no error result to test.
 */
#include "json/value_source.h"

#include <fmt/format.h>

#include "json/messages.h"
#include "unicode/unicode.h"

namespace plovern_core::json {

Kind ValueSource::peek() const {
  switch (cur_->type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return Kind::null;
    case Json::value_t::boolean: return Kind::boolean;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return Kind::number;
    case Json::value_t::string: return Kind::string;
    case Json::value_t::array:
    case Json::value_t::binary: return Kind::array;
    case Json::value_t::object: return Kind::object;
  }
  // Reached just for a type outside the enumerators, as each of them returns above.
  return Kind::null;
}

void ValueSource::read_null() {
  if (!cur_->is_null()) fail_invalid_type("null");
}

bool ValueSource::read_bool() {
  if (!cur_->is_boolean()) fail_invalid_type("a boolean");
  return cur_->get<bool>();
}

// A signed integer that isn't negative is reported as unsigned, so 5 gives the same Number however
// the tree stores it, while -3 stays signed.
Number ValueSource::read_number() {
  Number n;
  switch (cur_->type()) {
    case Json::value_t::number_unsigned:
      n.kind = Number::Kind::unsigned_integer;
      n.u = cur_->get<std::uint64_t>();
      break;
    case Json::value_t::number_integer: {
      const auto v = cur_->get<std::int64_t>();
      if (v >= 0) {
        n.kind = Number::Kind::unsigned_integer;
        n.u = static_cast<std::uint64_t>(v);
      } else {
        n.kind = Number::Kind::signed_integer;
        n.i = v;
      }
      break;
    }
    case Json::value_t::number_float:
      n.kind = Number::Kind::floating;
      n.f = cur_->get<double>();
      break;
    default: fail_invalid_type("a number");
  }
  return n;
}

// The view points into the tree, so it must not outlive it or a change to that string.
std::string_view ValueSource::read_string() {
  if (!cur_->is_string()) fail_invalid_type("a string");
  const auto& s = cur_->get_ref<const std::string&>();
  if (!unicode::is_valid_utf8(s)) fail("invalid unicode code point");
  return s;
}

// Checks before counting: max_depth containers may be open at once, and the next one fails with
// depth_ unchanged.
void ValueSource::enter() {
  if (depth_ >= max_depth) fail("recursion limit exceeded");
  ++depth_;
}

ValueSource::Cursor ValueSource::begin_object() {
  if (!cur_->is_object()) fail_invalid_type("a map");
  enter();
  return {cur_, 0};
}

// Call until it returns false, and not again after that: the last call undoes enter's count and
// puts cur_ back on the container. Stopping early leaves both as they were for the child.
bool ValueSource::next_key(Cursor& cursor, std::string_view& key) {
  const auto& obj = cursor.container->get_ref<const Json::object_t&>();
  if (cursor.index >= obj.size()) {
    --depth_;
    cur_ = cursor.container;
    return false;
  }
  const auto& entry = *(obj.begin() + static_cast<std::ptrdiff_t>(cursor.index));
  ++cursor.index;
  key = entry.first;
  cur_ = &entry.second;
  return true;
}

ValueSource::Cursor ValueSource::begin_array() {
  if (!cur_->is_array()) fail_invalid_type("a sequence");
  enter();
  return {cur_, 0};
}

bool ValueSource::next_element(Cursor& cursor) {
  const auto& arr = cursor.container->get_ref<const Json::array_t&>();
  if (cursor.index >= arr.size()) {
    --depth_;
    cur_ = cursor.container;
    return false;
  }
  cur_ = &arr[cursor.index++];
  return true;
}

// Leaves cur_ on the object, so its fields can still be read from the start.
std::string ValueSource::find_tag(std::string_view tag) {
  if (!cur_->is_object()) fail_invalid_type("a map");
  const auto it = cur_->find(std::string(tag));
  if (it == cur_->end()) fail("missing field `" + std::string(tag) + "`");
  if (!it->is_string()) {
    const Json* saved = cur_;
    // fail_invalid_type describes whatever cur_ points at, so it is moved to the tag's value for
    // the message and restored before the exception goes on.
    cur_ = &*it;
    try {
      fail_invalid_type("variant identifier");
    } catch (...) {
      cur_ = saved;
      throw;
    }
  }
  return it->get<std::string>();
}

void ValueSource::fail_invalid_type(std::string_view expected) const {
  std::string what;
  switch (cur_->type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: what = "null"; break;
    case Json::value_t::boolean:
      what = secrecy.found_bool(cur_->get<bool>());
      break;
    case Json::value_t::number_integer:
      what = secrecy.found_integer(cur_->get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned:
      what = secrecy.found_unsigned(cur_->get<std::uint64_t>());
      break;
    case Json::value_t::number_float:
      what = secrecy.found_float(cur_->get<double>());
      break;
    case Json::value_t::string: what = secrecy.found_string(cur_->get_ref<const std::string&>()); break;
    case Json::value_t::array:
    case Json::value_t::binary: what = "sequence"; break;
    case Json::value_t::object: what = "map"; break;
  }
  fail(invalid_type(what, expected));
}

void ValueSource::fail_array_too_long(const Cursor& cursor) const {
  // The full size, not the cursor's index: a reader that stops after 3 of 5 elements reports
  // length 5.
  const std::size_t length = cursor.container->size();
  fail(fmt::format("invalid length {}, expected fewer elements in array", length));
}

}  // namespace plovern_core::json
