/*
 * Reads JSON text by moving one byte offset forward, value by value as the caller asks or whole
 * into a tree. A typed read peeks at the next byte to learn the value's kind, then consumes it.
 * Objects and arrays are opened with a begin call and stepped with next_key or next_element until
 * it answers false; the caller must consume the value in between. Malformed text throws ReadError
 * with the line and column of the current offset, so the offset is placed with care before a
 * failure. Strings come back as views of the text, or of one shared buffer when they hold escapes.
 */
#pragma once

// The text reader as it stood before its faster rewrite, kept only for the
// fuzz target that reads the same input through both and requires the same
// records and the same messages. Delete it with that target.

#include <charconv>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json/json.h"
#include "json/messages.h"
#include "json/number.h"
#include "json/text_source.h"
#include "unicode/unicode.h"

namespace plovern_fuzz::old_reader {
using plovern_core::json::Json;
using plovern_core::json::Kind;
using plovern_core::json::Number;
using plovern_core::json::ReadError;
using plovern_core::json::Secrecy;
namespace unicode = plovern_core::unicode;
using plovern_core::json::invalid_type;

class OldTextSource {
 public:
  static constexpr bool has_position = true;
  static constexpr bool keys_in_turn = true;
  // The most arrays and objects open at once: 127 nested arrays read, the 128th fails. This also
  // bounds the recursion of skip_value and read_tree.
  static constexpr int max_depth = 127;

  // One per open object or array. `first` stays true until a member or element has begun, which
  // tells whether a comma must come before the next one.
  struct Cursor {
    bool first = true;
  };

  // Keeps a view and copies nothing, so the text must outlive the source and the string views
  // taken from it.
  explicit OldTextSource(std::string_view text);

  // Skips white space and judges by the first byte alone, without consuming it: "nope" peeks as
  // null and fails only once it is read.
  Kind peek();
  void read_null();
  bool read_bool();
  Number read_number();
  // The view stays valid until the next string is read.
  std::string_view read_string();

  Cursor begin_object();
  bool next_key(Cursor& cursor, std::string_view& key);
  Cursor begin_array();
  bool next_element(Cursor& cursor);

  void skip_value();
  // The value that comes next, built as a tree. A key given twice keeps its
  // first place and takes the later value; a large object is built through a
  // hashed index of its keys, so it reads in linear time.
  Json read_any();

  // For an internally tagged union: finds the tag's string value among the
  // keys of the object that comes next; rewind_after_tag() then goes back to
  // the object's start, so failures while looking name the object's end.
  std::string find_tag(std::string_view tag);
  void rewind_after_tag();

  [[noreturn]] void fail(std::string message) const;
  // A failure about the key just read names the key's place, not the colon's.
  [[noreturn]] void fail_key(std::string message);
  [[noreturn]] void fail_invalid_type(std::string_view expected);
  [[noreturn]] void fail_array_too_long(const Cursor& cursor);
  // After the top-level value: only white space may follow.
  void finish();

  // Words the value found in a wrong-type message, so what such a message shows of the input is
  // decided there.
  Secrecy secrecy;

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  // Needs at_end() to be false; there is no bounds check here.
  char cur() const { return text_[pos_]; }
  void skip_ws();
  void enter();
  void parse_ident(std::string_view rest);
  std::string_view parse_string_body();
  void append_escape();
  std::uint32_t read_hex4();
  Json read_tree(const Json::parser_callback_t* events);

  // Whether the whole text is valid UTF-8, checked once: then no string of it
  // needs checking again. Otherwise each string is checked as it is read, so
  // that failures come in the order of the text.
  bool strings_valid(std::string_view bytes) const;
  // The place of the first '"', '\\' or control character from `from`, or the end.
  std::size_t string_stop(std::size_t from) const;

