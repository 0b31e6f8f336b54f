/*
 * Reads JSON text byte by byte in one forward pass, with a position that moves over the text and a
 * depth that counts open containers. Inline readers try the common shapes first and leave the
 * position where the full readers here can start again. Objects and arrays are walked by a begin
 * call, then repeated next calls that share a cursor, with each value read or skipped before the
 * next call. Failures are thrown as ReadError carrying the position, so the position must be set
 * just past the offending byte beforehand; read_value turns the throw into a returned message.
 */
#include "json/text_source.h"

#include <algorithm>
#include <bit>
#include <charconv>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "json/messages.h"
#include "unicode/unicode.h"

namespace plovern_core::json {

namespace {
using scan::is_digit;
using scan::is_ws;

// Whether the text is valid UTF-8: its ASCII start is passed over sixteen
// bytes at a time, the rest checked by the full decoder.
bool valid_utf8(std::string_view text) {
  std::size_t at = 0;
#if defined(__SSE2__)
  const auto load = [&](std::size_t from) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from)); };
  // The mask gathers the top bit of each byte, which ASCII leaves clear. A block with a set bit
  // ends this loop without moving `at`, so the sixteen-byte loop below goes over that block again
  // and narrows the place.
  for (; at + 64 <= text.size(); at += 64)
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(load(at), load(at + 16)), _mm_or_si128(load(at + 32), load(at + 48)))))
      break;
  for (; at + 16 <= text.size(); at += 16)
    if (_mm_movemask_epi8(load(at))) break;
#endif
  // Everything before `at` is ASCII, so the cut cannot fall inside a multi-byte character and the
  // rest can be judged alone.
  return unicode::is_valid_utf8(text.substr(at));
}
}  // namespace

TextSource::TextSource(std::string_view text) : text_(text), text_valid_(valid_utf8(text)) {}

// With a valid text the bytes are not looked at. This holds for pieces too, because strings are
// cut at quotes, backslashes and control characters, which are ASCII and so never lie inside a
// multi-byte character.
bool TextSource::strings_valid(std::string_view bytes) const {
  return text_valid_ || unicode::is_valid_utf8(bytes);
}

