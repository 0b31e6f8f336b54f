#include "json/messages.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "json/append.h"
#include "json/json.h"
#include "unicode/unicode.h"

namespace plovern_core::json {

namespace {

// nlohmann's own writing, for what the fast road leaves to it.
std::string library_dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

template <class Number>
void append_integer(std::string& out, Number n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

}  // namespace

// As nlohmann writes a string with ensure_ascii off: the two-letter escapes,
// other control characters as \u00xx, everything else as it is. Strings are
// most of a large answer, and the library decodes them a byte at a time;
// here runs that need no escape are copied whole. A string that is not valid
// UTF-8 goes to the library, which replaces what is ill-formed.
void append_json_string(std::string& out, std::string_view text) {
  if (!unicode::is_valid_utf8(text)) {
    out += library_dump(Json(std::string(text)));
    return;
  }
  out += '"';
  std::size_t run = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(run, at - run));
    run = at + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default: {
        static constexpr char hex[] = "0123456789abcdef";
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xf];
      }
    }
  }
  out.append(text.substr(run));
  out += '"';
}

void append_json(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: out += "null"; return;
    case Json::value_t::boolean: out += value.get_ref<const Json::boolean_t&>() ? "true" : "false"; return;
    case Json::value_t::number_integer: append_integer(out, value.get_ref<const Json::number_integer_t&>()); return;
    case Json::value_t::number_unsigned:
      append_integer(out, value.get_ref<const Json::number_unsigned_t&>());
      return;
    case Json::value_t::string: append_json_string(out, value.get_ref<const Json::string_t&>()); return;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ',';
        first = false;
        append_json(out, item);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, key);
        out += ':';
        append_json(out, item);
      }
      out += '}';
      return;
    }
    default: out += library_dump(value); return;  // fractions, binary, discarded
  }
}

namespace {

std::size_t integer_size(auto n) {
  char digits[24];
  return static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
}

// The bytes append_json_string writes for `text`. With `strict`, a string
// that is not valid UTF-8 throws the library's error, as its strict writer
// does, naming the byte's place in that string.
std::size_t string_size(std::string_view text, bool strict) {
  if (!unicode::is_valid_utf8(text)) {
    if (strict) (void)Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::strict);
    return library_dump(Json(std::string(text))).size();
  }
  std::size_t n = 2;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != '"' && c != '\\')
      n += 1;
    else if (c == '"' || c == '\\' || c == '\b' || c == '\t' || c == '\n' || c == '\f' || c == '\r')
      n += 2;
    else
      n += 6;
  }
  return n;
}

// The bytes append_json writes for `value`: what a large text reserves
// before it is written, so that it is never copied while it grows nor held
// in twice the room it needs.
std::size_t dumped_size(const Json& value, bool strict) {
  switch (value.type()) {
    case Json::value_t::null:
      return 4;
    case Json::value_t::boolean:
      return value.get_ref<const Json::boolean_t&>() ? 4 : 5;
    case Json::value_t::number_integer:
      return integer_size(value.get_ref<const Json::number_integer_t&>());
    case Json::value_t::number_unsigned:
      return integer_size(value.get_ref<const Json::number_unsigned_t&>());
    case Json::value_t::string:
      return string_size(value.get_ref<const Json::string_t&>(), strict);
    case Json::value_t::array: {
      std::size_t n = value.empty() ? 2 : 1 + value.size();
      for (const auto& item : value) n += dumped_size(item, strict);
      return n;
    }
    case Json::value_t::object: {
      std::size_t n = value.empty() ? 2 : 1 + value.size() * 2;
      for (const auto& [key, item] : value.items()) n += string_size(key, strict) + dumped_size(item, strict);
      return n;
    }
    default:
      return library_dump(value).size();
  }
}

std::string sized_dump(const Json& value, bool strict) {
  std::string out;
  out.reserve(dumped_size(value, strict));
  append_json(out, value);
  return out;
}

}  // namespace

std::string dump(const Json& value) {
  return sized_dump(value, false);
}

std::string dump_strict(const Json& value) {
  return sized_dump(value, true);
}

void release(Json& value) noexcept {
  // Each item is emptied before it goes, so its own destructor has nothing
  // to move; an empty container reserves nothing.
  if (value.is_array()) {
    auto& items = value.get_ref<Json::array_t&>();
    while (!items.empty()) {
      release(items.back());
      items.pop_back();
    }
  } else if (value.is_object()) {
    auto& members = value.get_ref<Json::object_t&>();
    for (auto& member : members) release(member.second);
    members.clear();
  }
}

std::string expected_list(std::span<const std::string_view> names) {
  std::string out;
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += '`';
    out.append(names[i]);
    out += '`';
  }
  return out;
}

namespace {
std::string field_not_known(std::string found, std::span<const std::string_view> keys) {
  if (keys.empty()) return found + ", there are no fields";
  return found + ", expected " + expected_list(keys);
}
}  // namespace

std::string unknown_field(std::string_view key, std::span<const std::string_view> keys) {
  return field_not_known(fmt::format("unknown field `{}`", key), keys);
}

std::string unnamed_unknown_field(std::span<const std::string_view> keys) {
  return field_not_known("an unknown field", keys);
}

std::string unknown_variant(std::string_view value, std::span<const std::string_view> values) {
  if (values.empty()) return fmt::format("unknown variant `{}`, there are no variants", value);
  return fmt::format("unknown variant `{}`, expected {}", value, expected_list(values));
}

std::string found_integer(std::int64_t value) {
  return fmt::format("integer `{}`", value);
}
std::string found_unsigned(std::uint64_t value) {
  return fmt::format("integer `{}`", value);
}

std::string plain_decimal(double value) {
  // Shortest digits that read back to the same double, written out in plain
  // decimal notation (never with an exponent).
  char sci[64];
  auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  std::string_view s(sci, res.ptr - sci);
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  auto e = s.find('e');
  std::string digits;
  for (char c : s.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
  // digits d0 d1 d2 ... with the decimal point after d0, scaled by 10^exponent.
  std::string plain;
  int point = 1 + exponent;  // position of the decimal point within digits
  if (point <= 0) {
    plain = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    plain = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    plain = digits.substr(0, point) + "." + digits.substr(point);
  }
  return negative ? "-" + plain : plain;
}

std::string found_float(double value) {
  if (std::isnan(value)) return "floating point `NaN`";
  if (std::isinf(value)) return value < 0 ? "floating point `-inf`" : "floating point `inf`";
  std::string plain = plain_decimal(value);
  if (plain.find('.') == std::string::npos) plain += ".0";
  return fmt::format("floating point `{}`", plain);
}

std::string quoted_string(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", c);
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0 &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80) {
          // A C1 control character (U+0080 to U+009F).
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[++i]));
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string found_string(std::string_view text) {
  return "string " + quoted_string(text);
}

std::string Secrecy::found_string(std::string_view text) const {
  return depth > 0 ? std::string("a string") : json::found_string(text);
}
std::string Secrecy::found_integer(std::int64_t value) const {
  return depth > 0 ? std::string("a number") : json::found_integer(value);
}
std::string Secrecy::found_unsigned(std::uint64_t value) const {
  return depth > 0 ? std::string("a number") : json::found_unsigned(value);
}
std::string Secrecy::found_float(double value) const {
  return depth > 0 ? std::string("a number") : json::found_float(value);
}
std::string Secrecy::found_bool(bool value) const {
  return depth > 0 ? std::string("a boolean") : json::found_bool(value);
}

}  // namespace plovern_core::json