  std::string_view text_;
  bool text_valid_ = false;
  // The offset of the next unread byte. Most failures first step past the offending byte, which
  // makes the reported column count from 1.
  std::size_t pos_ = 0;
  int depth_ = 0;
  // Holds the last string that had escapes. The next such string overwrites it, and with it any
  // view still pointing here.
  std::string scratch_;
  // Where the last key's closing quote ended, kept for fail_key because next_key goes on past the
  // colon.
  std::size_t key_end_ = 0;
  // There is one mark, not a stack: a second find_tag before rewind_after_tag replaces the first
  // one's place.
  std::size_t tag_mark_ = 0;
  int tag_depth_ = 0;
};

namespace old_detail {
inline bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}  // namespace old_detail
using old_detail::is_ws;

inline OldTextSource::OldTextSource(std::string_view text) : text_(text), text_valid_(unicode::is_valid_utf8(text)) {}

inline bool OldTextSource::strings_valid(std::string_view bytes) const {
  return text_valid_ || unicode::is_valid_utf8(bytes);
}

// Answers an offset at or after `from`, and the text's size when nothing stops the string, which
// callers must tell apart from a hit.
inline std::size_t OldTextSource::string_stop(std::size_t from) const {
  const char* const data = text_.data();
  const std::size_t size = text_.size();
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), controls = _mm_set1_epi8(0x1F);
  // Whole blocks of 16 bytes only, so the load never passes the end of the text; the loop below
  // takes the remaining bytes.
  for (; at + 16 <= size; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    // A byte below 0x20 is one whose unsigned maximum with 0x1F is 0x1F.
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                       _mm_cmpeq_epi8(_mm_max_epu8(bytes, controls), controls));
    // Bit i of the mask stands for byte i of the block, so the lowest set bit is the first stop:
    // mask 0b101000 gives at + 3.
    if (const int mask = _mm_movemask_epi8(stops)) return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; at < size; ++at) {
    const auto c = static_cast<unsigned char>(data[at]);
    if (c == '"' || c == '\\' || c < 0x20) return at;
  }
  return size;
}