void TextSource::fail(std::string message) const {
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

void TextSource::fail_at(std::size_t pos, const char* message) {
  pos_ = pos;
  fail(message);
}

// The inline peek() also comes here for a byte that starts no value and is not white space.
// Nothing is skipped then, and the table lookup fails again, this time with the message.
Kind TextSource::peek_after_space() {
  skip_ws();
  if (at_end()) fail("EOF while parsing a value");
  const std::uint8_t kind = value_starts[static_cast<unsigned char>(cur())];
  if (kind == not_a_start) fail_at(pos_ + 1, "expected value");
  return static_cast<Kind>(kind);
}

// pos_ is at the first letter, which peek() has already recognised. Each byte is stepped over
// before it is compared, so `nux` fails at column 3, while a text ending after `nu` reports the
// end instead.
void TextSource::parse_ident(std::string_view rest) {
  ++pos_;
  for (char c : rest) {
    if (at_end()) fail("EOF while parsing a value");
    ++pos_;
    if (text_[pos_ - 1] != c) fail("expected ident");
  }
}

void TextSource::read_null() {
  if (peek() != Kind::null) fail_invalid_type("null");
  parse_ident("ull");
}

bool TextSource::read_bool() {
  if (peek() != Kind::boolean) fail_invalid_type("a boolean");
  // Only `t` and `f` map to the boolean kind, so anything but `t` here is an `f`. peek() has to
  // run first, since it may move pos_ over white space.
  if (cur() == 't') {
    parse_ident("rue");
    return true;
  }
  parse_ident("alse");
  return false;
}

// Starts over from the first byte of the number, as read_number() leaves pos_ alone when it gives
// up. peek() guarantees a byte to look at, but its kind is not tested: a value of another kind
// fails the digit check as an invalid number.
Number TextSource::read_number_slow() {
  peek();
  const char* const text = text_.data();
  const std::size_t size = text_.size();
  const std::size_t start = pos_;
  std::size_t at = pos_;
  const bool negative = text[at] == '-';
  if (negative && ++at == size) fail_at(at, "EOF while parsing a value");
  if (!is_digit(text[at])) fail_at(at + 1, "invalid number");
  bool overflow = false;
  std::uint64_t magnitude = 0;
  // A zero must stand alone before any fraction or exponent, so `0` and `0.5` are read and `01`
  // fails at its second digit. `-0` becomes the signed integer 0.
  if (text[at] == '0') {
    ++at;
    if (at < size && is_digit(text[at])) fail_at(at + 1, "invalid number");
  } else {
    // Nineteen digits always fit in 64 bits; past them each one is checked.
    // Long runs, as instants in milliseconds are, are taken eight at a time.
    const std::size_t sure = std::min(size, at + 19);
    // A run of nineteen digits takes two rounds here and leaves three digits for the loop below.
    // Staying within `sure` is what lets both go without an overflow check.
    for (std::uint64_t eight; at + 8 <= sure && scan::eight_digits(text + at, eight); at += 8)
      magnitude = magnitude * 100'000'000 + eight;
    while (at < sure && is_digit(text[at])) magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[at++] - '0');
    for (; at < size && is_digit(text[at]); ++at) {
      const std::uint64_t digit = static_cast<std::uint64_t>(text[at] - '0');
      // Tests magnitude * 10 + digit before computing it. For 18446744073709551615 the magnitude
      // is 1844674407370955161 at the last digit, 5, and the limit is the same number, so it fits;
      // a last digit of 6 lowers the limit by one and overflows. The remaining digits are still
      // consumed.
      if (magnitude > (UINT64_MAX - digit) / 10) overflow = true;
      if (!overflow) magnitude = magnitude * 10 + digit;
    }
  }
  // An integer too large for 64 bits is not refused but read as a floating number from its text.
  bool is_float = overflow;
  if (at < size && text[at] == '.') {
    is_float = true;
    if (++at == size) fail_at(at, "EOF while parsing a value");
    if (!is_digit(text[at])) fail_at(at + 1, "invalid number");
    while (at < size && is_digit(text[at])) ++at;
  }
  // An exponent makes the number floating even when its value is whole: `1e2` is not an integer.
  if (at < size && (text[at] == 'e' || text[at] == 'E')) {
    is_float = true;
    ++at;
    if (at < size && (text[at] == '+' || text[at] == '-')) ++at;
    if (at == size) fail_at(at, "EOF while parsing a value");
    if (!is_digit(text[at])) fail_at(at + 1, "invalid number");
    while (at < size && is_digit(text[at])) ++at;
  }
  pos_ = at;
  Number n;
  if (!is_float) {
    if (!negative) {
      n.kind = Number::Kind::unsigned_integer;
      n.u = magnitude;
      return n;
    }
    // Negative integers reach one further than positive ones, to 2^63. That magnitude has no
    // positive int64_t to negate, so it is given as INT64_MIN directly; larger ones fall through
    // to the floating reading.
    if (magnitude <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
      n.kind = Number::Kind::signed_integer;
      n.i = magnitude == static_cast<std::uint64_t>(INT64_MAX) + 1 ? INT64_MIN
                                                                   : -static_cast<std::int64_t>(magnitude);
      return n;
    }
  }
  n.kind = Number::Kind::floating;
  const auto read = std::from_chars(text + start, text + pos_, n.f);
  if (read.ec != std::errc() || read.ptr != text + pos_) {
    // Past the range (or below it) strtod says what the value is.
    std::string digits(text_.substr(start, pos_ - start));
    // strtod needs a terminated string, hence the copy. `1e400` comes back infinite and is refused
    // below, while `1e-400` comes back as zero and is accepted.
    char* end = nullptr;
    n.f = std::strtod(digits.c_str(), &end);
  }
  if (std::isinf(n.f)) fail("number out of range");
  return n;
}

std::uint32_t TextSource::read_hex4() {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (at_end()) fail("EOF while parsing a string");
    const char c = cur();
    ++pos_;
    // The digits come most significant first: `00e9` builds up to 0xE9. The byte is consumed
    // before it is judged, so a failure names the bad digit.
    v <<= 4;
    if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
    else fail("invalid escape");
  }
  return v;
}