inline void OldTextSource::fail(std::string message) const {
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
    if (text_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  message += " at line " + std::to_string(line) + " column " + std::to_string(pos_ - line_start);
  throw ReadError{std::move(message)};
}

inline void OldTextSource::skip_ws() {
  while (pos_ < text_.size() && is_ws(text_[pos_])) ++pos_;
}

inline Kind OldTextSource::peek() {
  skip_ws();
  if (at_end()) fail("EOF while parsing a value");
  switch (cur()) {
    case 'n': return Kind::null;
    case 't':
    case 'f': return Kind::boolean;
    case '"': return Kind::string;
    case '[': return Kind::array;
    case '{': return Kind::object;
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': return Kind::number;
    default: ++pos_; fail("expected value");
  }
}

// Called on the word's first letter, with the letters after it in `rest`. What follows the word is
// not looked at: in "nullx" the x is left for the next step to refuse.
inline void OldTextSource::parse_ident(std::string_view rest) {
  ++pos_;
  for (char c : rest) {
    if (at_end()) fail("EOF while parsing a value");
    ++pos_;
    if (text_[pos_ - 1] != c) fail("expected ident");
  }
}

inline void OldTextSource::read_null() {
  if (peek() != Kind::null) fail_invalid_type("null");
  parse_ident("ull");
}

inline bool OldTextSource::read_bool() {
  if (peek() != Kind::boolean) fail_invalid_type("a boolean");
  if (cur() == 't') {
    parse_ident("rue");
    return true;
  }
  parse_ident("alse");
  return false;
}

inline Number OldTextSource::read_number() {
  // Called to skip white space and refuse a missing value; the kind is not tested, so a string
  // here fails below as "invalid number", not as a wrong type.
  peek();
  const std::size_t start = pos_;
  bool negative = false;
  if (cur() == '-') {
    negative = true;
    ++pos_;
    if (at_end()) fail("EOF while parsing a value");
  }
  if (cur() < '0' || cur() > '9') {
    ++pos_;
    fail("invalid number");
  }
  bool overflow = false;
  std::uint64_t magnitude = 0;
  // A leading zero must stand alone before any fraction or exponent: "0.5" reads, "01" fails.
  if (cur() == '0') {
    ++pos_;
    if (!at_end() && cur() >= '0' && cur() <= '9') {
      ++pos_;
      fail("invalid number");
    }
  } else {
    while (!at_end() && cur() >= '0' && cur() <= '9') {
      const std::uint64_t digit = static_cast<std::uint64_t>(cur() - '0');
      // Tests before multiplying, so the sum never wraps. With magnitude 1844674407370955161,
      // digit 5 gives exactly UINT64_MAX and fits; digit 6 lowers the bound to ...160 and
      // overflows. The remaining digits are still consumed, to find the number's end.
      if (magnitude > (UINT64_MAX - digit) / 10) overflow = true;
      if (!overflow) magnitude = magnitude * 10 + digit;
      ++pos_;
    }
  }
  // An integer too large for 64 bits is not an error; it is read as a floating value.
  bool is_float = overflow;
  if (!at_end() && cur() == '.') {
    is_float = true;
    ++pos_;
    if (at_end()) fail("EOF while parsing a value");
    if (cur() < '0' || cur() > '9') {
      ++pos_;
      fail("invalid number");
    }
    while (!at_end() && cur() >= '0' && cur() <= '9') ++pos_;
  }
  if (!at_end() && (cur() == 'e' || cur() == 'E')) {
    is_float = true;
    ++pos_;
    if (!at_end() && (cur() == '+' || cur() == '-')) ++pos_;
    if (at_end()) fail("EOF while parsing a value");
    if (cur() < '0' || cur() > '9') {
      ++pos_;
      fail("invalid number");
    }
    while (!at_end() && cur() >= '0' && cur() <= '9') ++pos_;
  }
  Number n;
  if (!is_float) {
    if (!negative) {
      n.kind = Number::Kind::unsigned_integer;
      n.u = magnitude;
      return n;
    }
    // Negative magnitudes up to 2^63 fit; a larger one falls through to the floating branch. "-0"
    // becomes the signed integer 0.
    if (magnitude <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
      n.kind = Number::Kind::signed_integer;
      // 2^63 has no positive int64_t to negate, so INT64_MIN is given directly.
      n.i = magnitude == static_cast<std::uint64_t>(INT64_MAX) + 1 ? INT64_MIN
                                                                   : -static_cast<std::int64_t>(magnitude);
      return n;
    }
  }
  n.kind = Number::Kind::floating;
  const auto read = std::from_chars(text_.data() + start, text_.data() + pos_, n.f);
  if (read.ec != std::errc() || read.ptr != text_.data() + pos_) {
    // Past the range (or below it) strtod says what the value is.
    std::string digits(text_.substr(start, pos_ - start));
    // strtod needs a terminated string, hence the copy. It gives infinity for "1e400", refused
    // below, and zero for "1e-400", which is accepted.
    char* end = nullptr;
    n.f = std::strtod(digits.c_str(), &end);
  }
  if (std::isinf(n.f)) fail("number out of range");
  return n;
}

inline std::uint32_t OldTextSource::read_hex4() {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (at_end()) fail("EOF while parsing a string");
    const char c = cur();
    ++pos_;
    // Each digit shifts the earlier ones up by four bits: "00e9" goes 0, 0, 0xE, 0xE9.
    v <<= 4;
    if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
    else fail("invalid escape");
  }
  return v;
}


inline void OldTextSource::append_escape() {
  // pos_ is just past the backslash.
  if (at_end()) fail("EOF while parsing a string");
  const char c = cur();
  ++pos_;
  switch (c) {
    case '"': scratch_ += '"'; return;
    case '\\': scratch_ += '\\'; return;
    case '/': scratch_ += '/'; return;
    case 'b': scratch_ += '\b'; return;
    case 'f': scratch_ += '\f'; return;
    case 'n': scratch_ += '\n'; return;
    case 'r': scratch_ += '\r'; return;
    case 't': scratch_ += '\t'; return;
    case 'u': break;
    default: fail("invalid escape");
  }
  std::uint32_t cp = read_hex4();
  // A low surrogate has meaning only after a high one, so it cannot come first.
  if (cp >= 0xDC00 && cp <= 0xDFFF) fail("invalid unicode code point");
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    if (at_end()) fail("EOF while parsing a string");
    if (cur() != '\\') fail("lone leading surrogate in hex escape");
    ++pos_;
    if (at_end()) fail("EOF while parsing a string");
    if (cur() != 'u') {
      ++pos_;
      fail("unexpected end of hex escape");
    }
    ++pos_;
    const std::uint32_t low = read_hex4();
    if (low < 0xDC00 || low > 0xDFFF) fail("lone leading surrogate in hex escape");
    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
  }
  unicode::append_utf8(scratch_, static_cast<char32_t>(cp));
}

inline std::string_view OldTextSource::parse_string_body() {
  // pos_ is just past the opening quote.
  const std::size_t start = pos_;
  // Fast path: no escape before the closing quote.
  pos_ = string_stop(pos_);
  if (pos_ < text_.size()) {
    const auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') {
      // This view points into the text itself, so it outlives later reads; callers cannot tell
      // which path a string took and must not rely on that.
      std::string_view body = text_.substr(start, pos_ - start);
      ++pos_;
      // The check comes after stepping past the closing quote, so the message names the string's
      // end, not the bad byte.
      if (!strings_valid(body)) fail("invalid unicode code point");
      return body;
    }
    if (c < 0x20) {
      ++pos_;
      fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
  }
  if (at_end()) fail("EOF while parsing a string");
  // Reached only with a backslash at pos_. What came before it is copied, and the rest of the
  // string is built in scratch_.
  scratch_.assign(text_.substr(start, pos_ - start));
  std::size_t raw_from = 0;  // raw bytes copied into scratch_ must be checked too
  if (!strings_valid(scratch_)) fail("invalid unicode code point");
  // Raw bytes from here on are unchecked. It moves past each decoded escape, so every raw run is
  // judged alone and a multi-byte character cannot be split by an escape.
  raw_from = scratch_.size();
  while (true) {
    if (at_end()) fail("EOF while parsing a string");
    const auto c = static_cast<unsigned char>(cur());
    if (c == '"') {
      ++pos_;
      break;
    }
    if (c == '\\') {
      ++pos_;
      // The raw run is checked before the escape is read, so when both are bad the earlier one is
      // reported.
      if (!strings_valid(std::string_view(scratch_).substr(raw_from))) fail("invalid unicode code point");
      append_escape();
      raw_from = scratch_.size();
      continue;
    }
    if (c < 0x20) {
      ++pos_;
      fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
    // The bytes up to the next quote, backslash or control character, at once.
    const std::size_t stop = string_stop(pos_ + 1);
    // The byte at pos_ is already known not to be a stop, so at least one byte is copied and the
    // loop moves on.
    scratch_.append(text_.data() + pos_, stop - pos_);
    pos_ = stop;
  }
  if (!strings_valid(std::string_view(scratch_).substr(raw_from))) fail("invalid unicode code point");
  return scratch_;
}

inline std::string_view OldTextSource::read_string() {
  if (peek() != Kind::string) fail_invalid_type("a string");
  ++pos_;
  return parse_string_body();
}

// Takes the opening bracket and counts it. The matching decrease is in next_key or next_element
// when they meet the closing bracket, so a container left half-read stays counted.
inline void OldTextSource::enter() {
  if (depth_ >= max_depth) {
    ++pos_;
    fail("recursion limit exceeded");
  }
  ++depth_;
  ++pos_;
}

inline OldTextSource::Cursor OldTextSource::begin_object() {
  if (peek() != Kind::object) fail_invalid_type("a map");
  enter();
  return {};
}

// On true the offset is just past the colon. The key may be a view of scratch_, so copy it before
// reading a value if it is needed afterwards.
inline bool OldTextSource::next_key(Cursor& cursor, std::string_view& key) {
  skip_ws();
  if (at_end()) fail("EOF while parsing an object");
  if (cur() == '}') {
    ++pos_;
    --depth_;
    return false;
  }
  // A closing brace was handled above, so what follows an earlier member must be a comma. The
  // brace is tested again after it, which tells `{"a":1,}` apart from a proper end.
  if (!cursor.first) {
    if (cur() != ',') {
      ++pos_;
      fail("expected `,` or `}`");
    }
    ++pos_;
    skip_ws();
    if (at_end()) fail("EOF while parsing a value");
    if (cur() == '}') {
      ++pos_;
      fail("trailing comma");
    }
  }
  cursor.first = false;
  if (cur() != '"') {
    ++pos_;
    fail("key must be a string");
  }
  ++pos_;
  key = parse_string_body();
  key_end_ = pos_;
  skip_ws();
  if (at_end()) fail("EOF while parsing an object");
  if (cur() != ':') {
    ++pos_;
    fail("expected `:`");
  }
  ++pos_;
  return true;
}

inline OldTextSource::Cursor OldTextSource::begin_array() {
  if (peek() != Kind::array) fail_invalid_type("a sequence");
  enter();
  return {};
}

// Consumes only the comma or the closing bracket, never the element. "[,1]" therefore passes here,
// and the read of the element fails on the comma.
inline bool OldTextSource::next_element(Cursor& cursor) {
  skip_ws();
  if (at_end()) fail("EOF while parsing a list");
  if (cur() == ']') {
    ++pos_;
    --depth_;
    return false;
  }
  if (!cursor.first) {
    if (cur() != ',') {
      ++pos_;
      fail("expected `,` or `]`");
    }
    ++pos_;
    skip_ws();
    if (at_end()) fail("EOF while parsing a value");
    if (cur() == ']') {
      ++pos_;
      fail("trailing comma");
    }
  }
  cursor.first = false;
  return true;
}

// Runs the full readers rather than only matching brackets, so a skipped value must still be well
// formed: a bad escape or a number out of range inside it fails.
inline void OldTextSource::skip_value() {
  switch (peek()) {
    case Kind::null: parse_ident("ull"); return;
    case Kind::boolean: read_bool(); return;
    case Kind::number: read_number(); return;
    case Kind::string: read_string(); return;
    case Kind::array: {
      auto c = begin_array();
      while (next_element(c)) skip_value();
      return;
    }
    case Kind::object: {
      auto c = begin_object();
      std::string_view key;
      while (next_key(c, key)) skip_value();
      return;
    }
  }
}

namespace old_detail {

// An object's members in reading order. A key given again keeps its first
// place; past a few keys the places are found through a hash index rather
// than by walking the members, which made large objects quadratic.
class Members {
 public:
  // The cast reaches the vector beneath the JSON object, so members can be appended without the
  // object's own key search. The object must outlive this and gain members only through it.
  explicit Members(Json& object)
      : items_(static_cast<std::vector<std::pair<const std::string, Json>>&>(object.get_ref<Json::object_t&>())) {}

  // Answers the slot for the key, adding a null one if it is new. The reference holds until the
  // next new key, which may move the vector.
  Json& place(std::string key) {
    constexpr std::size_t walked = 16;
    if (items_.size() < walked) {
      for (auto& item : items_)
        if (item.first == key) return item.second;
    } else {
      // Runs once, when a key arrives with 16 members already held: those are indexed, and each
      // later new key is added as it comes.
      if (places_.empty())
        for (std::size_t i = 0; i < items_.size(); ++i) places_.emplace(items_[i].first, i);
      // The index keeps its own copy of the key, as the original is moved into the member below.
      // items_.size() is the slot that member is about to take.
      auto [at, added] = places_.try_emplace(key, items_.size());
      if (!added) return items_[at->second].second;
    }
    items_.emplace_back(std::move(key), Json());
    return items_.back().second;
  }

 private:
  std::vector<std::pair<const std::string, Json>>& items_;
  std::unordered_map<std::string, std::size_t> places_;
};

}  // namespace old_detail
using old_detail::Members;

inline Json OldTextSource::read_any() { return read_tree(nullptr); }

// Recursive descent, one call per value. When `events` is given it is told of starts, keys, values
// and ends; its answer is ignored, so it cannot drop a value.
inline Json OldTextSource::read_tree(const Json::parser_callback_t* events) {
  using Event = Json::parse_event_t;
  auto tell = [&](int depth, Event event, Json& parsed) {
    if (events) (*events)(depth, event, parsed);
  };
  Json out;
  switch (peek()) {
    case Kind::null: parse_ident("ull"); break;
    case Kind::boolean: out = read_bool(); break;
    case Kind::number: {
      const Number n = read_number();
      switch (n.kind) {
        case Number::Kind::unsigned_integer: out = n.u; break;
        case Number::Kind::signed_integer: out = n.i; break;
        case Number::Kind::floating: out = n.f; break;
      }
      break;
    }
    case Kind::string: out = std::string(read_string()); break;
    case Kind::array: {
      // Taken before the bracket is counted, so the start and end events carry the same depth.
      const int depth = depth_;
      auto c = begin_array();
      tell(depth, Event::array_start, out);
      out = Json::array();
      while (next_element(c)) out.push_back(read_tree(events));
      tell(depth, Event::array_end, out);
      return out;
    }
    case Kind::object: {
      const int depth = depth_;
      auto c = begin_object();
      tell(depth, Event::object_start, out);
      out = Json::object();
      Members members(out);
      std::string_view key;
      while (next_key(c, key)) {
        // The key is copied first, because reading the value may overwrite the buffer the view
        // points to.
        std::string k(key);
        if (events) {
          Json told = k;
          tell(depth + 1, Event::key, told);
        }
        Json v = read_tree(events);
        // With {"a":1,"b":2,"a":3} the second "a" finds slot 0 and the result is a = 3, then b =
        // 2.
        members.place(std::move(k)) = std::move(v);
      }
      tell(depth, Event::object_end, out);
      return out;
    }
  }
  tell(depth_, Event::value, out);
  return out;
}


// Goes through the whole object even after the tag is found, so a repeated tag or a malformed
// later member fails here. Nested objects are skipped whole, so only a tag at this level counts.
inline std::string OldTextSource::find_tag(std::string_view tag) {
  peek();
  tag_mark_ = pos_;
  tag_depth_ = depth_;
  std::optional<std::string> found;
  auto c = begin_object();
  std::string_view key;
  while (next_key(c, key)) {
    if (key != tag) {
      skip_value();
      continue;
    }
    if (found) fail_key("duplicate field `" + std::string(tag) + "`");
    if (peek() != Kind::string) fail_invalid_type("variant identifier");
    found = std::string(read_string());
  }
  if (!found) fail("missing field `" + std::string(tag) + "`");
  return *found;
}

// Valid only after find_tag. The offset and depth go back together, since begin_object will count
// the same object again.
inline void OldTextSource::rewind_after_tag() {
  pos_ = tag_mark_;
  depth_ = tag_depth_;
}

// Consumes a scalar, so the position is its end; an array or object is left at its opening
// bracket. A malformed scalar fails with its own syntax message instead of the type one.
inline void OldTextSource::fail_invalid_type(std::string_view expected) {
  std::string what;
  switch (peek()) {
    case Kind::null: parse_ident("ull"); what = "null"; break;
    case Kind::boolean: what = secrecy.found_bool(cur() == 't'); parse_ident(cur() == 't' ? "rue" : "alse"); break;
    case Kind::number: {
      const Number n = read_number();
      what = n.kind == Number::Kind::floating         ? secrecy.found_float(n.f)
             : n.kind == Number::Kind::signed_integer ? secrecy.found_integer(n.i)
                                                      : secrecy.found_unsigned(n.u);
      break;
    }
    case Kind::string: ++pos_; what = secrecy.found_string(parse_string_body()); break;
    case Kind::array: what = "sequence"; break;
    case Kind::object: what = "map"; break;
  }
  fail(invalid_type(what, expected));
}

inline void OldTextSource::fail_key(std::string message) {
  pos_ = key_end_;
  fail(std::move(message));
}

// Steps onto the first surplus byte, so that the column names it.
inline void OldTextSource::fail_array_too_long(const Cursor&) {
  skip_ws();
  if (!at_end()) ++pos_;
  fail("trailing characters");
}

// Without this call, text such as "1 2" would read as 1 with the rest unnoticed.
inline void OldTextSource::finish() {
  skip_ws();
  if (!at_end()) {
    ++pos_;
    fail("trailing characters");
  }
}

}  // namespace plovern_fuzz::old_reader