void TextSource::append_escape() {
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
  // A low surrogate is only valid as the second half of a pair, which is read further down.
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
    // Each half carries ten bits. D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600.
    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
  }
  unicode::append_utf8(scratch_, static_cast<char32_t>(cp));
}

std::string_view TextSource::parse_string_rest(std::size_t start, std::size_t stop) {
  // The string from `start` has an escape or a control character at `stop`,
  // ends the text there, or must have its bytes checked.
  if (stop < text_.size() && text_[stop] == '"') {
    pos_ = stop + 1;
    const std::string_view body(text_.data() + start, stop - start);
    // Reached with a closing quote only when the text as a whole is not valid UTF-8, since the
    // inline reader takes the other case. The string itself may still be fine, and is then
    // returned as a view into the text without copying.
    if (!text_valid_ && !unicode::is_valid_utf8(body)) fail("invalid unicode code point");
    return body;
  }
  pos_ = stop;
  return parse_escaped_string(start);
}

std::string_view TextSource::parse_escaped_string(std::size_t start) {
  // pos_ is at the first backslash or control character after `start`, or at the end.
  if (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) < 0x20) {
    ++pos_;
    fail("control character (\\u0000-\\u001F) found while parsing a string");
  }
  if (at_end()) fail("EOF while parsing a string");
  // Replaces the bytes of the previous escaped string, which is why a returned view lasts only
  // until the next string is read.
  scratch_.assign(text_.substr(start, pos_ - start));
  std::size_t raw_from = 0;  // raw bytes copied into scratch_ must be checked too
  if (!strings_valid(scratch_)) fail("invalid unicode code point");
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
      // Each raw run is checked before the escape after it is decoded, so the earlier of two
      // faults is reported. Checking runs separately also keeps a character cut in half by an
      // escape from passing. Decoded escapes are left out by moving raw_from past them.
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
    // The byte at pos_ is already known to be an ordinary one, so the search began after it and at
    // least one byte is appended per round.
    scratch_.append(text_.data() + pos_, stop - pos_);
    pos_ = stop;
  }
  if (!strings_valid(std::string_view(scratch_).substr(raw_from))) fail("invalid unicode code point");
  return scratch_;
}

void TextSource::fail_too_deep() {
  ++pos_;
  fail("recursion limit exceeded");
}

// The inline reader has consumed nothing but white space, so the key is read again from its start.
// On success pos_ is past the colon and the caller must read or skip the value before asking for
// another key.
bool TextSource::next_key_slow(Cursor& cursor, std::string_view& key) {
  skip_ws();
  if (at_end()) fail("EOF while parsing an object");
  char c = cur();
  if (c == '}') {
    ++pos_;
    // Undoes the increment made by enter() when the object began.
    --depth_;
    return false;
  }
  if (!cursor.first) {
    if (c != ',') fail_at(pos_ + 1, "expected `,` or `}`");
    ++pos_;
    skip_ws();
    if (at_end()) fail("EOF while parsing a value");
    c = cur();
    if (c == '}') fail_at(pos_ + 1, "trailing comma");
  }
  cursor.first = false;
  if (c != '"') fail_at(pos_ + 1, "key must be a string");
  ++pos_;
  key = parse_string_body();
  // Saved before white space and the colon are passed, for fail_key() to return to.
  key_end_ = pos_;
  if (pos_ < text_.size() && text_[pos_] == ':') {
    ++pos_;
    return true;
  }
  skip_ws();
  if (at_end()) fail("EOF while parsing an object");
  if (cur() != ':') fail_at(pos_ + 1, "expected `:`");
  ++pos_;
  return true;
}

bool TextSource::next_element_slow(Cursor& cursor) {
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

// Skipped values go through the same readers as kept ones, so their syntax is still checked and
// the nesting limit bounds this recursion. Repeated keys inside a skipped object are not noticed.
void TextSource::skip_value() {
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

namespace {

// An object's members in reading order. A key given again keeps its first
// place; past a few keys the places are found through a hash index rather
// than by walking the members, which made large objects quadratic.
class Members {
 public:
  // Takes the vector beneath the ordered object, so that place() can append without another
  // search. While this helper is in use, members must be added through it, or the index would miss
  // them.
  explicit Members(Json& object)
      : items_(static_cast<std::vector<std::pair<const std::string, Json>>&>(object.get_ref<Json::object_t&>())) {}

  // The returned reference may be invalidated by the next call, as the vector can grow.
  Json& place(std::string key) {
    constexpr std::size_t walked = 16;
    if (items_.size() < walked) {
      for (auto& item : items_)
        if (item.first == key) return item.second;
    } else {
      // The first call that finds sixteen members indexes all of them; later calls add one entry
      // for each new key.
      if (places_.empty())
        for (std::size_t i = 0; i < items_.size(); ++i) places_.emplace(items_[i].first, i);
      // The size is the position the new member is about to take: with sixteen members present, a
      // new key is recorded at 16 and then appended there.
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

}  // namespace

Json TextSource::read_any() { return read_tree(nullptr); }

Json TextSource::read_tree(const Json::parser_callback_t* events) {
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
      // Taken before begin_array() raises depth_, so start and end are told at the same depth: 0
      // for an outermost array, whose scalar elements are told at 1.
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
        // The key may be a view into scratch_, which reading the value can overwrite, so it is
        // copied first.
        std::string k(key);
        if (events) {
          // The callback takes its argument by reference; handing it a copy keeps it from renaming
          // the member.
          Json told = k;
          tell(depth + 1, Event::key, told);
        }
        Json v = read_tree(events);
        // The value is complete before its place is looked up. `{"a":1,"b":2,"a":3}` therefore
        // gives a = 3 followed by b = 2, though `events` sees both values of a.
        members.place(std::move(k)) = std::move(v);
      }
      tell(depth, Event::object_end, out);
      return out;
    }
  }
  tell(depth_, Event::value, out);
  return out;
}

std::expected<Json, std::string> read_value(std::string_view text, const Json::parser_callback_t& events) {
  TextSource src(text);
  try {
    // An empty callback becomes a null pointer, so read_tree() skips the reporting. finish() must
    // follow, as read_tree() stops right after the value.
    Json out = src.read_tree(events ? &events : nullptr);
    src.finish();
    return out;
  } catch (ReadError& e) {
    return std::unexpected(std::move(e.message));
  }
}

std::string TextSource::find_tag(std::string_view tag) {
  // Moves over white space so that the mark is the opening brace itself.
  peek();
  tag_mark_ = pos_;
  tag_depth_ = depth_;
  std::optional<std::string> found;
  auto c = begin_object();
  std::string_view key;
  while (next_key(c, key)) {
    // The scan goes on to the closing brace even once the tag is found, so that a second one is
    // caught. Tags inside nested objects are skipped with their values.
    if (!scan::equal(key, tag)) {
      skip_value();
      continue;
    }
    if (found) fail_key("duplicate field `" + std::string(tag) + "`");
    if (peek() != Kind::string) fail_invalid_type("variant identifier");
    // Copied because later strings may reuse scratch_.
    found = std::string(read_string());
  }
  if (!found) fail("missing field `" + std::string(tag) + "`");
  return *found;
}

// There is one mark, so this must run before another find_tag() replaces it.
void TextSource::rewind_after_tag() {
  pos_ = tag_mark_;
  depth_ = tag_depth_;
}

// Scalars are read through before failing, so the position is their last byte, and a malformed one
// fails with its own syntax message instead. For arrays and objects pos_ stays before the opening
// bracket.
void TextSource::fail_invalid_type(std::string_view expected) {
  std::string what;
  switch (peek()) {
    case Kind::null: parse_ident("ull"); what = "null"; break;
    case Kind::boolean:
      what = secrecy.found_bool(cur() == 't');
      parse_ident(cur() == 't' ? "rue" : "alse");
      break;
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

void TextSource::fail_key(std::string message) {
  // key_end_ belongs to the latest key read, so this must be called before the value's own keys
  // are read.
  pos_ = key_end_;
  fail(std::move(message));
}

void TextSource::fail_array_too_long(const Cursor&) {
  skip_ws();
  // Steps over the next byte, if there is one, so that the column names it.
  if (!at_end()) ++pos_;
  fail("trailing characters");
}

void TextSource::finish() {
  skip_ws();
  if (!at_end()) {
    ++pos_;
    fail("trailing characters");
  }
}

}  // namespace plovern_core::json
